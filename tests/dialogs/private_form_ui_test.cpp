// The private channel dialog as a real window: its options, and what each
// way of closing gives back to the Channel menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "core/channels/password.h"
#include "dialogs/ui/private_form.h"
#include "dialogs/ui/qt_member_dialogs.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"

namespace quorvel {
namespace {

// Gives null when there is no such option; index 2 looks up "PrivOption_2".
QRadioButton* Option(QWidget* form, int index) {
    return form->findChild<QRadioButton*>(QString("PrivOption_%1").arg(index));
}
// Index 0 is OK and 1 is Cancel.
QPushButton* Command(QWidget* form, int index) {
    return form->findChild<QPushButton*>(QString("PrivCmd_%1").arg(index));
}

TEST(PrivateFormTest, ShowsItsOptionsWithChangePasswordChosen) {
    test::FakePort port;
    PrivateForm form(port);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Private");
    EXPECT_EQ(form.findChild<QGroupBox*>("PrivateFrame")->title(), "What to do:");
    EXPECT_EQ(Option(&form, 0)->text(), "&Change password");
    EXPECT_EQ(Option(&form, 1)->text(), "&Private channel");
    EXPECT_EQ(Option(&form, 2)->text(), "&Unprivate channel");
    EXPECT_TRUE(Option(&form, 0)->isChecked());
    EXPECT_EQ(Command(&form, 0)->text(), "OK");
    // Being the default button is what lets Return, sent to the form in the next test, work as OK.
    EXPECT_TRUE(Command(&form, 0)->isDefault());
    EXPECT_EQ(Command(&form, 1)->text(), "Cancel");
}

TEST(PrivateFormTest, OkAsksTwiceThroughThePortAndGivesTheScrambledPassword) {
    test::FakePort port;
    // The two entries differ only in case, which must count as alike. The fake port hands them out
    // in order, so no real prompt opens and nothing has to be scheduled.
    port.textAnswers = {"open sesame", "OPEN SESAME"};
    PrivateForm form(port);
    form.show();
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    // An ASSERT, because the next line indexes the list and would read past its end if nothing had
    // been asked.
    ASSERT_EQ(port.asked.size(), 2U);
    EXPECT_EQ(port.asked[0].passwordChar, '*');
    ASSERT_TRUE(form.choice());
    EXPECT_EQ(form.choice()->kind, PrivateChoice::Kind::NewPassword);
    // The scrambled text can differ each time, so it is tested by whether it admits the password
    // in capitals, not against a fixed string.
    EXPECT_TRUE(PasswordMatches(form.choice()->scrambledPassword, "OPEN SESAME"));
}

// One way to leave the dialog and what it must give. The unnamed namespace keeps this type apart
// from the one of the same name in the kick form's tests.
struct CloseCase {
    const char* name;
    int option;
    bool ok;  // OK; otherwise Escape
    std::optional<PrivateChoice> choice;
};

class PrivateFormCloseTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(PrivateFormCloseTest, GivesTheChosenOptionOnOkAndNothingOnEscape) {
    const CloseCase& c = GetParam();
    test::FakePort port;
    PrivateForm form(port);
    form.show();
    QTest::mouseClick(Option(&form, c.option), Qt::LeftButton);
    if (c.ok) {
        Command(&form, 0)->click();
    } else {
        QTest::keyClick(&form, Qt::Key_Escape);
    }
    EXPECT_FALSE(form.isVisible());
    // Equality covers the password as well as the kind, so the two channel options must leave it
    // empty.
    EXPECT_EQ(form.choice(), c.choice);
    // Only a new password asks anything.
    EXPECT_TRUE(port.asked.empty());
}

// OK on "Change password" is not among these cases, since it asks for a password and each case
// expects no prompt. Escape on it is, to show that leaving asks nothing.
INSTANTIATE_TEST_SUITE_P(
    Ways, PrivateFormCloseTest,
    ::testing::Values(
        CloseCase{"Private", 1, true, PrivateChoice{PrivateChoice::Kind::MakePrivate, ""}},
        CloseCase{"Unprivate", 2, true, PrivateChoice{PrivateChoice::Kind::MakePublic, ""}},
        CloseCase{"EscapeOnPrivate", 1, false, std::nullopt},
        CloseCase{"EscapeOnChangePassword", 0, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The option left selected is the one that would prompt on OK, so an empty list of prompts shows
// that Cancel skips that step.
TEST(PrivateFormTest, CancelButtonGivesNothingAndAsksNothing) {
    test::FakePort port;
    PrivateForm form(port);
    form.show();
    Command(&form, 1)->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.choice(), std::nullopt);
    EXPECT_TRUE(port.asked.empty());
}

TEST(QtMemberDialogsTest, EachPrivateDialogStartsOnChangePassword) {
    QWidget parent;
    QtMemberDialogs dialogs(parent, TextEncoding::kWindows1252);
    test::FakePort port;
    // AskPrivate blocks in its own event loop, and the zero timer fires there, once the dialog is
    // up.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(Option(dialog, 2), Qt::LeftButton);
        Command(dialog, 0)->click();
    });
    EXPECT_EQ(dialogs.AskPrivate(port, TextEncoding::kWindows1252),
              (PrivateChoice{PrivateChoice::Kind::MakePublic, ""}));
    // Set only after the first call has returned; set earlier, it could fire in the first dialog.
    // The first one ended on option 2, so finding option 0 checked shows that nothing was carried
    // over.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(Option(dialog, 0)->isChecked());
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialogs.AskPrivate(port, TextEncoding::kWindows1252), std::nullopt);
}

}  // namespace
}  // namespace quorvel
