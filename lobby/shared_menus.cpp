/*
 * Builds a window's menu bar as plain data, keeps its ticks and enabled states current, and
 * carries out clicks. LoadMenuTree lays out the titles from the window kind and the user's rights;
 * SharedMenus holds that tree and finds items in it by menu name and index. OpenTitle refreshes
 * what may have changed elsewhere and is meant to run before a title drops down. Click acts
 * through the host, frame or channel, or returns a code for work left to the caller. Comfort
 * settings and bot actions stay idle until they are attached.
 */
#include "lobby/shared_menus.h"

#include <algorithm>

#include "channel/channel_window.h"
#include "core/settings/beep_setting.h"
#include "lobby/bots.h"

namespace quorvel {

namespace {

// The pair of menu name and index is the item's identity: SharedMenus::Item searches by it and
// Click branches on it, so a changed index here needs the same change there. Ticks, tips and
// visibility are set by the callers afterwards.
MenuItemState Item(std::string menu, int index, std::string caption, std::string shortcut = "",
                   bool enabled = true) {
    MenuItemState item;
    item.menu = std::move(menu);
    item.index = index;
    item.caption = std::move(caption);
    item.shortcut = std::move(shortcut);
    item.enabled = enabled;
    return item;
}

// A separator has an index like other items, but Click refuses it by its flag.
MenuItemState Separator(std::string menu, int index, bool visible = true) {
    MenuItemState item = Item(std::move(menu), index, "-");
    item.separator = true;
    item.visible = visible;
    return item;
}

MenuItemState BotsItem(const char* caption, const UserRights& rights) {
    MenuItemState bots = Item("mnuUser", 10, caption, "", rights.manageBots > 0);
    // The submenu carries its own menu name, so its clicks reach ClickBots as index 0 or 1 and do
    // not collide with items 0 and 1 of mnuUser.
    bots.submenu = {Item("mnuBot", 0, "&Add bot...", "Ctrl+A"),
                    Item("mnuBot", 1, "&Delete bot", "Ctrl+D")};
    return bots;
}

MenuTitleState FileTitle() {
    return {kFileTitle,
            "&File",
            true,
            {Item("mnuFile", 0, "List &Channels", "Ctrl+L"), Separator("mnuFile", 9),
             Item("mnuFile", 10, "E&xit", "Ctrl+X")}};
}

// The title stays in the bar's list even when hidden, with no items, so the titles after it keep
// their positions.
MenuTitleState ChannelTitle(MenuWindowKind kind) {
    // The channel list window has no channel of its own to act on.
    if (kind == MenuWindowKind::ChannelList) return {kChannelTitle, "&Channel", false, {}};
    // The tick is not known here; ChannelInfoChanged sets it from the channel once the tree is
    // built.
    MenuItemState privateItem = Item("mnuChan", 1, "&Private...", "Ctrl+I");
    privateItem.checkable = true;
    return {kChannelTitle,
            "&Channel",
            true,
            {Item("mnuChan", 0, "&Topic...", "Ctrl+T"), privateItem,
             Item("mnuChan", 2, "&Find...", "Ctrl+F"), Separator("mnuChan", 9),
             Item("mnuChan", 10, "&Clear messages", "Ctrl+C"),
             Item("mnuChan", 11, "&Quit Channel", "Ctrl+Q")}};
}

MenuTitleState UserTitle(MenuWindowKind kind, const UserRights& rights) {
    if (kind == MenuWindowKind::ChannelList) {
        return {kUserTitle,
                "&User",
                true,
                {Item("mnuUser", 0, "&Whois...", "Ctrl+W", rights.checkUsername > 0),
                 Separator("mnuUser", 9), BotsItem("Bots", rights)}};
    }
    // These states come from the rights alone. Once a channel's User menu opens, OpenTitle
    // replaces those of Kick, Withhold and Rename with what the channel reports.
    return {kUserTitle,
            "&User",
            true,
            {Item("mnuUser", 0, "&Ping", "Ctrl+P"),
             Item("mnuUser", 1, "&Whois...", "Ctrl+W", rights.checkUsername > 0),
             Item("mnuUser", 2, "&Kick...", "Ctrl+K", rights.kickLevel > 0),
             Item("mnuUser", 3, "With&hold...", "Ctrl+H", rights.canWithhold > 0),
             Item("mnuUser", 4, "&Rename...", "Ctrl+R", rights.canRename > 0),
             Separator("mnuUser", 9), BotsItem("&Bots", rights)}};
}

// The ticks of items 3 to 6 are only starting values: ShowComfortTicks overwrites them as soon as
// comfort settings are attached. Both window kinds get the same items, which ShowComfortTicks
// relies on when it uses them without a null check.
MenuTitleState SettingsTitle(const UserRights& rights, bool beepOnPing) {
    MenuItemState beep = Item("mnuSettings", 1, "&Beep on ping");
    beep.checkable = true;
    beep.checked = beepOnPing;
    // The comforts are on until the person turns them off.
    MenuItemState notifications = Item("mnuSettings", 3, "N&otifications");
    notifications.checkable = true;
    notifications.checked = true;
    // The history writes on this computer what the person's windows show;
    // the items say so where they are turned on and off.
    MenuItemState history = Item("mnuSettings", 4, "Keep &History on This Computer");
    history.checkable = true;
    history.checked = true;
    history.tip =
        "Every line your channel windows show is written to a history file in your own "
        "folder on this computer, never in the chat directory.";
    MenuItemState privateHistory = Item("mnuSettings", 5, "History Keeps &Private Lines");
    privateHistory.checkable = true;
    privateHistory.checked = false;
    privateHistory.tip =
        "Private lines, sent to you or by you to one member, go into the history too. Off "
        "unless you turn it on.";
    MenuItemState timestamps = Item("mnuSettings", 6, "Show &Times on Lines");
    timestamps.checkable = true;
    timestamps.checked = false;
    timestamps.tip = "Each line a channel window shows from now on starts with the time it came.";
    MenuItemState editRights = Item("mnuSettings", 10, "&Edit user rights...");
    // Hidden together with the separator above it, so nobody else sees a line with nothing below
    // it. Click refuses invisible items too.
    editRights.visible = rights.supervisor;
    return {kSettingsTitle,
            "&Settings",
            true,
            {Item("mnuSettings", 0, "Change &Nick...", "Ctrl+N"), beep,
             Item("mnuSettings", 2, "Change &Fonts"), notifications, history, privateHistory,
             timestamps, Separator("mnuSettings", 9, rights.supervisor), editRights}};
}

MenuTitleState WindowTitle() {
    return {kWindowTitle,
            "&Window",
            true,
            {Item("mnuWindow", 0, "&Cascade", "Shift+F5"),
             Item("mnuWindow", 1, "&Tile Horizontally", "Shift+F4"),
             Item("mnuWindow", 2, "Tile &Vertically", "Shift+F3"),
             Item("mnuWindow", 3, "&Arrange Icons", "Shift+F2")}};
}

MenuTitleState HelpTitle() {
    return {kHelpTitle,
            "&Help",
            true,
            {Item("mnuHelp", 0, "&Contents..."), Separator("mnuHelp", 9),
             Item("mnuHelp", 10, "&About...")}};
}

// A caption is shown as it is: an "&" in a channel's name marks no key.
std::string Literal(const std::string& caption) {
    // Doubling makes a menu draw the sign itself: "R&D" becomes "R&&D".
    std::string text;
    for (char c : caption) {
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}

}  // namespace

std::vector<MenuTitleState> LoadMenuTree(MenuWindowKind kind, const UserRights& rights,
                                         bool beepOnPing) {
    // The order matters: Title uses the bar index as a position in this list, so each title must
    // stand at the place its constant names.
    return {FileTitle(),
            ChannelTitle(kind),
            UserTitle(kind, rights),
            SettingsTitle(rights, beepOnPing),
            WindowTitle(),
            HelpTitle()};
}

// The list of open windows for the end of the Window menu, or nothing at all, not even the
// separator, when there are none. The separator takes index 0 and the windows count from 1, so the
// third child gets number 3 and a caption starting with "&3 ".
std::vector<MenuItemState> WindowListItems(const std::vector<FrameChild>& children) {
    std::vector<MenuItemState> items;
    if (children.empty()) return items;
    items.push_back(Separator(std::string(kWindowListMenu), 0));
    int number = 1;
    for (const FrameChild& child : children) {
        MenuItemState entry = Item(std::string(kWindowListMenu), number,
                                   "&" + std::to_string(number) + " " + Literal(child.caption));
        // Only the active window carries a mark; the others show none at all.
        entry.checkable = child.active;
        entry.checked = child.active;
        items.push_back(std::move(entry));
        ++number;
    }
    return items;
}

SharedMenus::SharedMenus(const SignOnState& signOn, ChannelHost& host, WindowFrame& frame,
                         ChannelWindow* channel)
    : m_signOn(signOn),
      m_host(host),
      m_frame(frame),
      m_channel(channel),
      m_kind(channel != nullptr ? MenuWindowKind::Channel : MenuWindowKind::ChannelList) {
    // The channel list window has no beep state to ask, so its tick starts off and is read from
    // the settings file when the Settings menu opens.
    m_titles = LoadMenuTree(m_kind, signOn.rights, m_channel != nullptr && m_channel->beepOnPing());
    ChannelInfoChanged();
    // Fills in the window list, which LoadMenuTree leaves out.
    OpenTitle(kWindowTitle);
}

// Searches the items and one level of submenus. The pointer leads into the tree itself, so one
// into the Window menu must not be kept across OpenTitle, which erases and appends items there.
const MenuItemState* SharedMenus::Item(std::string_view menu, int index) const {
    for (const MenuTitleState& title : m_titles) {
        for (const MenuItemState& item : title.items) {
            if (item.menu == menu && item.index == index) return &item;
            for (const MenuItemState& sub : item.submenu) {
                if (sub.menu == menu && sub.index == index) return &sub;
            }
        }
    }
    return nullptr;
}

MenuItemState* SharedMenus::Find(std::string_view menu, int index) {
    // Casting const away is sound here, because Find is itself a non-const method and the items
    // belong to this object.
    return const_cast<MenuItemState*>(std::as_const(*this).Item(menu, index));
}

MenuTitleState& SharedMenus::Title(int barIndex) { return m_titles.at(barIndex); }

// Changes the menu and the channel together but writes nothing to the settings file; a click saves
// through ToggleBeepOnPing first.
void SharedMenus::SetBeepTick(bool ticked) {
    if (MenuItemState* beep = Find("mnuSettings", 1)) beep->checked = ticked;
    // The receive loop beeps by this window's own tick.
    if (m_channel != nullptr) m_channel->SetBeepOnPing(ticked);
}

void SharedMenus::AttachComforts(ComfortSettings& comforts) {
    // Only the address is kept, so the settings must outlive these menus.
    m_comforts = &comforts;
    ShowComfortTicks();
}

void SharedMenus::ShowComfortTicks() {
    if (m_comforts == nullptr) return;
    // The new ticks are read from the settings, not worked out from the old ones, so this can be
    // called after any change.
    Find("mnuSettings", 3)->checked = m_comforts->On(Comfort::Notifications);
    Find("mnuSettings", 4)->checked = m_comforts->On(Comfort::History);
    MenuItemState* privateHistory = Find("mnuSettings", 5);
    privateHistory->checked = m_comforts->On(Comfort::PrivateHistory);
    // Without a history there is nothing for private lines to go into.
    privateHistory->enabled = m_comforts->On(Comfort::History);
    Find("mnuSettings", 6)->checked = m_comforts->On(Comfort::Timestamps);
}

// To be called again when the channel's private state changes, since opening the Channel menu does
// not refresh the tick.
void SharedMenus::ChannelInfoChanged() {
    if (m_channel == nullptr) return;
    if (MenuItemState* privateItem = Find("mnuChan", 1)) {
        privateItem->checked = m_channel->privateTicked();
    }
}

// The port is kept by address and must outlive these menus. The selection callback may be empty;
// it is asked only in a window without a channel.
void SharedMenus::AttachBots(UserPort& port, LobbySelection lobbySelection) {
    m_botsPort = &port;
    m_lobbySelection = std::move(lobbySelection);
}

void SharedMenus::ClickBots(int index) {
    if (m_botsPort == nullptr) return;
    // Both actions have told the person whatever there was to tell (a
    // deletion tells nothing), so their outcomes go no further.
    if (index == 0) {
        // An empty directory tells AddBot that the click came from a window without a channel.
        const std::string channelDir = m_channel != nullptr ? m_channel->state().ChannelDir : "";
        static_cast<void>(AddBot(m_signOn, *m_botsPort, channelDir));
    }
    if (index == 1) {
        // Stays without a value when no member or lobby entry is selected, and is passed on like
        // that.
        std::optional<std::string> selected;
        if (m_channel != nullptr) {
            if (const std::optional<MemberEntry> member = m_channel->members().SelectedMember()) {
                selected = member->Path;
            }
        } else if (m_lobbySelection) {
            selected = m_lobbySelection();
        }
        static_cast<void>(DeleteBot(m_signOn, selected));
    }
}

void SharedMenus::OpenTitle(int barIndex) {
    switch (barIndex) {
        case kSettingsTitle:
            // Another window, or another copy of the same login name, may
            // have changed the setting since this window last looked.
            SetBeepTick(ReadBeepOnPing(m_signOn.personalSettingsFile));
            // Reloaded before the ticks are drawn, or the menu would show the old settings.
            if (m_comforts != nullptr) m_comforts->Reload();
            ShowComfortTicks();
            break;
        case kUserTitle:
            // Items 2 to 4 exist only in a channel window's User menu, so this check also keeps
            // Find from returning null below.
            if (m_channel != nullptr) {
                const UserMenuState state = m_channel->userMenu();
                Find("mnuUser", 2)->enabled = state.kick;
                Find("mnuUser", 3)->enabled = state.withhold;
                Find("mnuUser", 4)->enabled = state.rename;
            }
            break;
        case kWindowTitle: {
            std::vector<MenuItemState>& items = Title(kWindowTitle).items;
            // The old window entries go first, or each opening would add the list again. The four
            // arrangement items have another menu name and stay.
            std::erase_if(items,
                          [](const MenuItemState& item) { return item.menu == kWindowListMenu; });
            for (MenuItemState& entry : WindowListItems(m_frame.Children())) {
                items.push_back(std::move(entry));
            }
            break;
        }
        default:
            break;
    }
}

MenuClick SharedMenus::Click(std::string_view menu, int index) {
    const MenuItemState* item = Item(menu, index);
    // An unknown, disabled, hidden or separator item ends here, so the branches below need not
    // check rights again.
    if (item == nullptr || !item->enabled || !item->visible || item->separator) {
        return MenuClick::Done;
    }
    if (menu == "mnuFile") {
        if (index == 0) m_frame.ShowChannelList();
        if (index == 10) m_frame.CloseMainWindow();
    } else if (menu == "mnuSettings") {
        if (index == 0) m_host.ChangeNickname("");
        if (index == 1) {
            // The old tick goes in, and what comes back is shown in the menu and handed to the
            // channel.
            SetBeepTick(ToggleBeepOnPing(item->checked, m_signOn.personalSettingsFile));
        }
        if (index == 2) m_frame.ShowFontSettings();
        if (index >= 3 && index <= 6 && m_comforts != nullptr) {
            const Comfort comfort = index == 3   ? Comfort::Notifications
                                    : index == 4 ? Comfort::History
                                    : index == 5 ? Comfort::PrivateHistory
                                                 : Comfort::Timestamps;
            // The result is dropped because the ticks are read back right after. That also greys
            // the private lines item when History was just turned off.
            static_cast<void>(m_comforts->Toggle(comfort, item->checked));
            ShowComfortTicks();
        }
        // Hidden from all but a supervisor, so only a supervisor gets here.
        if (index == 10) return MenuClick::ShowRightsEditor;
    } else if (menu == "mnuWindow") {
        // The item's index is the arrangement's code.
        m_frame.Arrange(static_cast<ArrangeCode>(index));
    } else if (menu == kWindowListMenu) {
        // Window numbers start at 1 and children at 0: item 3 activates child 2.
        m_frame.ActivateChild(index - 1);
    } else if (menu == "mnuBot") {
        ClickBots(index);
    } else if (menu == "mnuHelp") {
        if (index == 0) return MenuClick::ShowHelpContents;
        if (index == 10) return MenuClick::ShowAboutBox;
    } else if (m_channel != nullptr && menu == "mnuChan") {
        if (index == 0) m_channel->ChannelMenuTopic();
        if (index == 1) m_channel->ChannelMenuPrivate();
        if (index == 2) return MenuClick::ShowFind;
        if (index == 10) m_channel->ChannelMenuClear();
        if (index == 11) return MenuClick::CloseWindow;
    } else if (m_channel != nullptr && menu == "mnuUser") {
        if (index == 0) m_channel->UserMenuPing();
        if (index == 1) m_channel->UserMenuWhois();
        if (index == 2) m_channel->UserMenuKick();
        if (index == 3) m_channel->UserMenuWithhold();
        if (index == 4) m_channel->UserMenuRename();
    }
    // The items whose dialogs are still to come do nothing yet.
    return MenuClick::Done;
}

}  // namespace quorvel
