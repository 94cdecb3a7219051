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
#include <optional>

#include "core/channels/channel_store.h"
#include "core/ui/codec.h"
#include "core/ui/copy_font_attributes.h"
#include "core/ui/program_icon.h"
#include "core/ui/twip_scale.h"
#include "frame/shared_menus.h"
#include "frame/ui/chat_mdi_form.h"
#include "frame/ui/shared_menu_view.h"
#include "frame/ui/window_layout_view.h"
#include "frame/window_layout.h"
#include "lobby/lobby_input.h"
#include "lobby/ui/key_cell_delegate.h"
#include "store/change_watch.h"
#include "store/store.h"

namespace quorvel {

namespace {

constexpr int kNameColumn = 0;
constexpr int kKeyColumn = 1;
constexpr int kTopicColumn = 2;

// The window as it was drawn, before the first layout fits it to its grid.
constexpr int kDesignWidth = 5910;
constexpr int kDesignHeight = 3255;
constexpr int kNameColumnWidth = 1500;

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
    // Not a child of the main window yet, so measured on the screen of the
    // window it is about to join.
    resize(TwipScale::Of(m_main).Pixels(QSize(kDesignWidth, kDesignHeight)));
    // Restored from an icon, it is laid out again: the grid may have grown.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this] { LayoutListWindow(); });

    m_tmrChanl = new QTimer(this);
    m_tmrChanl->setObjectName("TmrChanl");
    m_tmrChanl->setInterval(kChannelListIntervalMs);
    connect(m_tmrChanl, &QTimer::timeout, this, &ChanForm::RefreshChannelList);
    m_tmrChanl->start();

    m_tmrNames = new QTimer(this);
    m_tmrNames->setObjectName("TmrNames");
    m_tmrNames->setInterval(kLobbyIntervalMs);
    connect(m_tmrNames, &QTimer::timeout, this, [this] { RefreshLobby(); });
    m_tmrNames->start();

    // A channel made or removed, a user signing on or off or changing his
    // nickname. A watch that cannot be set leaves its timer to do the work.
    const std::string dataDir = NativePath(m_main.State().dataDir);
    m_chanlWatch = new ChangeWatch([this] { RefreshChannelList(); }, this);
    (void)m_chanlWatch->Watch(dataDir, WatchKind::Names);
    // The kernel tells that a mailbox changed, not which: a notified pass
    // looks at every one, so a rename on this machine shows at once.
    m_namesWatch = new ChangeWatch([this] { RefreshLobby(true); }, this);
    (void)m_namesWatch->Watch(dataDir, WatchKind::NamesAndContents);

