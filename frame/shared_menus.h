#pragma once

// The six menus that the channel list window and every channel window bring
// to the main window's menu bar, as plain data: what each item says, which
// keys choose it and whether it is enabled, visible and ticked. The widgets
// draw these states and hand every click back here by the item's command.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/session/rights.h"
#include "core/session/signon_state.h"
#include "core/settings/comfort_settings.h"
#include "core/user_port.h"
#include "frame/menu_host.h"
#include "frame/window_frame.h"

namespace quorvel {

enum class MenuWindowKind { ChannelList, Channel };

// What each item does. The items were drawn as one control array per menu
// title, and a click came with the array's name and the item's place in it;
// that name and place still name each item's action ("mnuUser_2"), and are
// given beside each command (array index).
enum class MenuCommand {
    None,  // a separator, which does nothing
    // File
    ListChannels,  // mnuFile 0: shows the channel list window and brings it to the front
    Exit,          // mnuFile 10: closes the main window, which asks every child first
    // Channel, on a channel window only
    Topic,          // mnuChan 0: asks for a new topic and writes it for every member
    Private,        // mnuChan 1: the password and the privacy of the channel
    Find,           // mnuChan 2: opens the find window over this window's lines
    ClearMessages,  // mnuChan 10: empties the message area, after asking
    QuitChannel,    // mnuChan 11: closes the channel window, as its close box does
    // User
    Ping,       // mnuUser 0 on a channel window: pings the selected member
    Whois,      // mnuUser 1 on a channel window, mnuUser 0 on the channel list:
                // the selected member's or lobby entry's real name
    Kick,       // mnuUser 2: the kick dialog for the selected member
    Withhold,   // mnuUser 3: the withhold dialog for the selected member
    Rename,     // mnuUser 4: renames the selected member
    Bots,       // mnuUser 10: only opens its two items
    AddBot,     // mnuBot 0: asks for a name and adds a bot, to the channel too on a channel window
    DeleteBot,  // mnuBot 1: deletes the selected member's or lobby entry's file
    // Settings
    ChangeNick,      // mnuSettings 0: the user's own nickname change
    BeepOnPing,      // mnuSettings 1: toggles the stored beep on a ping
    ChangeFonts,     // mnuSettings 2: the font window
    Notifications,   // mnuSettings 3: toggles the desktop notices
    History,         // mnuSettings 4: toggles the history on this computer
    PrivateHistory,  // mnuSettings 5: toggles private lines in that history
    Timestamps,      // mnuSettings 6: toggles the times in front of lines
    EditRights,      // mnuSettings 10: the rights editor, for a supervisor only
    // Window; each arrangement's code is its place in mnuWindow.
    Cascade,           // mnuWindow 0
    TileHorizontally,  // mnuWindow 1
    TileVertically,    // mnuWindow 2
    ArrangeIcons,      // mnuWindow 3
    ActivateWindow,    // WindowList 1, 2, ...: activates the child window of that number
    // Help
    HelpContents,  // mnuHelp 0: the help viewer
    About,         // mnuHelp 10: the about box
};

struct MenuItemState {
    MenuCommand command = MenuCommand::None;
    // The control array and the place in it, "mnuFile" and 10: they name the
    // item's action, and for a window list entry the place is the window's
    // number.
    std::string menu;
    int index = 0;
    std::string caption;   // "-" for a separator
    std::string shortcut;  // "Ctrl+L", "Shift+F5"; empty for none
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    bool separator = false;
    bool checkable = false;              // the item carries a check mark
    std::string tip;                     // what the item does, shown when pointed at
    std::vector<MenuItemState> submenu;  // the Bots items

    bool operator==(const MenuItemState&) const = default;
};

struct MenuTitleState {
    int barIndex = 0;  // the title's place on the menu bar
    std::string caption;
    bool enabled = true;
    std::vector<MenuItemState> items;

