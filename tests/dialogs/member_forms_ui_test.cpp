// The kick and withhold dialogs as real widgets: what they enable, where
// keys and typing go, and what each way of closing gives back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "dialogs/ui/kick_form.h"
#include "dialogs/ui/qt_member_dialogs.h"
#include "dialogs/ui/withhold_form.h"
#include "tests/support/qt_app.h"

namespace quorvel {
namespace {

// Joins prefix and index with an underscore, so "SevereOption" and 1 look up "SevereOption_1".
// findChild gives null when no radio button has that name, so renaming an option in a form means
// renaming it here too.
QRadioButton* Option(QWidget* form, const char* prefix, int index) {
    return form->findChild<QRadioButton*>(QString("%1_%2").arg(prefix).arg(index));
}
// Takes a plain QWidget, so it serves both a KickForm built by a test and a dialog found as the
// active modal widget.
QLineEdit* KickText(QWidget* form) { return form->findChild<QLineEdit*>("KickText"); }

TEST(KickFormTest, OffersTheLevelsSeveritiesAndMovesWithTheArrowsInTheReasonBox) {
    KickForm form("Kick - Bob", 3);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Kick - Bob");
    std::vector<bool> enabled;
    enabled.reserve(5);
    // All five options exist at every level tried here; the level only disables some. At level 3
    // the first three are enabled and the last two stay visible but grey.
    for (int i = 0; i < 5; ++i) enabled.push_back(Option(&form, "SevereOption", i)->isEnabled());
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(Option(&form, "SevereOption", 0)->text(), "Give a &Warning");
    // The reason box says what it is for, and Alt+S goes to it.
    auto* reasonLabel = form.findChild<QLabel*>("KickTextLabel");
    ASSERT_NE(reasonLabel, nullptr);
    EXPECT_EQ(reasonLabel->text(), "Rea&son:");
    EXPECT_EQ(reasonLabel->buddy(), KickText(&form));
    EXPECT_TRUE(Option(&form, "SevereOption", 0)->isChecked());

    // The keys go to the reason box, not to the radio buttons, so the form itself has to turn them
    // into moves. Up from option 0 wraps to 2, passing over the disabled 3 and 4, and Down from 2
    // wraps back to 0.
    QTest::keyClick(KickText(&form), Qt::Key_Up);
    EXPECT_TRUE(Option(&form, "SevereOption", 2)->isChecked());
    QTest::keyClick(KickText(&form), Qt::Key_Down);
    EXPECT_TRUE(Option(&form, "SevereOption", 0)->isChecked());
    // One more Down leaves the starting option, so the choice checked at the end can't be just the
    // default.
    QTest::keyClick(KickText(&form), Qt::Key_Down);
    QTest::keyClicks(KickText(&form), "be nice");
    QTest::keyClick(KickText(&form), Qt::Key_Return);

    // The form is shown with show() and runs no loop of its own. Return is handled before keyClick
    // comes back, so the result can be read at once.
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.choice(), (KickChoice{KickSeverity::OffChannel, "be nice"}));
}

TEST(KickFormTest, TypingOnAnOptionGoesIntoTheReasonBox) {
    KickForm form("Kick - Bob", 2);
    form.show();
    // hasFocus() is true only inside the active window, so without this the last check could fail
    // even when the form moves the focus correctly.
    QApplication::setActiveWindow(&form);
    QTest::keyClicks(KickText(&form), "ab");
    // With the cursor between the two letters, the result tells the cases apart: "axb" means the
    // key was inserted at the cursor, "abx" would mean it was appended, and "x" that it replaced
    // the text.
    KickText(&form)->setCursorPosition(1);
    QRadioButton* channel = Option(&form, "SevereOption", 1);
    channel->setFocus();
    QTest::keyClick(channel, Qt::Key_X);
    EXPECT_EQ(KickText(&form)->text(), "axb");
    EXPECT_TRUE(KickText(&form)->hasFocus());
}

// The parameter is the index of the option to click. The form is built at level 5, where all five
// are enabled.
class KickFormMouseTest : public ::testing::TestWithParam<int> {};

// Chosen with the mouse as a person does: the option clicked, the reason
// typed where the focus went, OK clicked.
TEST_P(KickFormMouseTest, SeverityClickedWithTheMouseIsTheOneSent) {
    KickForm form("Kick - Bob", 5);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QRadioButton* option = Option(&form, "SevereOption", GetParam());
    QTest::mouseClick(option, Qt::LeftButton, {}, option->rect().center());
    EXPECT_TRUE(option->isChecked());
    EXPECT_TRUE(KickText(&form)->hasFocus());
    // Typed into whatever widget holds the focus rather than into the reason box by name, so the
    // text arrives only if the click on the option really handed the focus over.
    QTest::keyClicks(QApplication::focusWidget(), "spam");
    auto* ok = form.findChild<QPushButton*>("KickCmd_0");
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    // Options count from 0 and severities from 1: option 0 must give severity 1, and option 4
    // severity 5.
    EXPECT_EQ(form.choice(), (KickChoice{static_cast<KickSeverity>(GetParam() + 1), "spam"}));
}

INSTANTIATE_TEST_SUITE_P(Options, KickFormMouseTest, ::testing::Values(0, 1, 2, 3, 4));

TEST(KickFormTest, AReasonTheChatCannotCarryIsRefusedAndTheDialogStays) {
    KickForm form("Kick - Bob", 1);
    form.show();
    // Greek small alpha, put in directly because it is no key on a plain keyboard. This form is
    // given no encoding, and the letter has no place in Windows-1252.
    KickText(&form)->insert(QString::fromUtf16(u"\u03b1"));
    QString refusal;
    // The message box holds up the key click below until it is answered, so the answer has to be
    // arranged first. The ASSERT leaves only this lambda, not the test.
    test::RunSoon([&refusal] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        refusal = box->text();
        box->accept();
    });
    QTest::keyClick(KickText(&form), Qt::Key_Return);
    EXPECT_TRUE(refusal.contains("(U+03B1)")) << refusal.toStdString();
    EXPECT_TRUE(form.isVisible());
    // The Return was refused, so no choice may be left behind even though a severity is selected
    // and the box has text.
    EXPECT_EQ(form.choice(), std::nullopt);
}