    // The first look at the share waits for the first turn of the event
    // loop: the main window is mapped by then, and the look still comes
    // before the list's first paint, which waits for the window system to
    // expose the window, so the list is never drawn empty.
    auto* firstLook = new QTimer(this);
    firstLook->setObjectName("TmrFirstLook");
    firstLook->setSingleShot(true);
    connect(firstLook, &QTimer::timeout, this, [this] {
        RefreshChannelList();
        RefreshLobby();
    });
    firstLook->start(0);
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
    BuildChannelGrid(*gridLayout);
    BuildLobbyList();
    BuildInputLine();
    // Watched only once every control it lays out is there.
    m_content->installEventFilter(this);
}

void ChanForm::BuildChannelGrid(QVBoxLayout& gridLayout) {
    m_grdChanls = new QTableWidget(0, 3, m_picGrid);
    m_grdChanls->setObjectName("GrdChanls");
    m_grdChanls->setAccessibleName("Channels");
    m_grdChanls->setAccessibleDescription(
        "Double-click a channel to join it, or Ask to name one; Up and Down in the input line "
        "choose");
    gridLayout.addWidget(m_grdChanls);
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
    BuildGridHeaders();

    m_grdChanls->viewport()->installEventFilter(this);
    connect(m_grdChanls, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { JoinSelectedChannel(); });
}

void ChanForm::BuildGridHeaders() {
    // The layout sets every column's width; the person may drag the name
    // column's edge, and the topic column follows at the next layout.
    const TwipScale scale = TwipScale::Of(m_main);
    QHeaderView* header = m_grdChanls->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(0);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(kNameColumn, QHeaderView::Interactive);
    header->setSectionResizeMode(kKeyColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(kTopicColumn, QHeaderView::Fixed);
    m_grdChanls->setColumnWidth(kNameColumn, scale.Pixels(kNameColumnWidth));
    m_grdChanls->setColumnWidth(kKeyColumn, scale.Pixels(kKeyColumnWidth));
    header->viewport()->installEventFilter(this);

    QHeaderView* rows = m_grdChanls->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    FitRowHeights();
}

void ChanForm::BuildInputLine() {
    m_txtSend = new QLineEdit(m_content);
    m_txtSend->setObjectName("TxtSend");
    m_txtSend->setAccessibleName("Command");
    m_txtSend->setAccessibleDescription(
        "Enter on an empty line joins the chosen channel; /JOIN, /NICK and /WHOIS are taken here");
    m_txtSend->installEventFilter(this);
    setFocusProxy(m_txtSend);
}

ChanForm::~ChanForm() = default;

void ChanForm::BuildMenus() {
    m_menus = std::make_unique<SharedMenus>(m_main.State(), m_host, m_main, nullptr);
    m_menus->AttachComforts(m_main.Comforts());
    m_menuView = std::make_unique<SharedMenuView>(
        *m_menus, *this,
        [this](MenuCommand command, int windowNumber) { MenuClicked(command, windowNumber); });
    m_menus->AttachBots(m_main.Port(), [this]() -> std::optional<std::string> {
        const LobbyEntry* entry = m_lobby.EntryOfItem(SelectedLobbyItem());
        if (entry == nullptr) return std::nullopt;
        return entry->MailboxName;
    });
}

void ChanForm::MenuClicked(MenuCommand command, int windowNumber) {
    // A prompt a click opens runs a nested event loop, in which the program
    // may be ended and this window deleted.
    QPointer<ChanForm> stillThere(this);
    // This window has no channel that a click could close.
    const MenuClick outcome = m_menus->Click(command, windowNumber);
    if (outcome == MenuClick::WhoisLobbySelection) {
        WhoisSelected(m_lobby, SelectedLobbyItem(), m_main.State().rights, m_main.Port());
    } else {
        static_cast<void>(ShowWindowOfClick(outcome, *this, m_main.State()));
    }
    if (!stillThere.isNull()) m_menuView->Redraw();
}

void ChanForm::FillMenus(const MenuSet& menus) { m_menuView->Fill(menus); }

void ChanForm::RefreshChannelList() {
    ChangeWatch::Run run(*m_chanlWatch);
    if (!run.entered()) return;
    ChannelList::Refresh refresh =
        m_list.RefreshChannelList(m_main.State().dataDir, m_list.RowToKeep(SelectedRow()));
    if (!refresh.redraw) return;
    FillGrid();
    FitGridBox();
    SelectRow(refresh.selectRow);
}

void ChanForm::ApplyFonts(const FontAttributes& grid, const FontAttributes& input,
                          const FontAttributes& names) {
    CopyFontAttributes(grid, *m_grdChanls, m_main.State().encoding);
    CopyFontAttributes(input, *m_txtSend, m_main.State().encoding);
    CopyFontAttributes(names, *m_lstNames, m_main.State().encoding);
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
    // The grid box is made as high as every row needs; the layout gives the
    // lobby list what is left, and grows the window once nothing is.
    m_gridBoxHeight = TwipScale::Of(*this).Twips(GridBoxHeight());
    LayoutListWindow();
}

void ChanForm::FillGrid() {
    const int count = m_list.ChannelCount();
    m_grdChanls->setRowCount(count);
    const QPixmap key = KeyCellDelegate::KeyPicture();
    for (int row = 1; row <= count; ++row) {
        const ChannelEntry& entry = m_list.Entry(row);
        auto* name = new QTableWidgetItem(FromBytes(entry.LongName, m_main.State().encoding));
        auto* lock = new QTableWidgetItem();
        if (entry.PrivateFlag != 0) {
            lock->setData(Qt::DecorationRole, key);
            // The key is a picture; a screen reader says what it means.
            lock->setData(Qt::AccessibleTextRole, QStringLiteral("Private"));
        }
        auto* topic = new QTableWidgetItem(FromBytes(entry.Topic, m_main.State().encoding));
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
    row = RowInGrid(row, m_grdChanls->rowCount());
    m_grdChanls->setCurrentCell(row - 1, kNameColumn,
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ChanForm::JoinSelectedChannel() {
    std::optional<ChannelList::Join> join = m_list.JoinFrom(SelectedRow());
    if (!join) return;
    std::string longName;
    // The prompts of a join run a nested event loop in which the program may
    // be ended and this window deleted.
    QPointer<ChanForm> stillThere(this);
    const ChannelJoin joined =
        JoinChannel(m_main.State().dataDir, join->dirName, longName, m_main.Port(), m_main);
    if (stillThere.isNull()) return;
    // The Ask row keeps the directory it led to only when a window opened
    // on it, so the next rescan selects the channel created just now.
    if (WindowOpened(joined)) m_list.Joined(*join);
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
            // A name the files cannot carry would become "?" on every screen;
            // the line stays to be mended.
            const std::vector<char32_t> unsendable =
                UnsendableCharacters(m_txtSend->text(), m_main.State().encoding);
            if (!unsendable.empty()) {
                m_main.Port().TellUnsendable(unsendable);
                return true;
            }
            const std::string line = ToBytes(m_txtSend->text(), m_main.State().encoding);
            if (ActionOfEnter(line) == LobbyEnter::JoinSelectedChannel) {
                JoinSelectedChannel();
                return true;
            }
            // A command's prompts and message boxes run a nested event loop
            // in which the program may be ended and this window deleted.
            QPointer<ChanForm> stillThere(this);
            const bool done = RunLobbyLine(line);
            if (!stillThere.isNull() && done) m_txtSend->clear();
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
    // Resizing the frame comes back here through the resize event. A window
    // not shown yet has no client size; it is laid out when it shows. While
    // it turns into an icon its client area is hidden and shrunk before the
    // window says it is minimized: that size is not one to lay out for.
    if (m_layoutBusy || !isVisible() || m_content->isHidden()) return;
    const TwipScale scale = TwipScale::Of(*this);
    const WindowShow show = ShowOf(*this);
    const ListWindowInput input{
        .client = {scale.Twips(m_content->width()), scale.Twips(m_content->height())},
        .show = show,
        .gridBoxHeight = m_gridBoxHeight,
        .lobbyListHeight = scale.Twips(m_lstNames->height()),
        .nameColumnWidth = scale.Twips(m_grdChanls->columnWidth(kNameColumn)),
    };
    const std::optional<ListWindowLayout> layout = quorvel::LayoutListWindow(input);
    if (!layout.has_value()) return;

    m_layoutBusy = true;
    if (show == WindowShow::Normal) {
        ResizeClient(*this, *m_content,
                     scale.Pixels(QSize(layout->client.width, layout->client.height)));
    }
    m_picGrid->setGeometry(ToPixels(scale, layout->gridBox));
    m_lstNames->setGeometry(ToPixels(scale, layout->lobbyList));
    m_txtSend->setGeometry(ToPixels(scale, layout->inputLine));
    m_grdChanls->setColumnWidth(kNameColumn, scale.Pixels(layout->nameColumnWidth));
    m_grdChanls->setColumnWidth(kKeyColumn, scale.Pixels(layout->keyColumnWidth));
    m_grdChanls->setColumnWidth(kTopicColumn, scale.Pixels(layout->topicColumnWidth));
    m_layoutBusy = false;
}

void ChanForm::closeEvent(QCloseEvent* event) {
    // Its own close box and control menu cannot close it: the window lives
    // from sign-on to sign-off, and the person signs off by closing the main
    // window, whose unload alone closes it.
    if (!m_main.IsUnloading()) {
        event->ignore();
        return;
    }
    m_tmrChanl->stop();
    m_chanlWatch->Stop();
    m_namesWatch->Stop();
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
    // A name column dragged wider or narrower hands the rest to the topic.
    if (m_grdChanls != nullptr &&
        (watched == m_grdChanls->viewport() ||
         watched == m_grdChanls->horizontalHeader()->viewport()) &&
        event->type() == QEvent::MouseButtonRelease) {
        LayoutListWindow();
        return false;
    }
    if (m_lstNames != nullptr && watched == m_lstNames->viewport()) {
        return HandleLobbyListEvent(event);
    }
    if (watched == m_content &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        LayoutListWindow();
        return false;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

}  // namespace quorvel
