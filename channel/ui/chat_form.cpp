#include "channel/ui/chat_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTimer>

#include "channel/ui/recv_text_box.h"
#include "core/text/texts.h"
#include "core/text/typed_characters.h"
#include "core/ui/codec.h"
#include "core/ui/copy_font_attributes.h"
#include "core/ui/program_icon.h"
#include "frame/shared_menus.h"
#include "frame/ui/chat_mdi_form.h"
#include "frame/ui/shared_menu_view.h"
#include "store/change_watch.h"
#include "store/store.h"

namespace quorvel {

namespace {

// Line breaks of a text box as the engine splits lines: LF.
QString WithPlainLineBreaks(QString text) {
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

}  // namespace

ChatForm::EngineCall::EngineCall(ChatForm& form) : m_form(form) { m_form.m_heldClose.Enter(); }

ChatForm::EngineCall::~EngineCall() {
    if (m_form.m_heldClose.Leave()) m_form.close();
}

ChatForm::ChatForm(ChatMDIForm& main, ChannelHost& host, const std::string& channelDir,
                   QWidget* parent)
    : QMdiSubWindow(parent),
      m_main(main),
      m_host(host),
      m_window(std::make_unique<ChannelWindow>(main.State(), main.Port(), host, channelDir)) {
    setObjectName("ChatForm");
    setWindowTitle(kChannelFormCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(ProgramIcon());

    BuildWidgets();
    ResizeToDesign();

    m_tmrRecv = new QTimer(this);
    m_tmrRecv->setObjectName("TmrRecv");
    m_tmrRecv->setInterval(kTmrRecvIntervalMs);
    connect(m_tmrRecv, &QTimer::timeout, this, &ChatForm::ReceiveTick);
    // The rest of a burst that one tick left waiting is read as soon as the
    // window has answered what queued up meanwhile; one run at a time.
    m_recvMore = new QTimer(this);
    m_recvMore->setSingleShot(true);
    m_recvMore->setInterval(0);
    connect(m_recvMore, &QTimer::timeout, this, &ChatForm::ReceiveTick);
    m_recvLook = new QTimer(this);
    m_recvLook->setObjectName("TmrRecvLook");
    m_recvLook->setSingleShot(true);
    connect(m_recvLook, &QTimer::timeout, this, &ChatForm::LookTick);
    m_tmrNames = new QTimer(this);
    m_tmrNames->setObjectName("TmrNames");
    m_tmrNames->setInterval(kTmrNamesIntervalMs);
    connect(m_tmrNames, &QTimer::timeout, this, &ChatForm::NamesTick);
    m_tmrInfo = new QTimer(this);
    m_tmrInfo->setObjectName("TmrInfo");
    m_tmrInfo->setInterval(kTmrInfoIntervalMs);
    connect(m_tmrInfo, &QTimer::timeout, this, &ChatForm::InfoTick);
    m_recvWatch = new ChangeWatch([this] { ReceiveTick(); }, this);
    m_namesWatch = new ChangeWatch([this] { NamesTick(); }, this);

    // A line shows the moment the engine adds it, so it is on the screen
    // before a message box of the same tick covers the window.
    m_window->messageArea().SetListener([this] { RenderMessages(); });
    // Looking at the window takes its unread mark down.
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates, Qt::WindowStates now) {
                if (now & Qt::WindowActive) TakeViewed();
            });
}

ChatForm::~ChatForm() {
    // The frame announces its last state change while it is taken down,
    // when only the frame is left to lay out.
    disconnect(this, &QMdiSubWindow::windowStateChanged, this, nullptr);
    StopTimers();
    m_window->messageArea().SetListener(nullptr);
}

ChatForm* ChatForm::Open(ChatMDIForm& main, ChannelHost& host, const std::string& channelDir) {
    auto* form = new ChatForm(main, host, channelDir);
    const JoinOutcome outcome = form->Join();
    // The password prompt runs an event loop of its own, in which the
    // program may have been closed; a window joined after that has no
    // program to live in.
    if (outcome != JoinOutcome::Joined || main.IsUnloading() || main.IsSignedOff()) {
        delete form;
        return nullptr;
    }
    main.AddChild(form);
    form->TakeRememberedPlace();
    form->m_txtSend->setFocus(Qt::OtherFocusReason);
    return form;
}

JoinOutcome ChatForm::Join() {
    JoinOutcome outcome;
    {
        EngineCall call(*this);
        outcome = m_window->Join();
    }
    if (outcome != JoinOutcome::Joined) return outcome;
    ApplyFonts(m_main.PanelFont(FontPanel::Mess), m_main.PanelFont(FontPanel::Name),
               m_main.PanelFont(FontPanel::Text));
    StartHistory();
    ShowCaption();
    RebuildNames();
    RenderMessages();
    BuildMenus();
    StartTimers();
    WatchChannelFiles();
    return outcome;
}

void ChatForm::BuildWidgets() {
    auto* content = new QWidget(this);
    content->setObjectName("ChatFormClient");
    setWidget(content);
    m_content = content;

    m_txtRecv = new RecvTextBox(content);
    m_txtRecv->setObjectName("TxtRecv");
    m_txtRecv->setAccessibleName("Messages");
    m_txtRecv->setAccessibleDescription("What has been said in this channel, newest last");
    m_txtRecv->onKeyPress = [this](QKeyEvent* event) { HandleRecvKey(event); };
    m_txtRecv->onLeftRelease = [this] { CopyRecvSelection(); };
    m_txtRecv->onClickAt = [](const QTextCursor& cursor) { OpenWebAddressAt(cursor); };
    m_txtRecv->onPopup = [this] { PopUp(m_main.Menus().channel); };

    m_lstNames = new QListWidget(content);
    m_lstNames->setObjectName("LstNames");
    m_lstNames->setAccessibleName("Members");
    m_lstNames->setAccessibleDescription(
        "Who a line goes to: Everybody, or one member privately; Up and Down in the input line "
        "choose");
    m_lstNames->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list is only ever pointed at: the focus stays in the input line, so
    // the person picks the addressee and keeps typing.
    m_lstNames->setFocusPolicy(Qt::NoFocus);
    connect(m_lstNames, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_showingSelection && row >= 0) m_window->members().SetSelectedIndex(row);
    });
    // A click on empty space (or Ctrl+click on the chosen member) takes the
    // highlight away while the current row stays: the line would still go
    // to the member nobody sees chosen. With nothing highlighted the line
    // is for everybody, and the list says so.
    connect(m_lstNames, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_showingSelection || !m_lstNames->selectedItems().isEmpty()) return;
        if (m_lstNames->count() == 0) return;
        m_window->members().SetSelectedIndex(0);
        ShowSelection();
    });
    // The User menu pops up over the list on the right button's release or
    // a double click; it opens as the bar's does, refreshed for the selection.
    m_lstNames->viewport()->installEventFilter(this);
    connect(m_lstNames, &QListWidget::itemDoubleClicked, this,
            [this] { PopUp(m_main.Menus().user); });

    m_txtSend = new QPlainTextEdit(content);
    m_txtSend->setObjectName("TxtSend");
    m_txtSend->setAccessibleName("Say");
    m_txtSend->setAccessibleDescription(
        "Enter sends the line; a line that starts with / is a command");
    m_txtSend->setTabChangesFocus(true);
    m_txtSend->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_txtSend->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtSend->installEventFilter(this);
    setFocusProxy(m_txtSend);

    BuildSplitter();
}

