/*
 * Drives the Qt side of the user port through real modal windows: message boxes, text prompts and
 * kick notices, plus the clipboard. The port's calls block until their window closes, so a test
 * first queues an action with WhenUp or WhenShown, then makes the call, and the action runs inside
 * the window's own event loop. Results are checked after the call returns. Texts go in as bytes,
 * Windows-1252 unless the port has been told UTF-8, and are compared with what the widgets show as
 * Unicode.
 */
#include "core/ui/qt_user_port.h"
#include "tests/support/qt_app.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/ui/kick_notice_form.h"

namespace quorvel {
namespace {

// Queues act for the modal window that the next blocking call opens, so it must be called before
// that call. It looks once: if the active modal window is missing or of another type, the
// assertion fails and act does not run. Use WhenShown where several windows follow one another.
template <typename Window>
void WhenUp(std::function<void(Window*)> act) {
    test::RunSoon([act = std::move(act)] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        act(window);
    });
}

// One row holds what is passed to the port (icon, buttons), what the Qt box must then show
// (shownIcon, shownButtons), the button to click and the answer expected from it. The pressed
// button must be among shownButtons, since the box has no widget to click for another one.
struct MessageCase {
    const char* name;
    MessageIcon icon;
    MessageButtons buttons;
    QMessageBox::Icon shownIcon;
    QMessageBox::StandardButtons shownButtons;
    QMessageBox::StandardButton pressed;
    MessageAnswer answer;
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class ShowMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ShowMessageTest, ShowsIconButtonsTitleAndTextAndGivesThePressedButton) {
    const MessageCase& c = GetParam();
    QtUserPort port;
    WhenUp<QMessageBox>([&c](QMessageBox* box) {
        EXPECT_EQ(box->icon(), c.shownIcon);
        EXPECT_EQ(box->standardButtons(), c.shownButtons);
        // The caller passes the single byte E9 for é, and 80 for the euro sign below; the box must
        // show the decoded characters.
        EXPECT_EQ(box->windowTitle(), "Quorvel - Caf\u00e9");
        EXPECT_EQ(box->text(), "That nickname is not available, try another one \u20ac");
        QTest::mouseClick(box->button(c.pressed), Qt::LeftButton);
    });
    EXPECT_EQ(port.ShowMessage("That nickname is not available, try another one \x80",
                               "Quorvel - Caf\xe9", c.icon, c.buttons),
              c.answer);
}

// The row's name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ShowMessageTest,
    ::testing::Values(
        MessageCase{"Critical", MessageIcon::Critical, MessageButtons::Ok, QMessageBox::Critical,
                    QMessageBox::Ok, QMessageBox::Ok, MessageAnswer::Ok},
        MessageCase{"Exclamation", MessageIcon::Exclamation, MessageButtons::Ok,
                    QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok, MessageAnswer::Ok},
        MessageCase{"Information", MessageIcon::Information, MessageButtons::Ok,
                    QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, MessageAnswer::Ok},
        MessageCase{"QuestionYes", MessageIcon::Question, MessageButtons::YesNo,
                    QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                    MessageAnswer::Yes},
        MessageCase{"QuestionNo", MessageIcon::Question, MessageButtons::YesNo,
                    QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                    MessageAnswer::No}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

TEST(ShowMessageTest, EscapeOnAQuestionAnswersNo) {
    QtUserPort port;
    // The box has no Cancel button, so Qt lets Escape stand for No, the only button with a
    // rejecting role.
    WhenUp<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(port.ShowMessage("Your nickname will be: 'A_B'.  Is this ok?", "Quorvel",
                               MessageIcon::Question, MessageButtons::YesNo),
              MessageAnswer::No);
}

TEST(QtUserPortTest, UnsendableCharactersShowAsTheyLookWithTheirCodes) {
    QtUserPort port;
    QString shown;
    WhenUp<QMessageBox>([&shown](QMessageBox* box) {
        shown = box->text();
        EXPECT_EQ(box->windowTitle(), "Quorvel - Text");
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        // Closing the box is what lets TellUnsendable return.
        box->accept();
    });
    // The second code point lies above U+FFFF and takes two UTF-16 units in a QString, so this row
    // also proves that it is shown as one character with one five-digit code.
    port.TellUnsendable({0x03B1, 0x1F600});
    EXPECT_TRUE(shown.startsWith(QString::fromUtf16(
        u"These characters cannot be sent: \u03b1 (U+03B1), \U0001F600 (U+1F600). ")))
        << shown.toStdString();
}

// Acts on the modal window of type Window once one is up that ready accepts:
// the windows of one test come and go in nested loops of their own.
template <typename Window>
void WhenShown(std::function<bool(Window*)> ready, std::function<void(Window*)> act) {
    // Owned by the application, because the timer must live on after this function returns and
    // keep looking while the port's call blocks.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, act] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        // A wrong or unready window is no failure here; the next tick looks again.
        if (window == nullptr || !ready(window)) return;
        // Stopped before acting, so that act runs once and cannot hit a later window too. The
        // timer is in the middle of its own signal, hence deleteLater rather than delete.
        timer->stop();
        timer->deleteLater();
        act(window);
    });
    timer->start();
}

