#pragma once

// The channel list window: every channel of the data directory in a grid
// headed by the "Ask" row, rescanned twice a second, with the lobby input line
// below it. It lives from the end of sign-on to sign-off and refuses to be
// closed by itself.

#include <QMdiSubWindow>
#include <memory>
#include <string>

#include "core/settings/font_attributes.h"
#include "frame/program_unload.h"
#include "frame/ui/mdi_child.h"
#include "lobby/channel_list.h"
#include "lobby/lobby_list.h"

class QFrame;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QTimer;
class QVBoxLayout;

namespace quorvel {

class ChangeWatch;
class ChannelHost;
class ChatMDIForm;
enum class MenuCommand;
class SharedMenus;
class SharedMenuView;

class ChanForm : public QMdiSubWindow, public MdiChild, public UnloadableWindow {
    Q_OBJECT

  public:
    // host opens channels by name and changes the nickname for the lobby
    // line's commands and the Settings menu, as it does for the channel
    // windows.
    ChanForm(ChatMDIForm& main, ChannelHost& host, QWidget* parent = nullptr);
    ~ChanForm() override;

    // One tick of TmrChanl: rescan, and rewrite the grid only when what was
    // read changed.
    void RefreshChannelList();

    // Opens the channel of the selected row; on the Ask row, asks for a name.
    void JoinSelectedChannel();

    // The grid's selected row, counted from 1 as the channel table is; the
    // Ask row when nothing is selected.
    int SelectedRow() const;

    // One tick of TmrNames: rescan the personal mailboxes, and refill the
    // lobby list only when what was read changed.
    // everyName: a change notification woke it, see ScanPass.
    void RefreshLobby(bool everyName = false);

    // The lobby list's selected item, counted from 0; -1 when none is.
    int SelectedLobbyItem() const;

    // Pops the main window's User menu up at the mouse pointer; a chosen
    // item works as if it had been chosen from the menu bar.
    void ShowUserMenu();

    // The fonts of the grid, the input line and the lobby list; the grid box
    // fits the new rows and the window lays itself out again.
    void ApplyFonts(const FontAttributes& grid, const FontAttributes& input,
                    const FontAttributes& names);

    void FillMenus(const MenuSet& menus) override;
    bool QueryUnload(bool /*systemEnding*/) override { return true; }
    void Unload() override { close(); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildWidgets();
    void BuildChannelGrid(QVBoxLayout& gridLayout);
    void BuildGridHeaders();
    void BuildInputLine();
    void BuildLobbyList();
    void BuildMenus();
    void MenuClicked(MenuCommand command, int windowNumber);
    bool HandleLobbyListEvent(QEvent* event);
    void FitLobbyColumns();
    // False when the line stays for the person to mend.
    bool RunLobbyLine(const std::string& line);
    void FillGrid();
    void SelectRow(int row);
    bool HandleLobbyKey(QKeyEvent* event);
    int GridBoxHeight() const;
    void FitRowHeights();
    void FitGridBox();
    void LayoutListWindow();

    ChatMDIForm& m_main;
    ChannelHost& m_host;
    ChannelList m_list;
    LobbyList m_lobby;

    QWidget* m_content = nullptr;
    QFrame* m_picGrid = nullptr;
    QTableWidget* m_grdChanls = nullptr;
    QListWidget* m_lstNames = nullptr;
    QLineEdit* m_txtSend = nullptr;
    QTimer* m_tmrChanl = nullptr;
    QTimer* m_tmrNames = nullptr;
    // Run TmrChanl's and TmrNames' work at once when the data directory
    // changes on this machine.
    ChangeWatch* m_chanlWatch = nullptr;
    ChangeWatch* m_namesWatch = nullptr;

    std::unique_ptr<SharedMenus> m_menus;
    std::unique_ptr<SharedMenuView> m_menuView;

    int m_gridBoxHeight = 0;  // in twips, as the last rewrite of the grid made it
    bool m_layoutBusy = false;
};

}  // namespace quorvel
