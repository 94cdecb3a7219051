/*
 * Carries out the program's requests to the person and the system with Qt dialogs, the clipboard
 * and the clocks. Texts arrive as bytes, are decoded for display in the chat root's encoding, and
 * answers are encoded on the way back. Dialogs run modally, so each call returns only after its
 * dialog closes, while events are still handled meanwhile.
 */
#include "core/ui/qt_user_port.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QRegularExpression>
#include <chrono>
#include <ctime>
#include <thread>

#include "core/text/unsendable_text.h"
#include "core/ui/codec.h"
#include "core/ui/get_info_form.h"
#include "core/ui/kick_notice_form.h"

namespace quorvel {

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

std::optional<std::string> QtUserPort::AskText(const std::string& prompt, const std::string& title,
                                               const std::string& defaultText,
                                               std::optional<char> passwordChar) {
    return AskUntilSendable(prompt, title, defaultText, passwordChar, QuestionKind::Text);
}

std::optional<std::string> QtUserPort::AskAnswer(const std::string& prompt,
                                                 const std::string& title,
                                                 const std::string& defaultText,
                                                 QuestionKind kind) {
    return AskUntilSendable(prompt, title, defaultText, std::nullopt, kind);
}

// Ends only with a cancel or with text that can be encoded. An empty answer is valid and comes
// back as an empty string, distinct from the missing value of a cancel. In UTF-8 the first answer
// given is accepted, since nothing counts as unsendable.
std::optional<std::string> QtUserPort::AskUntilSendable(const std::string& prompt,
                                                        const std::string& title,
                                                        const std::string& defaultText,
                                                        std::optional<char> passwordChar,
                                                        QuestionKind kind) {
    std::optional<QChar> mask;
    // A single byte always gives one character in Windows-1252, so at(0) is valid; a lone high
    // byte would not be valid UTF-8.
    if (passwordChar) mask = FromBytes(std::string(1, *passwordChar)).at(0);
    QString offered = FromBytes(defaultText, m_encoding);
    for (;;) {
        auto answer = GetInfoForm::Ask(FromBytes(prompt, m_encoding), FromBytes(title, m_encoding),
                                       offered, mask, DialogParent(), kind);
        if (!answer) return std::nullopt;
        // Refused where it is typed, and offered again to be mended.
        const std::vector<char32_t> unsendable = UnsendableCharacters(*answer, m_encoding);
        if (unsendable.empty()) return ToBytes(*answer, m_encoding);
        TellUnsendable(unsendable);
        // The next round opens a new dialog, so the refused text has to be carried over here.
        offered = *answer;
    }
}

// Expects each character once, as UnsendableCharacters delivers them. The replacement still
// contains the code, so a repeated character would be expanded a second time inside its own
// brackets.
void QtUserPort::TellUnsendable(const std::vector<char32_t>& characters) {
    std::vector<std::string> codes;
    codes.reserve(characters.size());
    for (char32_t character : characters) codes.push_back(CharacterCode(character));
    // The screen can show what the chat cannot carry: each one as it looks,
    // then its code.
    QString text = FromBytes(UnsendableMessage(codes));
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const QString code = QString::fromStdString(codes[i]);
        const QString shown = QString::fromUcs4(&characters[i], 1) + " (" + code + ")";
        // The lookahead keeps a short code from matching the start of a longer one: a code ending
        // in 1F60 is not found inside one ending in 1F600.
        text.replace(QRegularExpression(QRegularExpression::escape(code) + "(?![0-9A-F])"), shown);
    }
    QMessageBox box(QMessageBox::Warning, FromBytes(kUnsendableTitle), text, QMessageBox::Ok,
                    DialogParent());
    box.exec();
}

MessageAnswer QtUserPort::ShowMessage(const std::string& text, const std::string& title,
                                      MessageIcon icon, MessageButtons buttons) {
    QMessageBox::StandardButtons choice =
        buttons == MessageButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
    QMessageBox box(BoxIcon(icon), FromBytes(title, m_encoding), FromBytes(text, m_encoding),
                    choice, DialogParent());
    int pressed = box.exec();
    // A box with only OK has one possible answer, however it was closed.
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    // Anything but Yes counts as No, so closing the box never agrees to the question.
    return pressed == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

void QtUserPort::Beep() { QApplication::beep(); }

void QtUserPort::ShowKickNotice(const std::string& kickText) {
    // Every kick gets a notice of its own and waits for it, also while an
    // earlier notice still counts down: the kicked copy acts on a kick only
    // after the person has seen that kick's text.
    KickNoticeForm notice(DialogParent());
    // Has to come before exec, because this first text is the one the countdown repeats.
    notice.SetText(FromBytes(kickText, m_encoding));
    notice.exec();
}

void QtUserPort::SetClipboardText(const std::string& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(FromBytes(text, m_encoding));
}

// Wall clock time, which can jump when the system clock is set; SteadyNow is the one for measuring
// intervals.
std::tm QtUserPort::LocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the caller's own struct, where localtime would use a buffer shared by the whole
    // process.
    localtime_r(&now, &local);
    return local;
}

std::chrono::steady_clock::time_point QtUserPort::SteadyNow() {
    return std::chrono::steady_clock::now();
}

// Handles waiting events for up to about the given time, then sleeps the full time on top. A pause
// of 100 ms therefore takes roughly 100 to 200 ms, or longer if one handler is slow. Handlers run
// inside this call, so a caller cannot assume that the program's state is unchanged afterwards.
void QtUserPort::Pause(std::chrono::milliseconds pause) {
    // The windows stay drawn and other timers run while another copy
    // finishes with the file.
    QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(pause.count()));
    std::this_thread::sleep_for(pause);
}

// Looked up anew for each dialog, so one opened over another gets that one as its parent. It is
// null while no window of the program is active, and the dialog then has no parent.
QWidget* QtUserPort::DialogParent() const { return QApplication::activeWindow(); }

}  // namespace quorvel
