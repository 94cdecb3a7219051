/*
 * Drives the text prompt with simulated keys and clicks and checks the answer it leaves, both on a
 * GetInfoForm built directly and through the QtUserPort calls that open one modally. A modal call
 * returns only when its dialog closes, so a test first queues its steps with WhenDialogIsUp or
 * WhenChooserIsUp and makes the blocking call afterwards. The queued steps have to close the
 * dialog, or the call would wait on. Forms built directly are shown without blocking, and the test
 * acts on them in plain order.
 */
#include "core/ui/get_info_form.h"
#include "tests/support/qt_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "core/ui/qt_user_port.h"

namespace quorvel {
namespace {

// The controls are looked up by object name, so renaming one in the form makes its lookup here
// return null.
QLineEdit* BoxText(QWidget* form) { return form->findChild<QLineEdit*>("BoxText"); }
QPushButton* OkButton(QWidget* form) { return form->findChild<QPushButton*>("Command1_0"); }
QPushButton* CancelButton(QWidget* form) { return form->findChild<QPushButton*>("Command1_1"); }
// Null is a proper result here: BrowseOfferTest relies on it to tell that a question has no Browse
// button.
QPushButton* BrowseButton(QWidget* form) { return form->findChild<QPushButton*>("BrowseButton"); }

// Runs act on the prompt dialog as soon as it is up modally.
void WhenDialogIsUp(std::function<void(QWidget*)> act) {
    // The action is moved into the closure because it runs after this function has returned,
    // inside the event loop of the dialog that the caller opens next.
    test::RunSoon([act = std::move(act)] {
        QWidget* dialog = QApplication::activeModalWidget();
        // A failed assertion leaves only this lambda, so act is never called with a null dialog.
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

// One way of closing the form, and whether that way counts as giving an answer.
struct CloseCase {
    const char* name;
    std::function<void(QWidget*)> close;
    bool answered;
};

// GoogleTest finds this by argument-dependent lookup and prints the name, as the std::function
// member has no readable form.
void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class GetInfoFormCloseTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(GetInfoFormCloseTest, OnlyOkGivesTheTypedText) {
    // The default differs from the text typed below, so an answer that merely repeats the default
    // cannot pass.
    GetInfoForm form("Enter it: ", "Quorvel - Test", "proposal", std::nullopt);
    form.show();
    QLineEdit* box = BoxText(&form);
    ASSERT_NE(box, nullptr);
    // Typing replaces a selection. With nothing selected, "typed" would be added to "proposal"
    // instead.
    box->selectAll();
    QTest::keyClicks(box, "typed");
    GetParam().close(&form);
    EXPECT_FALSE(form.isVisible());
    if (GetParam().answered) {
        EXPECT_EQ(form.Answer(), QString("typed"));
    } else {
        // A cancelled form answers nullopt, which a caller can tell from an empty text that was
        // okayed.
        EXPECT_EQ(form.Answer(), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GetInfoFormCloseTest,
    ::testing::Values(
        CloseCase{"OkButton", [](QWidget* f) { QTest::mouseClick(OkButton(f), Qt::LeftButton); },
                  true},
        CloseCase{"Enter", [](QWidget* f) { QTest::keyClick(BoxText(f), Qt::Key_Return); }, true},
        CloseCase{"CancelButton",
                  [](QWidget* f) { QTest::mouseClick(CancelButton(f), Qt::LeftButton); }, false},
        CloseCase{"Escape", [](QWidget* f) { QTest::keyClick(BoxText(f), Qt::Key_Escape); }, false},
        CloseCase{"CloseBox", [](QWidget* f) { f->close(); }, false}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST(GetInfoFormTest, ShowsPromptTitleAndDefaultInItsControls) {
    GetInfoForm form("Please enter a nickname: ", "Quorvel - Nickname", "Ann", std::nullopt);
    EXPECT_EQ(form.windowTitle(), "Quorvel - Nickname");
    EXPECT_EQ(form.findChild<QLabel*>("BoxLabel")->text(), "Please enter a nickname: ");
    EXPECT_EQ(BoxText(&form)->text(), "Ann");
    EXPECT_EQ(BoxText(&form)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(OkButton(&form)->text(), "OK");
    EXPECT_TRUE(OkButton(&form)->isDefault());
    EXPECT_EQ(CancelButton(&form)->text(), "Cancel");
    // Equal minimum and maximum sizes are how a fixed-size window shows itself.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

TEST(GetInfoFormTest, AnOkayedAnswerThatIsTheCancelMarkCountsAsCancelled) {
    // Character 27 is ESC, placed in the box as its default text. No Escape key is pressed, so the
    // form does close by OK and it is the content alone that turns the answer into a cancellation.
    GetInfoForm form("p", "t", QString(QChar(27)), std::nullopt);
    form.show();
    QTest::mouseClick(OkButton(&form), Qt::LeftButton);
    EXPECT_EQ(form.Answer(), std::nullopt);
}

// Focus that does not come by Tab: a plain line edit would keep the cursor
// where it was and select nothing.
struct FocusCase {
    const char* name;
    std::function<void(QLineEdit*)> focus;
};

void PrintTo(const FocusCase& c, std::ostream* out) { *out << c.name; }

class GetInfoFormFocusTest : public ::testing::TestWithParam<FocusCase> {};

TEST_P(GetInfoFormFocusTest, WholeTextIsSelectedWhenTheBoxGetsTheFocus) {
    GetInfoForm form("p", "t", "some default", std::nullopt);
    form.show();
    // A widget has the keyboard focus only while its window is active, so the checks on hasFocus
    // below need the activation to have happened first.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QLineEdit* box = BoxText(&form);
    // Showing the form may already have focused the box and selected its text. Moving the focus to
    // OK and clearing the selection makes sure that what is found later was caused by the case's
    // own way of focusing.
    OkButton(&form)->setFocus(Qt::OtherFocusReason);
    box->deselect();
    ASSERT_FALSE(box->hasFocus());

    GetParam().focus(box);

    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText(), "some default");
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, GetInfoFormFocusTest,
    ::testing::Values(
        FocusCase{"Click",
                  [](QLineEdit* box) {
                      // The point lies inside the box near its left edge, where an ordinary click
                      // would put the cursor and leave nothing selected.
                      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
                  }},
        FocusCase{"Programmatic", [](QLineEdit* box) { box->setFocus(Qt::OtherFocusReason); }},
        FocusCase{"WindowActivation",
                  [](QLineEdit* box) { box->setFocus(Qt::ActiveWindowFocusReason); }}),
    [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

TEST(GetInfoFormTest, ASecondClickIntoTheFocusedBoxPlacesTheCursor) {
    GetInfoForm form("p", "t", "some default", std::nullopt);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QLineEdit* box = BoxText(&form);
    OkButton(&form)->setFocus(Qt::OtherFocusReason);
    // This first click brings the focus and so selects everything. The next one, at the same
    // point, finds the box focused and must act as an ordinary click, or the user could never
    // place the cursor by mouse.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    ASSERT_EQ(box->selectedText(), "some default");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_FALSE(box->hasSelectedText());
}

TEST(QtUserPortAskTextTest, AnswersThroughAFreshModalDialog) {
    QtUserPort port;
    WhenDialogIsUp([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), "GetInfoForm");
        EXPECT_EQ(dialog->windowTitle(), "Quorvel - Join Channel");
        EXPECT_EQ(BoxText(dialog)->text(), "Caf\u00e9");
        // The box holds Unicode while the port takes and returns single bytes. The euro sign,
        // U+20AC here, comes back as 0x80, its place in Windows-1252; Latin-1 has no such
        // character.
        BoxText(dialog)->setText("Caf\u00e9 \u20ac");
        QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
    });
    // Blocks until the step queued above has clicked OK.
    auto answer = port.AskText("Enter the name of the channel to join: ", "Quorvel - Join Channel",
                               "Caf\xe9", std::nullopt);
    EXPECT_EQ(answer, std::optional<std::string>("Caf\xe9 \x80"));

    // The port is used again, so the second question must start from a new dialog and not from the
    // last answer.
    WhenDialogIsUp([](QWidget* dialog) { QTest::keyClick(BoxText(dialog), Qt::Key_Escape); });
    EXPECT_EQ(port.AskText("p", "t", "d", std::nullopt), std::nullopt);
}

TEST(QtUserPortAskTextTest, PasswordCharacterMasksAndDoesNotCarryOver) {
    QtUserPort port;
    WhenDialogIsUp([](QWidget* dialog) {
        QLineEdit* box = BoxText(dialog);
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        box->setText("secret");
        // Only the display is masked, with one mark for each of the six letters; the answer below
        // is still the typed text.
        EXPECT_EQ(box->displayText(), "######");
        QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
    });
    EXPECT_EQ(port.AskText("Password: ", "Quorvel - Enter Password", "", '#'),
              std::optional<std::string>("secret"));

    // The same port now asks without a mask character, which would show a password mode left over
    // from the question before.
    WhenDialogIsUp([](QWidget* dialog) {
        QLineEdit* box = BoxText(dialog);
        EXPECT_EQ(box->echoMode(), QLineEdit::Normal);
        box->setText("plain");
        EXPECT_EQ(box->displayText(), "plain");
        QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
    });
    EXPECT_EQ(port.AskText("p", "t", "", std::nullopt), std::optional<std::string>("plain"));
}

// Which questions get the Browse button: only those whose answer names a
// directory, whichever way the port is asked.
struct BrowseOfferCase {
    const char* name;
    // Holds the whole call, so that AskText and AskAnswer can stand in the same table.
    std::function<std::optional<std::string>(QtUserPort&)> ask;
    bool browse;
};

void PrintTo(const BrowseOfferCase& c, std::ostream* out) { *out << c.name; }

class BrowseOfferTest : public ::testing::TestWithParam<BrowseOfferCase> {};

TEST_P(BrowseOfferTest, OnlyADirectoryQuestionHasTheBrowseButton) {
    QtUserPort port;
    const bool browse = GetParam().browse;
    WhenDialogIsUp([browse](QWidget* dialog) {
        QPushButton* button = BrowseButton(dialog);
        // A question without Browse must have no such button at all; a hidden one would still be
        // found and fail here.
        EXPECT_EQ(button != nullptr, browse);
        if (button != nullptr) {
            EXPECT_EQ(button->text(), "Browse...");
            // A child counts as visible only while its window is shown, so this has to be checked
            // with the dialog up.
            EXPECT_TRUE(button->isVisible());
            // Box, Browse and the OK and Cancel column side by side, all
            // inside the fixed-size dialog.
            const QRect box = BoxText(dialog)->geometry();
            // QRect::right() is left + width - 1. A box at 10 with width 100 ends at 109, so a
            // button starting at 110 passes and one at 109 overlaps and fails.
            EXPECT_LT(box.right(), button->geometry().left());
            EXPECT_LT(button->geometry().right(), OkButton(dialog)->geometry().left());
            EXPECT_LT(button->geometry().right(), CancelButton(dialog)->geometry().left());
            EXPECT_TRUE(dialog->rect().contains(CancelButton(dialog)->geometry()));
            EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
            // Enter still answers OK, not Browse.
            EXPECT_FALSE(button->isDefault());
            // An auto-default button takes over Enter when it has the focus, so isDefault being
            // false is not enough.
            EXPECT_FALSE(button->autoDefault());
        }
        // Runs with or without the button: it closes the dialog and gives back the default text
        // untouched, which is why every case expects "offered".
        QTest::keyClick(BoxText(dialog), Qt::Key_Return);
    });
    EXPECT_EQ(GetParam().ask(port), std::optional<std::string>("offered"));
}

INSTANTIATE_TEST_SUITE_P(
    Questions, BrowseOfferTest,
    ::testing::Values(BrowseOfferCase{"PlainText",
                                      [](QtUserPort& port) {
                                          return port.AskText("p", "t", "offered", std::nullopt);
                                      },
                                      false},
                      BrowseOfferCase{"TextKind",
                                      [](QtUserPort& port) {
                                          return port.AskAnswer("p", "t", "offered",
                                                                QuestionKind::Text);
                                      },
                                      false},
                      BrowseOfferCase{"DirectoryKind",
                                      [](QtUserPort& port) {
                                          return port.AskAnswer("p", "t", "offered",
                                                                QuestionKind::Directory);
                                      },
                                      true}),
    [](const ::testing::TestParamInfo<BrowseOfferCase>& info) {
        return std::string(info.param.name);
    });

// Drives the directory chooser that Browse opens: checks where it opened,
// then either picks chosen (moving there first) or, when chosen is empty,
// cancels.
void WhenChooserIsUp(const QString& openedAt, const QString& chosen) {
    // Both paths are captured by value, since the step runs after this function has returned.
    test::RunSoon([openedAt, chosen] {
        // The cast gives null both when nothing is modal and when the prompt itself is still on
        // top, so the assertion below covers both.
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
        // The platform's own chooser would have no Qt button box to find and click further down.
        EXPECT_TRUE(chooser->testOption(QFileDialog::DontUseNativeDialog));
        // Canonical paths make a trailing slash or a symbolic link on the way to the temporary
        // directory irrelevant.
        EXPECT_EQ(QDir(chooser->directory()).canonicalPath(), QDir(openedAt).canonicalPath());
        if (chosen.isEmpty()) {
            chooser->reject();
            return;
        }
        // As a person does: go there, then press the chooser's own button.
        chooser->setDirectory(chosen);
        auto* buttons = chooser->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QPushButton* choose = nullptr;
        for (QAbstractButton* b : buttons->buttons()) {
            // The button is picked by role, as its label may change with the chooser's mode or
            // language.
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) {
                choose = qobject_cast<QPushButton*>(b);
            }
        }
        ASSERT_NE(choose, nullptr);
        QTest::mouseClick(choose, Qt::LeftButton);
    });
}

// Gives each test its own temporary directory, which is removed with its contents when the fixture
// goes.
class BrowseChooserTest : public ::testing::Test {
  protected:
    QTemporaryDir place;
    QString Dir(const QString& name) const {
        // mkpath creates missing parents too and succeeds if the directory is there already, so
        // Dir can be called for nested names and more than once.
        QDir(place.path()).mkpath(name);
        return QDir(place.path()).filePath(name);
    }
};

TEST_F(BrowseChooserTest, TheChosenDirectoryFillsTheBoxAndIsTheAnswer) {
    ASSERT_TRUE(place.isValid());
    const QString start = Dir("start");
    const QString chosen = Dir("chat root");
    QtUserPort port;
    // Capturing by reference is fine here: AskAnswer below returns only after this step has run,
    // so the locals outlive it.
    WhenDialogIsUp([&](QWidget* dialog) {
        ASSERT_NE(BrowseButton(dialog), nullptr);
        // Queued before the click, because the click opens the chooser modally and comes back only
        // once it has closed.
        WhenChooserIsUp(start, chosen);
        QTest::mouseClick(BrowseButton(dialog), Qt::LeftButton);
        // The box gets the chosen path with a slash added at its end, and the answer below keeps
        // that slash.
        EXPECT_EQ(BoxText(dialog)->text(), chosen + "/");
        // Back in the box, ready for OK or for mending by hand.
        EXPECT_EQ(dialog->focusWidget(), BoxText(dialog));
        QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
    });
    auto answer = port.AskAnswer("p", "t", (start + "/").toStdString(), QuestionKind::Directory);
    EXPECT_EQ(answer, std::optional<std::string>((chosen + "/").toStdString()));
}

TEST_F(BrowseChooserTest, CancellingTheChooserLeavesTheBoxAlone) {
    ASSERT_TRUE(place.isValid());
    const QString start = Dir("start");
    GetInfoForm form("p", "t", start, std::nullopt);
    // The constructor is told nothing about directories, so Browse has to be asked for before it
    // can be looked up and clicked.
    form.OfferBrowse();
    form.show();
    // The empty second path tells the helper to cancel.
    WhenChooserIsUp(start, QString());
    QTest::mouseClick(BrowseButton(&form), Qt::LeftButton);
    EXPECT_EQ(BoxText(&form)->text(), start);
    // Cancelling ends the chooser alone; the prompt stays open for another try.
    EXPECT_TRUE(form.isVisible());
}

// The chooser opens where the box points, or at the nearest directory above
// it that is there; at home when the box names no absolute path.
struct ChooserStartCase {
    const char* name;
    QString typed;     // "@" stands for the temporary place
    QString openedAt;  // as typed; "~" is home
};

void PrintTo(const ChooserStartCase& c, std::ostream* out) { *out << c.name; }

// BrowseChooserTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ChooserStartTest : public BrowseChooserTest,
                         public ::testing::WithParamInterface<ChooserStartCase> {};

TEST_P(ChooserStartTest, OpensWhereTheBoxPointsOrAtHome) {
    ASSERT_TRUE(place.isValid());
    const ChooserStartCase& c = GetParam();
    // Creates shares and shares/chat but not shares/gone, which one of the cases needs to be
    // absent.
    Dir("shares/chat");
    // The text is taken by value because replace changes it in place. Both returns give a QString,
    // so the result is a copy of its own.
    auto resolve = [&](QString text) {
        if (text == "~") return QDir::homePath();
        return text.replace("@", place.path());
    };
    const QString typed = resolve(c.typed);
    GetInfoForm form("p", "t", typed, std::nullopt);
    form.OfferBrowse();
    form.show();
    WhenChooserIsUp(resolve(c.openedAt), QString());
    QTest::mouseClick(BrowseButton(&form), Qt::LeftButton);
    // The box keeps what was typed even if no such directory exists: where the chooser opened must
    // not leak into it.
    EXPECT_EQ(BoxText(&form)->text(), typed);
}

// For "@/shares/gone/DATA/" neither DATA nor gone exists, so the search climbs to shares. The
// relative "shares/chat" opens at home although a directory of that name exists in the temporary
// place, and the last case climbs all the way to the root.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ChooserStartTest,
    ::testing::Values(ChooserStartCase{"ExistingDirectory", "@/shares/chat/", "@/shares/chat"},
                      ChooserStartCase{"GoneBelowAnExistingOne", "@/shares/gone/DATA/", "@/shares"},
                      ChooserStartCase{"Empty", "", "~"},
                      ChooserStartCase{"Relative", "shares/chat", "~"},
                      ChooserStartCase{"NothingOfItThere", "/no-such-quorvel-dir/chat", "/"}),
    [](const ::testing::TestParamInfo<ChooserStartCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace quorvel
