// The comforts of a channel window on the desktop: the unread mark and the
// desktop notice, the history and the Find window, recall and completion in
// the input line, and web addresses that open in the browser. What each of
// them decides is the engine's; here it is drawn and handed on.

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

#include "channel/ui/chat_form.h"
#include "channel/ui/find_form.h"
#include "channel/ui/recv_text_box.h"
#include "channel/web_address.h"
#include "core/ui/codec.h"
#include "frame/ui/chat_mdi_form.h"

namespace quorvel {

bool ChatForm::HandleComfortKey(QKeyEvent* event) {
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    if (event->key() == Qt::Key_Tab && !shift && !control) {
        const std::optional<InputEdit> edit = m_window->CompleteNickname(
            SendText(), static_cast<std::size_t>(m_txtSend->textCursor().position()));
        // Nothing to complete: Tab moves on as it always did.
        if (!edit) return false;
        m_txtSend->setPlainText(FromBytes(edit->text, Encoding()));
        QTextCursor cursor = m_txtSend->textCursor();
        cursor.setPosition(static_cast<int>(edit->caret));
        m_txtSend->setTextCursor(cursor);
        return true;
    }
    // Modifier keys alone come between two Tabs without ending the round.
    if (event->key() != Qt::Key_Shift && event->key() != Qt::Key_Control &&
        event->key() != Qt::Key_Alt && event->key() != Qt::Key_Meta) {
        m_window->EndCompletion();
    }
    if (control && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        const std::optional<std::string> line = event->key() == Qt::Key_Up
                                                    ? m_window->RecallOlder(SendText())
                                                    : m_window->RecallNewer();
        if (line) SetSendText(*line);
        // Ctrl with the arrows never moves the member selection.
        return true;
    }
    return false;
}

void ChatForm::Attend() {
    if (m_window->left()) return;
    const bool inFront = m_main.IsInFront(this);
    const std::optional<AttentionNotice> notice =
        m_window->TakeAttention(inFront, m_main.Comforts().On(Comfort::Notifications));
    if (inFront) TakeViewed();
    ShowCaption();
    if (notice) m_main.Notify(notice->title, notice->text);
}

void ChatForm::TakeViewed() {
    if (m_window->Viewed()) ShowCaption();
}

void ChatForm::StartHistory() {
    const std::string directory = ChatMDIForm::HistoryDirectory();
    // Without a data directory of the person's own there is no history.
    if (directory.empty()) return;
    m_window->StartHistory(directory, m_main.Comforts().On(Comfort::History),
                           m_main.Comforts().On(Comfort::PrivateHistory));
}

void ChatForm::FollowHistorySetting() {
    m_window->SetHistoryEnabled(m_main.Comforts().On(Comfort::History),
                                m_main.Comforts().On(Comfort::PrivateHistory));
    m_window->SetTimestamps(m_main.Comforts().On(Comfort::Timestamps));
}

void ChatForm::OpenWebAddressAt(const QTextCursor& cursor) {
    const QTextBlock block = cursor.block();
    const std::string line = ByteForEachUnit(block.text());
    const std::optional<WebAddress> address =
        WebAddressAt(line, static_cast<std::size_t>(cursor.positionInBlock()));
    if (!address || !IsOpenableAddress(address->address)) return;
    const QUrl url(QString::fromLatin1(address->address), QUrl::StrictMode);
    // The address has been checked as text; the parsed form must agree.
    if (!url.isValid() || !IsOpenableScheme(url.scheme().toStdString())) return;
    QDesktopServices::openUrl(url);
}

FindForm* ChatForm::ShowFind() {
    if (m_findForm == nullptr) {
        m_findForm = new FindForm(this);
        m_findForm->onSearch = [this](const QString& text) { FindSearch(text); };
        m_findForm->onStep = [this](bool older) { FindStep(older); };
    }
    m_findForm->setWindowTitle("Quorvel - Find in " +
                               FromBytes(m_window->state().LongName, Encoding()));
    m_findForm->show();
    m_findForm->raise();
    m_findForm->activateWindow();
    m_findForm->findText()->setFocus(Qt::OtherFocusReason);
    m_findForm->findText()->selectAll();
    return m_findForm;
}

void ChatForm::FindSearch(const QString& text) {
    static_cast<void>(m_window->Search(ToBytes(text, Encoding())));
    ShowFindHit();
}

void ChatForm::FindStep(bool older) {
    if (FindStepBeeps(m_window->search(), older)) m_main.Port().Beep();
    ShowFindHit();
}

void ChatForm::ShowFindHit() {
    if (m_findForm == nullptr) return;
    const TextSearch& search = m_window->search();
    const SearchHit* hit = search.current();
    if (hit != nullptr && hit->source == SearchSource::MessageArea) {
        const QTextBlock block =
            m_txtRecv->document()->findBlockByNumber(static_cast<int>(hit->line));
        if (block.isValid()) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + static_cast<int>(hit->column));
            cursor.setPosition(block.position() + static_cast<int>(hit->column + hit->length),
                               QTextCursor::KeepAnchor);
            m_txtRecv->setTextCursor(cursor);
            m_txtRecv->ensureCursorVisible();
        }
    }
    m_findForm->ShowResult(
        FromBytes(FindResultText(search, m_findForm->findText()->text().isEmpty()), Encoding()));
}

}  // namespace quorvel