void ChatForm::ApplyFonts(const FontAttributes& messages, const FontAttributes& names,
                          const FontAttributes& input) {
    CopyFontAttributes(messages, *m_txtRecv, Encoding());
    CopyFontAttributes(names, *m_lstNames, Encoding());
    CopyFontAttributes(input, *m_txtSend, Encoding());
    // The input line keeps its height in any font; the rest is laid out
    // again for the new fonts.
    LayoutChannelWindow();
}

void ChatForm::StartTimers() {
    m_tmrRecv->start();
    m_tmrNames->start();
    m_tmrInfo->start();
}

void ChatForm::StopTimers() {
    m_tmrRecv->stop();
    m_recvMore->stop();
    m_recvLook->stop();
    m_tmrNames->stop();
    m_tmrInfo->stop();
    m_recvWatch->Stop();
    m_namesWatch->Stop();
}

void ChatForm::WatchChannelFiles() {
    // A watch that cannot be set leaves its timer to do the work alone.
    const ChannelState& channel = m_window->state();
    const std::string& dataDir = m_window->signOn().dataDir;
    (void)m_recvWatch->Watch(NativePath(dataDir + channel.MailboxPath), WatchKind::Contents);
    (void)m_namesWatch->Watch(NativePath(dataDir + channel.ChannelDir), WatchKind::Names);
}

