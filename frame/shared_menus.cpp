/*
 * Keeps one window's menu bar as plain data and carries out the clicks on it. LoadMenuTree builds
 * the titles from the window's kind and the user's rights; later changes find an item by its
 * command and edit its flags in place. OpenTitle refreshes what may have changed elsewhere, and
 * Click looks the item up, passes over hidden or disabled ones, and either acts through the host,
 * frame or channel or returns a MenuClick for the caller to carry out. Without a channel the
 * object serves the channel list window. Comfort and bot items do nothing until AttachComforts and
 * AttachBots have been called.
 */
#include "frame/shared_menus.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/channels/bots.h"
#include "core/settings/beep_setting.h"
#include "core/text/texts.h"

namespace quorvel {

namespace {

// The index is the item's number within its menu, not its position in the vector: the three
// entries of the File menu are numbered 0, 9 and 10.
MenuItemState Item(MenuCommand command, std::string menu, int index, std::string caption,
                   std::string shortcut = "", bool enabled = true) {
    MenuItemState item;
    item.command = command;
    item.menu = std::move(menu);
    item.index = index;
    item.caption = std::move(caption);
    item.shortcut = std::move(shortcut);
    item.enabled = enabled;
    return item;
}

// Carries no command, and Matches passes over separators, so a lookup never returns one.
MenuItemState Separator(std::string menu, int index, bool visible = true) {
    MenuItemState item = Item(MenuCommand::None, std::move(menu), index, "-");
    item.separator = true;
    item.visible = visible;
    return item;
}

// The menu is fixed to the Settings menu, so a tickable item elsewhere, such as "&Private...",
// sets checkable itself.
MenuItemState Toggle(MenuCommand command, int index, std::string caption, bool checked) {
    MenuItemState item = Item(command, "mnuSettings", index, std::move(caption));
    item.checkable = true;
    item.checked = checked;
    return item;
}

// The item only opens its submenu: Click has no case for MenuCommand::Bots, and a click on it ends
// in Done.
MenuItemState BotsItem(const char* caption, const UserRights& rights) {
    MenuItemState bots = Item(MenuCommand::Bots, "mnuUser", 10, caption, "", rights.manageBots > 0);
    bots.submenu = {Item(MenuCommand::AddBot, "mnuBot", 0, "&Add bot...", "Ctrl+A"),
                    Item(MenuCommand::DeleteBot, "mnuBot", 1, "&Delete bot", "Ctrl+D")};
    return bots;
}

MenuTitleState FileTitle() {
    return {kFileTitle,
            kFileMenuCaption,
            true,
            {Item(MenuCommand::ListChannels, "mnuFile", 0, "List &Channels", "Ctrl+L"),
             Separator("mnuFile", 9), Item(MenuCommand::Exit, "mnuFile", 10, "E&xit", "Ctrl+X")}};
}

// The title is returned even when it has no items, because Title() finds titles by position and a
// missing one would shift all those after it.
MenuTitleState ChannelTitle(MenuWindowKind kind) {
    // The channel list window has no channel of its own to act on.
    if (kind == MenuWindowKind::ChannelList) return {kChannelTitle, kChannelMenuCaption, false, {}};
    MenuItemState privateItem = Item(MenuCommand::Private, "mnuChan", 1, "&Private...", "Ctrl+I");
    // Built without a tick; ChannelInfoChanged sets it from the channel.
    privateItem.checkable = true;
    return {kChannelTitle,
            kChannelMenuCaption,
            true,
            {Item(MenuCommand::Topic, "mnuChan", 0, "&Topic...", "Ctrl+T"), privateItem,
             Item(MenuCommand::Find, "mnuChan", 2, "&Find...", "Ctrl+F"), Separator("mnuChan", 9),
             Item(MenuCommand::ClearMessages, "mnuChan", 10, "&Clear messages", "Ctrl+C"),
             Item(MenuCommand::QuitChannel, "mnuChan", 11, "&Quit Channel", "Ctrl+Q")}};
}

// A right counts as held from 1 upwards, so a value of 0 disables its item. For Kick, Withhold and
// Rename this is only the starting state, as OpenTitle replaces it with what the selected member
// allows.
MenuTitleState UserTitle(MenuWindowKind kind, const UserRights& rights) {
    if (kind == MenuWindowKind::ChannelList) {
        return {kUserTitle,
                kUserMenuCaption,
                true,
                {Item(MenuCommand::Whois, "mnuUser", 0, kWhoisItemCaption, kWhoisItemShortcut,
                      rights.checkUsername > 0),
                 Separator("mnuUser", 9), BotsItem("Bots", rights)}};
    }
    return {kUserTitle,
            kUserMenuCaption,
            true,
            {Item(MenuCommand::Ping, "mnuUser", 0, "&Ping", "Ctrl+P"),
             Item(MenuCommand::Whois, "mnuUser", 1, kWhoisItemCaption, kWhoisItemShortcut,
                  rights.checkUsername > 0),
             Item(MenuCommand::Kick, "mnuUser", 2, "&Kick...", "Ctrl+K", rights.kickLevel > 0),
             Item(MenuCommand::Withhold, "mnuUser", 3, "With&hold...", "Ctrl+H",
                  rights.canWithhold > 0),
             Item(MenuCommand::Rename, "mnuUser", 4, "&Rename...", "Ctrl+R", rights.canRename > 0),
             Separator("mnuUser", 9), BotsItem("&Bots", rights)}};
}

// The comfort ticks set here are starting values; once comfort settings are attached,
// ShowComfortTicks overwrites them with the stored ones.
MenuTitleState SettingsTitle(const UserRights& rights, bool beepOnPing) {
    MenuItemState beep = Toggle(MenuCommand::BeepOnPing, 1, "&Beep on ping", beepOnPing);
    // The comforts are on until the person turns them off.
    MenuItemState notifications = Toggle(MenuCommand::Notifications, 3, "N&otifications", true);
    // The history writes on this computer what the person's windows show;
    // the items say so where they are turned on and off.
    MenuItemState history = Toggle(MenuCommand::History, 4, "Keep &History on This Computer", true);
    history.tip =
        "Every line your channel windows show is written to a history file in your own "
        "folder on this computer, never in the chat directory.";
    MenuItemState privateHistory =
        Toggle(MenuCommand::PrivateHistory, 5, "History Keeps &Private Lines", false);
    privateHistory.tip =
        "Private lines, sent to you or by you to one member, go into the history too. Off "
        "unless you turn it on.";
    MenuItemState timestamps = Toggle(MenuCommand::Timestamps, 6, "Show &Times on Lines", false);
    timestamps.tip = "Each line a channel window shows from now on starts with the time it came.";
    MenuItemState editRights =
        Item(MenuCommand::EditRights, "mnuSettings", 10, "&Edit user rights...");
    // The separator above the item gets the same flag, so no line is left dangling at the end of
    // the menu for other users. The hidden item stays in the tree, and Click ignores it there.
    editRights.visible = rights.supervisor;
    return {
        kSettingsTitle,
        kSettingsMenuCaption,
        true,
        {Item(MenuCommand::ChangeNick, "mnuSettings", 0, "Change &Nick...", "Ctrl+N"), beep,
         Item(MenuCommand::ChangeFonts, "mnuSettings", 2, "Change &Fonts"), notifications, history,
         privateHistory, timestamps, Separator("mnuSettings", 9, rights.supervisor), editRights}};
}

MenuTitleState WindowTitle() {
    return {kWindowTitle,
            kWindowMenuCaption,
            true,
            {Item(MenuCommand::Cascade, "mnuWindow", 0, "&Cascade", "Shift+F5"),
             Item(MenuCommand::TileHorizontally, "mnuWindow", 1, "&Tile Horizontally", "Shift+F4"),
             Item(MenuCommand::TileVertically, "mnuWindow", 2, "Tile &Vertically", "Shift+F3"),
             Item(MenuCommand::ArrangeIcons, "mnuWindow", 3, "&Arrange Icons", "Shift+F2")}};
}

MenuTitleState HelpTitle() {
    return {kHelpTitle,
            kHelpMenuCaption,
            true,
            {Item(MenuCommand::HelpContents, "mnuHelp", 0, "&Contents..."), Separator("mnuHelp", 9),
             Item(MenuCommand::About, "mnuHelp", 10, "&About...")}};
}

// A caption is shown as it is: an "&" in a channel's name marks no key.
std::string Literal(const std::string& caption) {
    std::string text;
    for (char c : caption) {
        // A menu shows a doubled ampersand as a single one, so "R&D" becomes "R&&D" here and reads
        // "R&D" on screen.
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}

// All entries of the window list share ActivateWindow and are told apart by their index; for every
// other command the window number is ignored.
bool Matches(const MenuItemState& item, MenuCommand command, int windowNumber) {
    if (item.separator || item.command != command) return false;
    return command != MenuCommand::ActivateWindow || item.index == windowNumber;
}

}  // namespace

// The order has to follow the bar index constants such as kUserTitle and kWindowTitle, since
// Title() uses them as positions in this vector.
std::vector<MenuTitleState> LoadMenuTree(MenuWindowKind kind, const UserRights& rights,
                                         bool beepOnPing) {
    return {FileTitle(),
            ChannelTitle(kind),
            UserTitle(kind, rights),
            SettingsTitle(rights, beepOnPing),
            WindowTitle(),
            HelpTitle()};
}

std::vector<MenuItemState> WindowListItems(const std::vector<FrameChild>& children) {
    std::vector<MenuItemState> items;
    // With no windows open there is no separator either, so the Window menu ends at its last
    // arrange item.
    if (children.empty()) return items;
    items.push_back(Separator(std::string(kWindowListMenu), 0));
    // Numbers start at 1 because the separator has index 0. Two windows called "Lobby" and "R&D"
    // become "&1 Lobby" and "&2 R&&D", with the number's first digit as the key.
    int number = 1;
    for (const FrameChild& child : children) {
        MenuItemState entry =
            Item(MenuCommand::ActivateWindow, std::string(kWindowListMenu), number,
                 "&" + std::to_string(number) + " " + Literal(child.caption));
        // Only the active window carries a mark; the others show none at all.
        entry.checkable = child.active;
        entry.checked = child.active;
        items.push_back(std::move(entry));
        ++number;
    }
    return items;
}

// A null channel makes these the channel list window's menus. The kind is worked out from the
// member m_channel, as the parameter is empty after the move, so m_channel has to be declared
// before m_kind.
SharedMenus::SharedMenus(const SignOnState& signOn, MenuHost& host, WindowFrame& frame,
                         std::unique_ptr<MenuChannel> channel)
    : m_signOn(signOn),
      m_host(host),
      m_frame(frame),
      m_channel(std::move(channel)),
      m_kind(m_channel != nullptr ? MenuWindowKind::Channel : MenuWindowKind::ChannelList) {
    m_titles = LoadMenuTree(m_kind, signOn.rights, m_channel != nullptr && m_channel->beepOnPing());
    // The fresh tree has no tick on Private and no window list; this call and the next fill them
    // in.
    ChannelInfoChanged();
    OpenTitle(kWindowTitle);
}

SharedMenus::~SharedMenus() = default;

// Looks through the titles in order and one level of submenus, and returns the first match, or
// null where this window has no such item. The pointer leads into m_titles: one to an item of the
// Window menu must not be kept across OpenTitle(kWindowTitle), which rebuilds that vector.
const MenuItemState* SharedMenus::Item(MenuCommand command, int windowNumber) const {
    for (const MenuTitleState& title : m_titles) {
        for (const MenuItemState& item : title.items) {
            if (Matches(item, command, windowNumber)) return &item;
            for (const MenuItemState& sub : item.submenu) {
                if (Matches(sub, command, windowNumber)) return &sub;
            }
        }
    }
    return nullptr;
}

// Reuses the const search. Dropping the const is allowed because this method is only callable on
// an object that is not const.
MenuItemState* SharedMenus::Find(MenuCommand command, int windowNumber) {
    return const_cast<MenuItemState*>(std::as_const(*this).Item(command, windowNumber));
}

// An index outside the bar throws from at() instead of reading past the titles.
MenuTitleState& SharedMenus::Title(int barIndex) { return m_titles.at(barIndex); }

// Changes the menu tick and the channel's own flag together, so the menu shows how the window
// really beeps. On the channel list window only the tick exists.
void SharedMenus::SetBeepTick(bool ticked) {
    if (MenuItemState* beep = Find(MenuCommand::BeepOnPing)) beep->checked = ticked;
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
    // The results of Find are used without a null check here because SettingsTitle adds all four
    // items for both kinds of window; an item made optional there would need one.
    Find(MenuCommand::Notifications)->checked = m_comforts->On(Comfort::Notifications);
    Find(MenuCommand::History)->checked = m_comforts->On(Comfort::History);
    // The tick and the enabled flag are independent: with history off and private lines on, the
    // item stays ticked but is disabled.
    MenuItemState* privateHistory = Find(MenuCommand::PrivateHistory);
    privateHistory->checked = m_comforts->On(Comfort::PrivateHistory);
    // Without a history there is nothing for private lines to go into.
    privateHistory->enabled = m_comforts->On(Comfort::History);
    Find(MenuCommand::Timestamps)->checked = m_comforts->On(Comfort::Timestamps);
}

void SharedMenus::ToggleComfort(Comfort comfort, bool checked) {
    if (m_comforts == nullptr) return;
    // The result is dropped because the ticks are read back from the settings straight afterwards,
    // so the menu shows what they hold, not what the click asked for.
    static_cast<void>(m_comforts->Toggle(comfort, checked));
    ShowComfortTicks();
}

// To be called when the channel's private state may have changed. The channel list window has no
// Private item, so there is nothing to do without a channel.
void SharedMenus::ChannelInfoChanged() {
    if (m_channel == nullptr) return;
    if (MenuItemState* privateItem = Find(MenuCommand::Private)) {
        privateItem->checked = m_channel->privateTicked();
    }
}

void SharedMenus::AttachBots(UserPort& port, LobbySelection lobbySelection) {
    m_botsPort = &port;
    // Kept as a callback and called only when Delete bot is clicked, so it gives the selection of
    // that moment. Whatever it captures has to live as long as these menus.
    m_lobbySelection = std::move(lobbySelection);
}

void SharedMenus::ClickBots(MenuCommand command) {
    if (m_botsPort == nullptr) return;
    // Both actions have told the person whatever there was to tell (a
    // deletion tells nothing), so their outcomes go no further.
    if (command == MenuCommand::AddBot) {
        const std::string channelDir = m_channel != nullptr ? m_channel->channelDir() : "";
        static_cast<void>(AddBot(m_signOn, *m_botsPort, channelDir));
    }
    if (command == MenuCommand::DeleteBot) {
        std::optional<std::string> selected;
        // A channel window offers its selected member's mailbox, the channel list whatever its
        // callback returns. With neither, selected has no value and DeleteBot is called with that.
        if (m_channel != nullptr) {
            selected = m_channel->selectedMailbox();
        } else if (m_lobbySelection) {
            selected = m_lobbySelection();
        }
        static_cast<void>(DeleteBot(m_signOn, selected));
    }
}

// Brings one title up to date from the settings, the selected member or the frame. Titles without
// a case here have nothing that needs a refresh on opening.
void SharedMenus::OpenTitle(int barIndex) {
    switch (barIndex) {
        case kSettingsTitle:
            // Another window, or another copy of the same login name, may
            // have changed the setting since this window last looked.
            SetBeepTick(ReadBeepOnPing(m_signOn.personalSettingsFile));
            // Reload has to precede ShowComfortTicks, which would otherwise show the values read
            // earlier.
            if (m_comforts != nullptr) m_comforts->Reload();
            ShowComfortTicks();
            break;
        case kUserTitle:
            // Only a channel window's User menu has Kick, Withhold and Rename, so Find cannot
            // return null inside this branch.
            if (m_channel != nullptr) {
                const MemberItems state = m_channel->memberItems();
                Find(MenuCommand::Kick)->enabled = state.kick;
                Find(MenuCommand::Withhold)->enabled = state.withhold;
                Find(MenuCommand::Rename)->enabled = state.rename;
            }
            break;
        case kWindowTitle: {
            std::vector<MenuItemState>& items = Title(kWindowTitle).items;
            // The entries from the last opening go first, together with their separator, which
            // carries the same menu name. Otherwise the list would grow each time: with two
            // windows open, by three entries. The four arrange items belong to another menu name
            // and stay.
            std::erase_if(items,
                          [](const MenuItemState& item) { return item.menu == kWindowListMenu; });
            for (MenuItemState& entry : WindowListItems(m_frame.Children())) {
                // The entries can be moved out because the returned vector is a temporary that
                // lives until the loop ends and is used nowhere else.
                items.push_back(std::move(entry));
            }
            break;
        }
        default:
            break;
    }
}

// Needs a channel: the pointer is dereferenced at once, and Click calls this only after checking
// it.
MenuClick SharedMenus::ClickChannelItem(MenuCommand command) {
    MenuChannel& channel = *m_channel;
    switch (command) {
        case MenuCommand::Topic:
            channel.Topic();
            break;
        case MenuCommand::Private:
            channel.Private();
            break;
        case MenuCommand::Find:
            // Showing the find controls and closing the window are left to the caller, so these
            // two commands return a result where the others act on the channel.
            return MenuClick::ShowFind;
        case MenuCommand::ClearMessages:
            channel.ClearMessages();
            break;
        case MenuCommand::QuitChannel:
            return MenuClick::CloseWindow;
        case MenuCommand::Ping:
            channel.Ping();
            break;
        case MenuCommand::Whois:
            channel.Whois();
            break;
        case MenuCommand::Kick:
            channel.Kick();
            break;
        case MenuCommand::Withhold:
            channel.Withhold();
            break;
        case MenuCommand::Rename:
            channel.Rename();
            break;
        default:
            break;
    }
    return MenuClick::Done;
}

// The item is the one in the tree, so item.checked is the tick from before this click, and the
// toggling functions are given that old state.
MenuClick SharedMenus::ClickSettings(MenuCommand command, const MenuItemState& item) {
    switch (command) {
        case MenuCommand::ChangeNick:
            m_host.ChangeNickname("");
            break;
        case MenuCommand::BeepOnPing:
            // The value that comes back becomes the tick and goes on to the channel, so the two
            // cannot drift apart.
            SetBeepTick(ToggleBeepOnPing(item.checked, m_signOn.personalSettingsFile));
            break;
        case MenuCommand::ChangeFonts:
            m_frame.ShowFontSettings();
            break;
        case MenuCommand::Notifications:
            ToggleComfort(Comfort::Notifications, item.checked);
            break;
        case MenuCommand::History:
            ToggleComfort(Comfort::History, item.checked);
            break;
        case MenuCommand::PrivateHistory:
            ToggleComfort(Comfort::PrivateHistory, item.checked);
            break;
        case MenuCommand::Timestamps:
            ToggleComfort(Comfort::Timestamps, item.checked);
            break;
        case MenuCommand::EditRights:
            // Hidden from all but a supervisor, so only a supervisor gets here.
            return MenuClick::ShowRightsEditor;
        default:
            break;
    }
    return MenuClick::Done;
}

void SharedMenus::ClickWindow(MenuCommand command, int windowNumber) {
    switch (command) {
        case MenuCommand::Cascade:
            m_frame.Arrange(ArrangeCode::Cascade);
            break;
        case MenuCommand::TileHorizontally:
            m_frame.Arrange(ArrangeCode::TileHorizontally);
            break;
        case MenuCommand::TileVertically:
            m_frame.Arrange(ArrangeCode::TileVertically);
            break;
        case MenuCommand::ArrangeIcons:
            m_frame.Arrange(ArrangeCode::ArrangeIcons);
            break;
        case MenuCommand::ActivateWindow:
            // The list counts from 1 and the frame from 0, so entry 3 activates child 2.
            m_frame.ActivateChild(windowNumber - 1);
            break;
        default:
            break;
    }
}

// The single entry point for a click. The window number matters only for ActivateWindow, where it
// picks the entry of the window list.
MenuClick SharedMenus::Click(MenuCommand command, int windowNumber) {
    const MenuItemState* item = Item(command, windowNumber);
    // The stored state decides, however the click came about. Topic on the channel list window has
    // no item, so the lookup gives null and nothing happens; a disabled Kick ends here as well.
    if (item == nullptr || !item->enabled || !item->visible) return MenuClick::Done;
    switch (command) {
        case MenuCommand::ListChannels:
            m_frame.ShowChannelList();
            return MenuClick::Done;
        case MenuCommand::Exit:
            m_frame.CloseMainWindow();
            return MenuClick::Done;
        case MenuCommand::ChangeNick:
        case MenuCommand::BeepOnPing:
        case MenuCommand::ChangeFonts:
        case MenuCommand::Notifications:
        case MenuCommand::History:
        case MenuCommand::PrivateHistory:
        case MenuCommand::Timestamps:
        case MenuCommand::EditRights:
            return ClickSettings(command, *item);
        case MenuCommand::Cascade:
        case MenuCommand::TileHorizontally:
        case MenuCommand::TileVertically:
        case MenuCommand::ArrangeIcons:
        case MenuCommand::ActivateWindow:
            ClickWindow(command, windowNumber);
            return MenuClick::Done;
        case MenuCommand::AddBot:
        case MenuCommand::DeleteBot:
            ClickBots(command);
            return MenuClick::Done;
        case MenuCommand::HelpContents:
            // Help, About and the rights editor are windows these menus do not open; the result
            // tells the caller which one to show.
            return MenuClick::ShowHelpContents;
        case MenuCommand::About:
            return MenuClick::ShowAboutBox;
        default:
            // The channel list window's only User item, Whois, works on its
            // lobby list; every other such item is a channel window's.
            if (m_channel == nullptr) {
                return command == MenuCommand::Whois ? MenuClick::WhoisLobbySelection
                                                     : MenuClick::Done;
            }
            // A channel is certain to exist here. Commands that ClickChannelItem has no case for,
            // such as Bots, come back as Done.
            return ClickChannelItem(command);
    }
}

}  // namespace quorvel
