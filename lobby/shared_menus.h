#pragma once

// The six menus that the channel list window and every channel window bring
// to the main window's menu bar, as plain data: what each item says, which
// keys choose it and whether it is enabled, visible and ticked. The widgets
// draw these states and hand every click back here by array name and index.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel/channel_host.h"
#include "core/session/rights.h"
#include "core/session/signon_state.h"
#include "core/settings/comfort_settings.h"
#include "core/user_port.h"
#include "frame/window_frame.h"

namespace quorvel {

class ChannelWindow;

enum class MenuWindowKind { ChannelList, Channel };

struct MenuItemState {
    std::string menu;      // the control array, "mnuFile"
    int index = 0;         // the place in the array, which the click handler gets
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

// The channel list window lives from sign-on to sign-off: its own close box
// and control menu are refused, the main window's unload goes through.
[[nodiscard]] inline bool ChannelListAllowsClose(bool programUnloading) { return programUnloading; }

// What the window itself still has to do after a click: close, or open one
// of the windows the engine knows nothing of.
enum class MenuClick {
    Done,
    CloseWindow,
    ShowHelpContents,
    ShowAboutBox,
    ShowRightsEditor,
    ShowFind,
};

class SharedMenus {
  public:
    // channel is the channel window these menus belong to, after its load
    // step; none for the channel list window.
    SharedMenus(const SignOnState& signOn, ChannelHost& host, WindowFrame& frame,
                ChannelWindow* channel);

    MenuWindowKind kind() const { return m_kind; }
    const std::vector<MenuTitleState>& titles() const { return m_titles; }
    // The item of that array and index; none when there is no such item.
    const MenuItemState* Item(std::string_view menu, int index) const;

    // The refresh each time a title of the menu bar is opened.
    void OpenTitle(int barIndex);
    // A click on an item.
    [[nodiscard]] MenuClick Click(std::string_view menu, int index);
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
    MenuItemState* Find(std::string_view menu, int index);
    MenuTitleState& Title(int barIndex);
    void SetBeepTick(bool ticked);
    void ShowComfortTicks();
    void ClickBots(int index);

    const SignOnState& m_signOn;
    ChannelHost& m_host;
    WindowFrame& m_frame;
    ChannelWindow* m_channel;
    MenuWindowKind m_kind;
    std::vector<MenuTitleState> m_titles;
    UserPort* m_botsPort = nullptr;
    ComfortSettings* m_comforts = nullptr;
    LobbySelection m_lobbySelection;
};

}  // namespace quorvel