// Gives null for a dialog without the text box. The waiting tests rely on this, because a
// QMessageBox is a QDialog as well and would otherwise pass for a prompt.
QLineEdit* PromptBox(QDialog* prompt) { return prompt->findChild<QLineEdit*>("BoxText"); }

// A prompt's answer the chat cannot carry is refused and offered again to
// be mended; the mended one is the answer.
TEST(QtUserPortTest, APromptRefusesWhatTheChatCannotCarry) {
    // Three windows come up during the one AskText call: the prompt, the refusal and the prompt
    // again. The port still uses Windows-1252, which has no letter η, so "Zoη" is refused and
    // "Zoe" goes through.
    QtUserPort port;
    const QString greek = QString::fromUtf16(u"Zo\u03b7");
    QString refusal;
    WhenShown<QDialog>([](QDialog* prompt) { return PromptBox(prompt) != nullptr; },
                       [&greek](QDialog* prompt) {
                           PromptBox(prompt)->setText(greek);
                           prompt->accept();
                       });
    WhenShown<QMessageBox>([](QMessageBox*) { return true; },
                           [&refusal](QMessageBox* box) {
                               refusal = box->text();
                               box->accept();
                           });

    std::optional<std::string> answer;
    // The actions capture the test's locals by reference, which holds because AskText does not
    // return until the last of them has closed the second prompt.
    test::RunSoon([&] {
        // Offered again with what was typed, once the refusal has been read.
        WhenShown<QDialog>(
            [&](QDialog* prompt) {
                // A filled refusal tells the second prompt from the first, and the text check
                // proves that the typed answer was kept for mending.
                return !refusal.isEmpty() && PromptBox(prompt) != nullptr &&
                       PromptBox(prompt)->text() == greek;
            },
            [](QDialog* prompt) {
                PromptBox(prompt)->setText("Zoe");
                prompt->accept();
            });
    });
    answer = port.AskText("Please enter a nickname: ", "Quorvel - Nickname", "", std::nullopt);

    EXPECT_TRUE(refusal.contains("(U+03B7)")) << refusal.toStdString();
    EXPECT_EQ(answer, "Zoe");
}

TEST(QtUserPortTest, ClipboardGetsTheTextAsCharacters) {
    QtUserPort port;
    port.SetClipboardText("na\xefve \x80");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "na\u00efve \u20ac");
}

// Once sign-on has told the port the root is UTF-8, a Greek answer is taken
// as typed, in UTF-8 bytes, and the shown texts are read as UTF-8 too.
TEST(QtUserPortTest, OnAUtf8RootAPromptTakesGreekAndTheClipboardReadsUtf8) {
    // The offered text is α and an emoji beyond U+FFFF, six bytes in UTF-8. The answer's four
    // Greek letters come back as eight bytes, with no refusal box in between.
    QtUserPort port;
    port.UseTextEncoding(TextEncoding::kUtf8);
    const QString greek = QString::fromUtf16(u"\u039d\u03af\u03ba\u03b7");
    QString offered;
    WhenShown<QDialog>([](QDialog* prompt) { return PromptBox(prompt) != nullptr; },
                       [&](QDialog* prompt) {
                           // Read before setText replaces it.
                           offered = PromptBox(prompt)->text();
                           PromptBox(prompt)->setText(greek);
                           prompt->accept();
                       });
    const std::optional<std::string> answer =
        port.AskText("Please enter a nickname: ", "Quorvel - Nickname", "\xCE\xB1\xF0\x9F\x98\x80",
                     std::nullopt);
    EXPECT_EQ(offered, QString::fromUtf16(u"\u03b1\U0001F600"));
    EXPECT_EQ(answer, "\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xB7");

    port.SetClipboardText("\xCE\xB1 \xE6\x97\xA5");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf16(u"\u03b1 \u65e5"));
}

