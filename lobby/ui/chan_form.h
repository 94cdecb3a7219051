#pragma once

// The channel list window: every channel of the data directory in a grid
// headed by the "Ask" row, rescanned twice a second, with the lobby input line
// below it. It lives from the end of sign-on to sign-off and refuses to be
// closed by itself.

#include <QMdiSubWindow>
#include <string>

#include "core/ui/mdi_child.h"
#include "lobby/channel_list.h"

class QAction;
class QFrame;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QTimer;

namespace quorvel {

class ChatMDIForm;

class ChanForm : public QMdiSubWindow, public MdiChild {
    Q_OBJECT

  public:
    explicit ChanForm(ChatMDIForm& main, QWidget* parent = nullptr);

    // One tick of TmrChanl: rescan, and rewrite the grid only when what was
    // read changed.
    void RefreshChannelList();

    // Opens the channel of the selected row; on the Ask row, asks for a name.
    void JoinSelectedChannel();

    // The grid's selected row, counted from 1 as the channel table is; the
    // Ask row when nothing is selected.
    int SelectedRow() const;

    void FillMenus(const MenuSet& menus) override;
    bool QueryUnload(bool systemEnding) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // A non-empty lobby line on Enter. Lines typed here are commands for this
    // copy alone; nothing is sent to anybody, and a line that is no command
    // is simply dropped.
    virtual void RunLobbyLine(const std::string& line);

  private:
    void BuildWidgets();
    void BuildActions();
    void FillGrid();
    void SelectRow(int row);
    bool HandleLobbyKey(QKeyEvent* event);
    int GridBoxHeight() const;
    void LayoutListWindow();

    ChatMDIForm& m_main;
    ChannelList m_list;

    QWidget* m_content = nullptr;
    QFrame* m_picGrid = nullptr;
    QTableWidget* m_grdChanls = nullptr;
    QListWidget* m_lstNames = nullptr;
    QLineEdit* m_txtSend = nullptr;
    QTimer* m_tmrChanl = nullptr;

    QAction* m_listChannels = nullptr;
    QAction* m_fileSeparator = nullptr;
    QAction* m_exit = nullptr;

    int m_gridBoxHeight = 0;  // the grid box height of the last rewrite
    bool m_layoutBusy = false;
};

}  // namespace quorvel