    bool operator==(const MenuTitleState&) const = default;
};

// The open child windows below the Window menu's own items: a separator at
// index 0, then one entry per window from index 1, the active one ticked.
inline constexpr std::string_view kWindowListMenu = "WindowList";

inline constexpr int kFileTitle = 0;
inline constexpr int kChannelTitle = 1;
inline constexpr int kUserTitle = 2;
inline constexpr int kSettingsTitle = 3;
inline constexpr int kWindowTitle = 4;
inline constexpr int kHelpTitle = 5;

// The whole tree as a window's load step leaves it. beepOnPing is the tick
// the load step read; the channel list window reads none until its Settings
// menu opens.
std::vector<MenuTitleState> LoadMenuTree(MenuWindowKind kind, const UserRights& rights,
                                         bool beepOnPing);

// The Window menu's list of child windows, as it stands below the
// arrangements.
std::vector<MenuItemState> WindowListItems(const std::vector<FrameChild>& children);

// What the window itself still has to do after a click: close, or open one
// of the windows the engine knows nothing of.
enum class MenuClick {
    Done,
    CloseWindow,
    ShowHelpContents,
    ShowAboutBox,
    ShowRightsEditor,
    ShowFind,
    // The channel list's Whois looks at its lobby list, which only that
    // window has.
    WhoisLobbySelection,
};

class SharedMenus {
  public:
    // channel is the channel window these menus belong to, after its load
    // step; none for the channel list window.
    SharedMenus(const SignOnState& signOn, MenuHost& host, WindowFrame& frame,
                std::unique_ptr<MenuChannel> channel);
    ~SharedMenus();
    SharedMenus(const SharedMenus&) = delete;
    SharedMenus& operator=(const SharedMenus&) = delete;

    MenuWindowKind kind() const { return m_kind; }
    // The root's encoding, in which window titles and bot names are bytes.
    TextEncoding encoding() const { return m_signOn.encoding; }
    const std::vector<MenuTitleState>& titles() const { return m_titles; }
    // The item of that command, for ActivateWindow the window list's entry
    // of that number; none when the window has no such item.
    const MenuItemState* Item(MenuCommand command, int windowNumber = 0) const;

    // The refresh each time a title of the menu bar is opened.
    void OpenTitle(int barIndex);
    // A click on an item; windowNumber as for Item.
    [[nodiscard]] MenuClick Click(MenuCommand command, int windowNumber = 0);
    // The channel's information changed: "Private..." follows its flag.
    void ChannelInfoChanged();

    // The Bots items ask the person through port. On the channel list
    // window they delete the lobby entry that lobbySelection names (its
    // mailbox file name), which only that window's list knows; a channel
    // window's items work on its own channel and member list.
    using LobbySelection = std::function<std::optional<std::string>()>;
    void AttachBots(UserPort& port, LobbySelection lobbySelection = {});
    // The person's own settings behind the Notifications and history items.
    void AttachComforts(ComfortSettings& comforts);

  private:
    MenuItemState* Find(MenuCommand command, int windowNumber = 0);
    MenuTitleState& Title(int barIndex);
    void SetBeepTick(bool ticked);
    void ShowComfortTicks();
    void ToggleComfort(Comfort comfort, bool checked);
    void ClickBots(MenuCommand command);
    MenuClick ClickChannelItem(MenuCommand command);
    MenuClick ClickSettings(MenuCommand command, const MenuItemState& item);
    void ClickWindow(MenuCommand command, int windowNumber);

    const SignOnState& m_signOn;
    MenuHost& m_host;
    WindowFrame& m_frame;
    std::unique_ptr<MenuChannel> m_channel;
    MenuWindowKind m_kind;
    std::vector<MenuTitleState> m_titles;
    UserPort* m_botsPort = nullptr;
    ComfortSettings* m_comforts = nullptr;
    LobbySelection m_lobbySelection;
};

}  // namespace quorvel