void ChatForm::ReceiveTick() {
    // A modal of this tick must not see the tick run again beneath it; what
    // arrived meanwhile is read once the modal's tick has returned.
    ChangeWatch::Run run(*m_recvWatch);
    if (!run.entered()) return;
    EngineCall call(*this);
    FollowHistorySetting();
    const ReceiveOutcome outcome = m_window->ReceiveTick();
    Attend();
    switch (outcome) {
        case ReceiveOutcome::CloseWindow:
            close();
            break;
        case ReceiveOutcome::CloseProgram:
            // A window withheld elsewhere may refuse; the program then stays.
            m_main.UnloadMainWindow(false);
            break;
        case ReceiveOutcome::None:
            if (m_window->recordsWaiting()) m_recvMore->start();
            FollowPace();
            break;
    }
}

void ChatForm::LookTick() {
    if (m_window->LookAtMailbox()) {
        // The tick follows the pace itself, unless it closed the window.
        ReceiveTick();
        return;
    }
    FollowPace();
}

void ChatForm::FollowPace() {
    const std::optional<std::chrono::milliseconds> interval = m_window->LookInterval();
    if (!interval) {
        m_recvLook->stop();
        return;
    }
    if (!m_recvLook->isActive()) m_recvLook->start(*interval);
}

void ChatForm::NamesTick() {
    ChangeWatch::Run run(*m_namesWatch);
    if (!run.entered()) return;
    EngineCall call(*this);
    // The pass may show who came and went.
    FollowHistorySetting();
    if (m_window->NamesTick()) RebuildNames();
}

void ChatForm::InfoTick() {
    EngineCall call(*this);
    // A new topic is shown as a line.
    FollowHistorySetting();
    if (!m_window->InfoTick()) return;
    ShowCaption();
    // "Private..." is ticked while the channel is private.
    m_menus->ChannelInfoChanged();
    m_menuView->Redraw();
}

void ChatForm::RenderMessages() {
    const MessageArea& area = m_window->messageArea();
    if (area.revision() == m_shownRevision) return;
    const MessageAreaChange change = area.ChangesSince(m_shownRevision);
    if (change.replaced) {
        m_txtRecv->ReplaceAll(FromBytes(area.text(), Encoding()));
        m_txtRecv->DimFirstLines(static_cast<int>(area.earlierLines()));
    } else {
        m_txtRecv->AppendAtEnd(FromBytes(change.appended, Encoding()));
    }
    m_shownRevision = area.revision();
}

void ChatForm::RebuildNames() {
    {
        QSignalBlocker blocker(m_lstNames);
        m_lstNames->clear();
        for (const MemberListItem& item : m_window->members().items()) {
            m_lstNames->addItem(FromBytes(item.text, Encoding()));
        }
    }
    ShowSelection();
}

void ChatForm::ShowSelection() {
    m_showingSelection = true;
    const int selected = m_window->members().selectedIndex();
    m_lstNames->setCurrentRow(selected);
    if (QListWidgetItem* item = m_lstNames->item(selected)) m_lstNames->scrollToItem(item);
    m_showingSelection = false;
}

void ChatForm::ShowCaption() {
    setWindowTitle(FromBytes(m_window->shownCaption(), Encoding()));
    m_main.SetUnread(this, m_window->unread());
}

std::string ChatForm::SendText() const {
    // The raw text keeps a typed no-break space, which the plain text would
    // turn into an ordinary one.
    return ToBytes(WithPlainLineBreaks(m_txtSend->document()->toRawText()), Encoding());
}

