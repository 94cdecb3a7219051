#include "lobby/ui/chan_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "channel/ui/shared_menu_view.h"
#include "core/channel_store.h"
#include "core/ui/chat_mdi_form.h"
#include "core/ui/codec.h"
#include "core/ui/copy_font_attributes.h"
#include "core/ui/program_icon.h"
#include "core/ui/twips.h"
#include "lobby/lobby_input.h"
#include "lobby/shared_menus.h"
#include "lobby/ui/key_cell_delegate.h"

namespace quorvel {

namespace {

constexpr int kNameColumn = 0;
constexpr int kKeyColumn = 1;
constexpr int kTopicColumn = 2;

// The window as it was drawn, before the first layout fits it to its grid.
constexpr int kDesignWidth = 5910;
constexpr int kDesignHeight = 3255;
constexpr int kMinimumWidth = 1680;
constexpr int kNameColumnWidth = 1500;
constexpr int kKeyColumnWidth = 180;
constexpr int kInputHeight = 375;
constexpr int kGridBoxTop = 15;
constexpr int kControlGap = 30;

}  // namespace

ChanForm::ChanForm(ChatMDIForm& main, ChannelHost& host, QWidget* parent)
    : QMdiSubWindow(parent), m_main(main), m_host(host) {
    setObjectName("ChanForm");
    setWindowTitle("Channel List");
    // Closed only at sign-off, and then for good.
    setAttribute(Qt::WA_DeleteOnClose);

    setWindowIcon(ProgramIcon());

    BuildWidgets();
    ApplyFonts(m_main.PanelFont(FontPanel::Chan), m_main.PanelFont(FontPanel::Text),
               m_main.PanelFont(FontPanel::Name));
    BuildMenus();
    resize(Pixels(kDesignWidth), Pixels(kDesignHeight));
    setMinimumWidth(Pixels(kMinimumWidth));

    m_tmrChanl = new QTimer(this);
    m_tmrChanl->setObjectName("TmrChanl");
    m_tmrChanl->setInterval(kChannelListIntervalMs);
    connect(m_tmrChanl, &QTimer::timeout, this, &ChanForm::RefreshChannelList);
    m_tmrChanl->start();

    m_tmrNames = new QTimer(this);
    m_tmrNames->setObjectName("TmrNames");
    m_tmrNames->setInterval(kLobbyIntervalMs);
    connect(m_tmrNames, &QTimer::timeout, this, &ChanForm::RefreshLobby);
    m_tmrNames->start();

    RefreshChannelList();
    RefreshLobby();
    m_txtSend->setFocus(Qt::OtherFocusReason);
}

void ChanForm::BuildWidgets() {
    m_content = new QWidget(this);
    m_content->setObjectName("ChanFormClient");
    setWidget(m_content);

    m_picGrid = new QFrame(m_content);
    m_picGrid->setObjectName("PicGrid");
    m_picGrid->setFrameShape(QFrame::NoFrame);
    auto* gridLayout = new QVBoxLayout(m_picGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    m_grdChanls = new QTableWidget(0, 3, m_picGrid);
    m_grdChanls->setObjectName("GrdChanls");
    gridLayout->addWidget(m_grdChanls);
    m_grdChanls->setHorizontalHeaderLabels({"Channel Name", "", "Topic"});
    m_grdChanls->verticalHeader()->hide();
    m_grdChanls->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grdChanls->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grdChanls->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdChanls->setTabKeyNavigation(false);
    m_grdChanls->setWordWrap(false);
    // Typing and the arrow keys always belong to the input line below.
    m_grdChanls->setFocusPolicy(Qt::NoFocus);
    m_grdChanls->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grdChanls->setItemDelegateForColumn(kKeyColumn, new KeyCellDelegate(m_grdChanls));
    m_grdChanls->setIconSize(KeyCellDelegate::KeyPicture().size());

    QHeaderView* header = m_grdChanls->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(Pixels(kKeyColumnWidth));
    header->setSectionResizeMode(kNameColumn, QHeaderView::Interactive);
    header->setSectionResizeMode(kKeyColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(kTopicColumn, QHeaderView::Stretch);
    m_grdChanls->setColumnWidth(kNameColumn, Pixels(kNameColumnWidth));
    m_grdChanls->setColumnWidth(kKeyColumn, Pixels(kKeyColumnWidth));

    QHeaderView* rows = m_grdChanls->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    FitRowHeights();

    m_grdChanls->viewport()->installEventFilter(this);
    connect(m_grdChanls, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { JoinSelectedChannel(); });

    BuildLobbyList();

    m_txtSend = new QLineEdit(m_content);
    m_txtSend->setObjectName("TxtSend");
    m_txtSend->installEventFilter(this);
    setFocusProxy(m_txtSend);
    // Watched only once every control it lays out is there.
    m_content->installEventFilter(this);
}

ChanForm::~ChanForm() = default;

void ChanForm::BuildMenus() {
    m_menus = std::make_unique<SharedMenus>(m_main.State(), m_host, m_main, nullptr);
    m_menuView = std::make_unique<SharedMenuView>(
        *m_menus, *this, [this](const std::string& menu, int index) { MenuClicked(menu, index); });
}

void ChanForm::MenuClicked(const std::string& menu, int index) {
    // A prompt a click opens runs a nested event loop, in which the program
    // may be ended and this window deleted.
    QPointer<ChanForm> stillThere(this);
    const MenuItemState* item = m_menus->Item(menu, index);
    if (menu == "mnuUser" && index == 0 && item != nullptr && item->enabled) {
        // Whois looks at the lobby list, which only this window has.
        WhoisSelected(m_lobby, SelectedLobbyItem(), m_main.State().rights, m_main.Port());
    } else {
        // This window has no channel that a click could close.
        const MenuClick outcome = m_menus->Click(menu, index);
        static_cast<void>(ShowWindowOfClick(outcome, *this, m_main.State()));
    }
    if (!stillThere.isNull()) m_menuView->Redraw();
}

void ChanForm::FillMenus(const MenuSet& menus) { m_menuView->Fill(menus); }

void ChanForm::RefreshChannelList() {
    // The grid is only rewritten when the change sum moves, so in rare cases
    // it shows more rows than the table now holds.
    int selected = std::max(1, std::min(SelectedRow(), m_list.ChannelCount()));
    ChannelList::Refresh refresh = m_list.RefreshChannelList(m_main.State().dataDir, selected);
    if (!refresh.redraw) return;
    FillGrid();
    FitGridBox();
    SelectRow(refresh.selectRow);
}

void ChanForm::ApplyFonts(const FontAttributes& grid, const FontAttributes& input,
                          const FontAttributes& names) {
    CopyFontAttributes(grid, *m_grdChanls);
    CopyFontAttributes(input, *m_txtSend);
    CopyFontAttributes(names, *m_lstNames);
    FitRowHeights();
    FitLobbyColumns();
    FitGridBox();
}

void ChanForm::FitRowHeights() {
    // Rows follow the font, but never so low that the key is cut.
    const int rowHeight = std::max(m_grdChanls->fontMetrics().height() + 4,
                                   KeyCellDelegate::KeyPicture().height() + 2);
    m_grdChanls->verticalHeader()->setDefaultSectionSize(rowHeight);
    for (int row = 0; row < m_grdChanls->rowCount(); ++row)
        m_grdChanls->setRowHeight(row, rowHeight);
}

void ChanForm::FitGridBox() {
    // Every row shows: in its normal state the window grows or shrinks with
    // the grid, and the lobby list below keeps its height.
    int gridBoxHeight = GridBoxHeight();
    bool windowNormal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
    if (m_gridBoxHeight > 0 && windowNormal && gridBoxHeight != m_gridBoxHeight) {
        resize(width(), height() + gridBoxHeight - m_gridBoxHeight);
    }
    m_gridBoxHeight = gridBoxHeight;
    LayoutListWindow();
}

void ChanForm::FillGrid() {
    const int count = m_list.ChannelCount();
    m_grdChanls->setRowCount(count);
    const QPixmap key = KeyCellDelegate::KeyPicture();
    for (int row = 1; row <= count; ++row) {
        const ChannelEntry& entry = m_list.Entry(row);
        auto* name = new QTableWidgetItem(FromBytes(entry.LongName));
        auto* lock = new QTableWidgetItem();
        if (entry.PrivateFlag != 0) lock->setData(Qt::DecorationRole, key);
        auto* topic = new QTableWidgetItem(FromBytes(entry.Topic));
        m_grdChanls->setItem(row - 1, kNameColumn, name);
        m_grdChanls->setItem(row - 1, kKeyColumn, lock);
        m_grdChanls->setItem(row - 1, kTopicColumn, topic);
    }
}

int ChanForm::SelectedRow() const {
    int row = m_grdChanls->currentRow();
    return row < 0 ? 1 : row + 1;
}

void ChanForm::SelectRow(int row) {
    row = std::clamp(row, 1, std::max(1, m_grdChanls->rowCount()));
    m_grdChanls->setCurrentCell(row - 1, kNameColumn,
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ChanForm::JoinSelectedChannel() {
    const int row = SelectedRow();
    if (row > m_list.ChannelCount()) return;
    std::string dirName = m_list.Entry(row).DirName;
    const bool askRow = dirName.empty();
    std::string longName;
    // The prompts of a join run a nested event loop in which the program may
    // be ended and this window deleted.
    QPointer<ChanForm> stillThere(this);
    JoinChannel(m_main.State().dataDir, dirName, longName, m_main.Port(), m_main);
    if (stillThere.isNull()) return;
    // The Ask row keeps the directory it led to, so the next rescan selects
    // the new channel's row when that channel was created just now.
    if (askRow && !dirName.empty()) m_list.SetDirName(row, dirName);
}

bool ChanForm::HandleLobbyKey(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The key moves the grid's selection and never reaches the line.
            const LobbyArrow arrow = event->key() == Qt::Key_Up ? LobbyArrow::Up : LobbyArrow::Down;
            const int row = RowAfterArrow(arrow, SelectedRow(), m_grdChanls->rowCount());
            if (row != SelectedRow()) SelectRow(row);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const std::string line = ToBytes(m_txtSend->text());
            if (ActionOfEnter(line) == LobbyEnter::JoinSelectedChannel) {
                JoinSelectedChannel();
                return true;
            }
            // A command's prompts and message boxes run a nested event loop
            // in which the program may be ended and this window deleted.
            QPointer<ChanForm> stillThere(this);
            RunLobbyLine(line);
            if (!stillThere.isNull()) m_txtSend->clear();
            return true;
        }
        default:
            return false;
    }
}

int ChanForm::GridBoxHeight() const {
    int height = m_grdChanls->horizontalHeader()->sizeHint().height();
    for (int row = 0; row < m_grdChanls->rowCount(); ++row) height += m_grdChanls->rowHeight(row);
    return height + 2 * m_grdChanls->frameWidth();
}

void ChanForm::LayoutListWindow() {
    if (m_layoutBusy || isMinimized()) return;
    m_layoutBusy = true;
    const int width = m_content->width();
    const int height = m_content->height();
    const int gap = Pixels(kControlGap);
    const int inputHeight = Pixels(kInputHeight);
    const int gridTop = Pixels(kGridBoxTop);

    // The input line keeps its place at the bottom; the grid gives way (and
    // scrolls) only when the window is too low to hold it.
    int gridHeight =
        std::min(m_gridBoxHeight, std::max(0, height - gridTop - inputHeight - 2 * gap));
    m_picGrid->setGeometry(0, gridTop, width, gridHeight);
    int listTop = gridTop + gridHeight + gap;
    int listHeight = std::max(0, height - inputHeight - gap - listTop);
    m_lstNames->setGeometry(0, listTop, width, listHeight);
    m_txtSend->setGeometry(0, listTop + listHeight + gap, width, inputHeight);
    m_layoutBusy = false;
}

void ChanForm::closeEvent(QCloseEvent* event) {
    // Its own close box and control menu cannot close it; only the main
    // window's unload can.
    if (!ChannelListAllowsClose(m_main.IsUnloading())) {
        event->ignore();
        return;
    }
    m_tmrChanl->stop();
    QMdiSubWindow::closeEvent(event);
}

bool ChanForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_txtSend && event->type() == QEvent::KeyPress) {
        return HandleLobbyKey(static_cast<QKeyEvent*>(event));
    }
    if (m_grdChanls != nullptr && watched == m_grdChanls->viewport() &&
        event->type() == QEvent::MouseButtonPress) {
        m_txtSend->setFocus(Qt::MouseFocusReason);
        return false;
    }
    if (m_lstNames != nullptr && watched == m_lstNames->viewport()) {
        return HandleLobbyListEvent(event);
    }
    if (watched == m_content && event->type() == QEvent::Resize) {
        LayoutListWindow();
        return false;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

}  // namespace quorvel