// The label's form while counting, with a space at each end: "first" at 4 reads " first - 4 ".
QString NoticeText(const QString& message, int count) {
    return " " + message + " - " + QString::number(count) + " ";
}

// The ticks are made by hand, so the test need not wait for them. Five ticks take the count from 5
// to 0 with the notice still up, and the sixth closes it as accepted.
TEST(KickNoticeFormTest, CountsDownFromFiveAndClosesAtTheTickAfterZero) {
    KickNoticeForm notice;
    notice.show();
    notice.SetText("Bob(1): behave");
    EXPECT_EQ(notice.LabelText(), NoticeText("Bob(1): behave", 5));
    for (int count = 4; count >= 0; --count) {
        notice.CountdownTick();
        EXPECT_EQ(notice.LabelText(), NoticeText("Bob(1): behave", count));
        EXPECT_TRUE(notice.isVisible());
    }
    notice.CountdownTick();
    EXPECT_FALSE(notice.isVisible());
    EXPECT_EQ(notice.result(), QDialog::Accepted);
}

// The countdown keeps the first text. A second SetText replaces the label as it stands, without a
// count, and the next tick writes the first text again with the count lowered from 5 to 4.
TEST(KickNoticeFormTest, ALaterTextShowsOnlyUntilTheNextTick) {
    KickNoticeForm notice;
    notice.SetText("first");
    notice.SetText("second");
    EXPECT_EQ(notice.LabelText(), "second");
    notice.CountdownTick();
    EXPECT_EQ(notice.LabelText(), NoticeText("first", 4));
}

// The notice is never shown here, so its size must already follow from SetText.
TEST(KickNoticeFormTest, WindowFitsItsLabel) {
    KickNoticeForm notice;
    notice.SetText("Bob(3): a much longer reason than before");
    auto* label = notice.findChild<QLabel*>("MsgLbl");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(notice.size(), label->size());
    EXPECT_TRUE(notice.windowFlags() & Qt::FramelessWindowHint);
}

TEST(QtUserPortTest, KickNoticeIsModalAndReturnsWhenItHasClosed) {
    QtUserPort port;
    bool seen = false;
    WhenUp<KickNoticeForm>([&seen](KickNoticeForm* notice) {
        seen = true;
        EXPECT_EQ(notice->LabelText(), NoticeText("Ann(2): off you go", 5));
        // Six ticks: five down to zero and one to close, without which ShowKickNotice would not
        // return.
        for (int tick = 0; tick < 6; ++tick) notice->CountdownTick();
    });
    port.ShowKickNotice("Ann(2): off you go");
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The second notice runs in a loop nested in the first one's action, so the calls end in reverse
// order: the inner ShowKickNotice returns while the first notice is still open, and only then is
// the first counted down.
TEST(QtUserPortTest, ASecondKickWaitsForANoticeOfItsOwn) {
    QtUserPort port;
    std::vector<QString> shown;
    bool innerReturned = false;
    WhenUp<KickNoticeForm>([&](KickNoticeForm* first) {
        shown.push_back(first->LabelText());
        // A second window's kick arrives while the first notice counts down.
        WhenUp<KickNoticeForm>([&](KickNoticeForm* second) {
            // Qt gives the most recently opened modal window as the active one, so this must be a
            // new form and not the first one reused.
            EXPECT_NE(second, first);
            shown.push_back(second->LabelText());
            for (int tick = 0; tick < 6; ++tick) second->CountdownTick();
        });
        port.ShowKickNotice("Bob(3): you too");
        innerReturned = true;
        // The second notice's six ticks must leave the first one's text and count untouched, still
        // at 5.
        EXPECT_EQ(first->LabelText(), NoticeText("Ann(2): off you go", 5));
        for (int tick = 0; tick < 6; ++tick) first->CountdownTick();
    });
    port.ShowKickNotice("Ann(2): off you go");
    EXPECT_TRUE(innerReturned);
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0], NoticeText("Ann(2): off you go", 5));
    EXPECT_EQ(shown[1], NoticeText("Bob(3): you too", 5));
}

}  // namespace
}  // namespace quorvel