void ChatForm::SetSendText(const std::string& text) {
    m_txtSend->setPlainText(FromBytes(text, Encoding()));
    m_txtSend->moveCursor(QTextCursor::End);
}

bool ChatForm::HandleSendKey(QKeyEvent* event) {
    if (HandleComfortKey(event)) return true;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // Text the files cannot carry is refused whole and stays in the
            // line to be mended, rather than reaching every screen and the
            // history with "?" in its place.
            const std::vector<char32_t> unsendable = UnsendableCharacters(
                WithPlainLineBreaks(m_txtSend->document()->toRawText()), Encoding());
            if (!unsendable.empty()) {
                m_main.Port().TellUnsendable(unsendable);
                return true;
            }
            std::string left;
            {
                EngineCall call(*this);
                FollowHistorySetting();
                left = m_window->PressEnter(SendText());
            }
            SetSendText(left);
            // An answer may come through another machine's mount.
            FollowPace();
            return true;
        }
        case Qt::Key_Up:
            m_window->members().SelectPrevious();
            ShowSelection();
            return true;
        case Qt::Key_Down:
            m_window->members().SelectNext();
            ShowSelection();
            return true;
        case Qt::Key_Right: {
            const std::string current = SendText();
            const std::string shown = m_window->KeyRight(current);
            if (shown != current) {
                SetSendText(shown);
            } else {
                m_txtSend->moveCursor(QTextCursor::End);
            }
            // The key goes on as usual, which at the end of the text is nothing.
            return false;
        }
        case Qt::Key_Backtab:
        case Qt::Key_Tab:
            // Caught before the focus chain sees it: Shift+Tab asks who the
            // selected member is, plain Tab moves on as usual.
            if (event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier)) {
                return false;
            }
            {
                EngineCall call(*this);
                m_window->ShiftTab();
            }
            return true;
        default:
            return false;
    }
}

void ChatForm::HandleRecvKey(QKeyEvent* event) {
    QString typed;
    for (QChar c : event->text()) {
        if (IsTypedCharacter(c.unicode())) typed += c;
    }
    if (!typed.isEmpty()) m_txtSend->insertPlainText(typed);
    m_txtSend->setFocus(Qt::OtherFocusReason);
}

void ChatForm::CopyRecvSelection() {
    m_txtSend->setFocus(Qt::MouseFocusReason);
    if (m_txtRecv->textCursor().hasSelection()) {
        m_main.Port().SetClipboardText(ToBytes(m_txtRecv->SelectionForClipboard(), Encoding()));
    }
    m_txtRecv->DropSelection();
}

bool ChatForm::QueryUnload(bool systemEnding) {
    // The refusal's message box runs an event loop; a kick that closes this
    // window meanwhile is carried out once the question has returned.
    EngineCall call(*this);
    return m_window->QueryUnload(systemEnding);
}

void ChatForm::closeEvent(QCloseEvent* event) {
    if (!m_window->left()) {
        // Counted apart from EngineCall: a kick's close that arrives during the refusal
        // is swallowed by this one and must not delete the window under it.
        m_heldClose.Enter();
        const bool left = m_window->RequestClose();
        m_heldClose.LeaveWithinClose();
        if (!left) {
            event->ignore();
            return;
        }
        StopTimers();
    }
    if (!m_heldClose.Arrive()) {
        // An engine call further up the stack still uses the window: it has
        // left its channel, and it goes once that call has returned.
        hide();
        event->ignore();
        return;
    }
    RememberPlace();
    QMdiSubWindow::closeEvent(event);
}

bool ChatForm::eventFilter(QObject* watched, QEvent* event) {
    if (HandleLayoutEvent(watched, event)) return true;
    if (watched == m_txtSend && event->type() == QEvent::KeyPress) {
        return HandleSendKey(static_cast<QKeyEvent*>(event));
    }
    if (m_lstNames != nullptr && watched == m_lstNames->viewport() &&
        event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        PopUp(m_main.Menus().user);
        return true;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

}  // namespace quorvel
