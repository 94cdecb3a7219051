/*
 * Each call passes straight to the window held by reference and nothing is cached, so a menu sees
 * the window's state as of that call.
 */
#include "channel/channel_window_menus.h"

#include "channel/channel_window.h"

namespace quorvel {

bool ChannelWindowMenus::beepOnPing() const { return m_window.beepOnPing(); }

void ChannelWindowMenus::SetBeepOnPing(bool beep) { m_window.SetBeepOnPing(beep); }

bool ChannelWindowMenus::privateTicked() const { return m_window.privateTicked(); }

MemberItems ChannelWindowMenus::memberItems() const {
    // One snapshot feeds all three flags, which fill MemberItems by position, so their order
    // matters.
    const UserMenuState state = m_window.userMenu();
    return {state.kick, state.withhold, state.rename};
}

// Ends with a backslash unless empty: the window's constructor turns GENERAL.CNL into
// GENERAL.CNL\.
std::string ChannelWindowMenus::channelDir() const { return m_window.state().ChannelDir; }

// The path is relative to the data directory; without a selected member there is none.
std::optional<std::string> ChannelWindowMenus::selectedMailbox() const {
    if (const std::optional<MemberEntry> member = m_window.members().SelectedMember()) {
        return member->Path;
    }
    return std::nullopt;
}

void ChannelWindowMenus::Topic() { m_window.ChannelMenuTopic(); }

void ChannelWindowMenus::Private() { m_window.ChannelMenuPrivate(); }

void ChannelWindowMenus::ClearMessages() { m_window.ChannelMenuClear(); }

void ChannelWindowMenus::Ping() { m_window.UserMenuPing(); }

void ChannelWindowMenus::Whois() { m_window.UserMenuWhois(); }

void ChannelWindowMenus::Kick() { m_window.UserMenuKick(); }

void ChannelWindowMenus::Withhold() { m_window.UserMenuWithhold(); }

void ChannelWindowMenus::Rename() { m_window.UserMenuRename(); }

// The result does not own the window, which must outlive it.
std::unique_ptr<MenuChannel> MenusOf(ChannelWindow& window) {
    return std::make_unique<ChannelWindowMenus>(window);
}

}  // namespace quorvel