// A way of closing the dialog. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct CloseCase {
    const char* name;
    std::function<void(QWidget*)> close;
};

class KickFormCloseTest : public ::testing::TestWithParam<CloseCase> {};

// Each of these closes the dialog without anything to send.
TEST_P(KickFormCloseTest, GivesNoChoice) {
    KickForm form("Kick - Bob", 5);
    form.show();
    GetParam().close(&form);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.choice(), std::nullopt);
}

// The first two press OK with a severity selected but no reason, which closes the dialog, unlike a
// reason that can't be encoded. The last two type a reason first, so it is the way of closing, not
// missing text, that leaves the choice empty.
INSTANTIATE_TEST_SUITE_P(
    Ways, KickFormCloseTest,
    ::testing::Values(
        CloseCase{"OkWithEmptyReason",
                  [](QWidget* form) { form->findChild<QPushButton*>("KickCmd_0")->click(); }},
        CloseCase{"EnterWithEmptyReason",
                  [](QWidget* form) { QTest::keyClick(KickText(form), Qt::Key_Return); }},
        CloseCase{"Cancel",
                  [](QWidget* form) {
                      QTest::keyClicks(KickText(form), "why");
                      form->findChild<QPushButton*>("KickCmd_1")->click();
                  }},
        CloseCase{"Escape",
                  [](QWidget* form) {
                      QTest::keyClicks(KickText(form), "why");
                      QTest::keyClick(KickText(form), Qt::Key_Escape);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WithholdFormTest, OkGivesTheChosenModeAndCancelGivesNone) {
    WithholdForm form("Withhold - Bob");
    form.show();
    EXPECT_EQ(form.windowTitle(), "Withhold - Bob");
    EXPECT_TRUE(Option(&form, "TypeOption", 0)->isChecked());
    EXPECT_EQ(Option(&form, "TypeOption", 2)->text(), "&Un-withhold person");
    QTest::mouseClick(Option(&form, "TypeOption", 2), Qt::LeftButton);
    form.findChild<QPushButton*>("WithholdCmd_0")->click();
    EXPECT_EQ(form.choice(), WithholdMode::Release);

    WithholdForm cancelled("Withhold - Bob");
    cancelled.show();
    // An option other than the first is picked before Escape, to show that a selection alone is
    // not a choice.
    QTest::mouseClick(Option(&cancelled, "TypeOption", 1), Qt::LeftButton);
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    EXPECT_FALSE(cancelled.isVisible());
    EXPECT_EQ(cancelled.choice(), std::nullopt);
}

TEST(QtMemberDialogsTest, EachCallLoadsAFreshModalDialog) {
    QWidget parent;
    QtMemberDialogs dialogs(parent, TextEncoding::kWindows1252);
    // AskKick returns only once its dialog is closed, so the keys must be scheduled before the
    // call. Finding the dialog as the active modal widget also proves that it is modal.
    test::RunSoon([] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(KickText(dialog), Qt::Key_Down);
        QTest::keyClicks(KickText(dialog), "go");
        QTest::keyClick(KickText(dialog), Qt::Key_Return);
    });
    EXPECT_EQ(dialogs.AskKick("Kick - Bob", 2), (KickChoice{KickSeverity::OffChannel, "go"}));
    // The next one starts again from the warning.
    test::RunSoon([] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(KickText(dialog), "again");
        QTest::keyClick(KickText(dialog), Qt::Key_Return);
    });
    // Same object, title and level as before, but no arrow key. If the first dialog's selection
    // had been kept, this would give OffChannel again.
    EXPECT_EQ(dialogs.AskKick("Kick - Bob", 2), (KickChoice{KickSeverity::Warning, "again"}));
}

// On a chat root kept in UTF-8 the captions name members in that encoding,
// and a reason in Greek is text the chat carries: it goes out as UTF-8
// bytes instead of being refused.
TEST(QtMemberDialogsTest, OnAUtf8RootCaptionsAndReasonsAreUtf8) {
    QWidget parent;
    QtMemberDialogs dialogs(parent, TextEncoding::kUtf8);
    const std::string nick = "\xce\x9d\xce\xaf\xce\xba\xce\xb7";  // Νίκη
    const QString shownNick = QString::fromUtf8(nick.c_str());
    QString kickTitle;
    test::RunSoon([&kickTitle] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        kickTitle = dialog->windowTitle();
        KickText(dialog)->insert(QString::fromUtf16(u"\u03b1\u03b2"));
        QTest::keyClick(KickText(dialog), Qt::Key_Return);
    });
    // The caption goes in as UTF-8 bytes and the reason comes back the same way: alpha, U+03B1, is
    // CE B1 and beta, U+03B2, is CE B2.
    EXPECT_EQ(dialogs.AskKick("Kick - " + nick, 2),
              (KickChoice{KickSeverity::Warning, "\xce\xb1\xce\xb2"}));
    EXPECT_EQ(kickTitle, "Kick - " + shownNick);

    QString withholdTitle;
    test::RunSoon([&withholdTitle] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        withholdTitle = dialog->windowTitle();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // Escape gives no choice here; this call is made for its caption, which must be decoded like
    // the kick dialog's.
    EXPECT_EQ(dialogs.AskWithhold("Withhold - " + nick), std::nullopt);
    EXPECT_EQ(withholdTitle, "Withhold - " + shownNick);
}

}  // namespace
}  // namespace quorvel
