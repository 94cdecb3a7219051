#include "channel/channel_registry.h"

#include <algorithm>

#include "channel/channel_window.h"
#include "core/session/signon.h"

namespace quorvel {

ChannelRegistry::ChannelRegistry(SignOnState& signOn, UserPort& port, ChannelWindowOpener& opener,
                                 const ProgramUnload& program, MemberDialogs& dialogs)
    : m_signOn(signOn), m_port(port), m_opener(opener), m_program(program), m_dialogs(dialogs) {}

std::vector<ChannelWindow*> ChannelRegistry::Windows() const {
    std::vector<ChannelWindow*> windows;
    // A window that left during a modal is only waiting to be deleted.
    std::copy_if(m_windows.begin(), m_windows.end(), std::back_inserter(windows),
                 [](const ChannelWindow* window) { return !window->left(); });
    return windows;
}

void ChannelRegistry::WindowLoaded(ChannelWindow& window) { m_windows.push_back(&window); }

void ChannelRegistry::WindowUnloaded(ChannelWindow& window) { std::erase(m_windows, &window); }

bool ChannelRegistry::FocusOtherWindowWithCaption(const std::string& caption, const void* self) {
    const std::vector<ChannelWindow*> windows = Windows();
    const auto found = std::ranges::find_if(windows, [&](const ChannelWindow* window) {
        return window != self && window->caption() == caption;
    });
    if (found == windows.end()) return false;
    if (m_focusWindow) m_focusWindow(**found);
    return true;
}

void ChannelRegistry::JoinChannelByName(const std::string& longName) {
    std::string dirName;
    std::string name = longName;
    switch (JoinChannel(m_signOn.dataDir, dirName, name, m_port, m_opener)) {
        case ChannelJoin::Opened:
        case ChannelJoin::Created:
        case ChannelJoin::CreatedUnnamed:
            // The new window takes it from here, its own refusals included.
        case ChannelJoin::NoName:
            // "/JOIN " alone with the prompt cancelled: the person chose nothing.
        case ChannelJoin::NameTooLong:
            // The person was told why and the line has gone; typing it again
            // shorter is his to do.
            break;
    }
}

void ChannelRegistry::ChangeNickname(const std::string& proposal) {
    static_cast<void>(ChangeNick(m_signOn, m_port, proposal, [this](const std::string& oldNick) {
        for (ChannelWindow* window : Windows()) window->members().SetPendingRenameFrom(oldNick);
    }));
}

}  // namespace quorvel
