// The lower half of the channel list window: the lobby list of everybody
// signed on, in three columns, and the User menu over it.

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

#include "core/ui/codec.h"
#include "frame/ui/chat_mdi_form.h"
#include "lobby/lobby_input.h"
#include "lobby/ui/chan_form.h"
#include "store/change_watch.h"

namespace quorvel {

void ChanForm::BuildLobbyList() {
    m_lstNames = new QListWidget(m_content);
    m_lstNames->setObjectName("LstNames");
    m_lstNames->setAccessibleName("Signed on");
    m_lstNames->setAccessibleDescription("Everybody signed on, bots included");
    // Typing always belongs to the input line below.
    m_lstNames->setFocusPolicy(Qt::NoFocus);
    m_lstNames->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstNames->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Names run down the first column, then the next: three columns side by
    // side, scrolling sideways when they hold more than the list shows.
    m_lstNames->setViewMode(QListView::ListMode);
    m_lstNames->setFlow(QListView::TopToBottom);
    m_lstNames->setWrapping(true);
    m_lstNames->setResizeMode(QListView::Adjust);
    m_lstNames->setUniformItemSizes(true);
    m_lstNames->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lstNames->viewport()->installEventFilter(this);
    FitLobbyColumns();
}

void ChanForm::FitLobbyColumns() {
    const int width = std::max(1, m_lstNames->viewport()->width() / 3);
    const int height = m_lstNames->fontMetrics().height() + 2;
    if (m_lstNames->gridSize() != QSize(width, height)) m_lstNames->setGridSize({width, height});
}

void ChanForm::RefreshLobby(bool everyName) {
    ChangeWatch::Run run(*m_namesWatch);
    if (!run.entered()) return;
    ScanPass pass;
    pass.everyName = everyName;
    LobbyList::Refresh refresh = m_lobby.RefreshLobby(
        m_main.State().dataDir, m_main.State().rights.SeesHidden(), SelectedLobbyItem(), pass);
    if (!refresh.redraw) return;
    m_lstNames->clear();
    for (const std::string& text : m_lobby.Items())
        m_lstNames->addItem(FromBytes(text, m_main.State().encoding));
    if (refresh.selectItem >= 0) m_lstNames->setCurrentRow(refresh.selectItem);
}

int ChanForm::SelectedLobbyItem() const {
    const QList<QListWidgetItem*> selected = m_lstNames->selectedItems();
    return selected.isEmpty() ? -1 : m_lstNames->row(selected.first());
}

void ChanForm::ShowUserMenu() {
    // The menu bar's User menu holds the active child's items; over the
    // lobby list that is this window, whatever its state.
    m_main.Menus().user->popup(QCursor::pos());
}

bool ChanForm::RunLobbyLine(const std::string& line) {
    return quorvel::RunLobbyLine(line, m_lobby.Lobby(), m_main.State().rights, m_main.Port(),
                                 m_host, m_main.State().encoding);
}

bool ChanForm::HandleLobbyListEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_txtSend->setFocus(Qt::MouseFocusReason);
            return false;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) ShowUserMenu();
            return false;
        case QEvent::MouseButtonDblClick:
            m_txtSend->setFocus(Qt::MouseFocusReason);
            ShowUserMenu();
            return false;
        case QEvent::Resize:
            FitLobbyColumns();
            return false;
        default:
            return false;
    }
}

}  // namespace quorvel
