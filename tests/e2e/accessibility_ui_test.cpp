// What a screen reader finds in the real windows: the accessibility tree of
// two signed-on copies talking in one channel, read the way an assistive
// tool reads it, and the dialogs each on its own.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel/ui/channel_windows.h"
#include "channel/ui/chat_form.h"
#include "core/channels/channel_store.h"
#include "core/session/about_box.h"
#include "core/session/signon.h"
#include "core/ui/about_form.h"
#include "core/ui/get_info_form.h"
#include "core/ui/help_form.h"
#include "dialogs/ui/fonts_form.h"
#include "dialogs/ui/kick_form.h"
#include "dialogs/ui/private_form.h"
#include "dialogs/ui/rights_form.h"
#include "dialogs/ui/withhold_form.h"
#include "frame/ui/chat_mdi_form.h"
#include "lobby/ui/chan_form.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::TempChatRoot;

// Objects given to deleteLater() wait for a DeferredDelete event, which processEvents() alone may
// leave in the queue when no event loop is running, so those events are sent by name. The second
// pass takes objects whose deletion was only asked for while processEvents() ran.
void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString Name(QAccessibleInterface* node) { return node->text(QAccessible::Name); }

// Every node below root, root included, in the order a reader walks them.
void Walk(QAccessibleInterface* node, std::vector<QAccessibleInterface*>& out) {
    // Qt gives null for an object without an accessible interface, and child() may give null too.
    // Stopping here lets callers pass either result on unchecked; the vector then simply gains
    // nothing.
    if (node == nullptr) return;
    out.push_back(node);
    for (int i = 0; i < node->childCount(); ++i) Walk(node->child(i), out);
}

// The node of widget as reached from the top of its window, or null when
// the tree does not lead there.
QAccessibleInterface* Reached(QWidget* top, const QWidget* widget) {
    std::vector<QAccessibleInterface*> nodes;
    // Asking Qt for the interface of widget directly would succeed even if no parent listed it as
    // a child. Searching down from top proves that a reader can get there.
    Walk(QAccessible::queryAccessibleInterface(top), nodes);
    for (QAccessibleInterface* node : nodes) {
        if (node->object() == widget) return node;
    }
    return nullptr;
}

// What a reader says for each row of a list.
std::vector<QString> Rows(QAccessibleInterface* list) {
    std::vector<QString> rows;
    // The count is an int; a negative one cast to size_t would become a huge size and make
    // reserve() throw, hence the floor of 0.
    rows.reserve(static_cast<std::size_t>(std::max(list->childCount(), 0)));
    for (int i = 0; i < list->childCount(); ++i) rows.push_back(Name(list->child(i)));
    return rows;
}

// Picks the roles that Unnamed() holds to having a name. Labels, panes and other roles fall to the
// default and are passed over, so a control with a role not listed here goes unchecked until its
// role is added.
bool IsControl(QAccessible::Role role) {
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::EditableText:
        case QAccessible::List:
        case QAccessible::Table:
        case QAccessible::ComboBox:
        case QAccessible::PopupMenu:
        case QAccessible::MenuItem:
            return true;
        default:
            return false;
    }
}

// The object names of the controls below top that a reader would announce
// with no name; menus count although they are closed.
std::vector<std::string> Unnamed(QWidget* top) {
    std::vector<QAccessibleInterface*> nodes;
    Walk(QAccessible::queryAccessibleInterface(top), nodes);
    std::vector<std::string> unnamed;
    for (QAccessibleInterface* node : nodes) {
        const QAccessible::Role role = node->role();
        const bool menu = role == QAccessible::PopupMenu || role == QAccessible::MenuItem;
        // A closed menu and its items report themselves invisible, so the visibility test is
        // waived for those two roles. A hidden push button is skipped, while an item of a closed
        // menu is still checked.
        if (!IsControl(role) || (node->state().invisible && !menu)) continue;
        // A name made only of blanks is as good as none to a listener, so it is trimmed before the
        // test.
        if (Name(node).trimmed().isEmpty()) {
            const QObject* object = node->object();
            // Each entry is the role's number and the object name, so a failed comparison with the
            // empty list prints which control is at fault. A nameless push button, role 43, gives
            // "43 " and its object name; a node without a QObject gives "43 ?".
            unnamed.push_back(std::to_string(role) + " " +
                              (object != nullptr ? object->objectName().toStdString() : "?"));
        }
    }
    return unnamed;
}

// The widgets Tab visits, starting from the first one of window.
std::vector<QWidget*> TabChain(QWidget* window) {
    std::vector<QWidget*> chain;
    // The focus chain is a ring, so the walk ends when it comes round to window again. The
    // do-while is needed because widget starts out equal to window; window itself is looked at
    // last.
    QWidget* widget = window;
    do {
        widget = widget->nextInFocusChain();
        // isVisibleTo() also rules out a widget inside a hidden parent. The policy is tested by
        // bit, not by equality: StrongFocus (11) contains TabFocus (1) and counts, ClickFocus (2)
        // does not.
        if (widget->isVisibleTo(window) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) != 0) {
            chain.push_back(widget);
        }
    } while (widget != window);
    return chain;
}

// One signed-on copy with its main window and its channel list window.
struct Program {
    FakePort port;
    SignOnState state;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<ChatMDIForm> main;
    std::unique_ptr<ChannelWindows> windows;
    // Does not own the form, which Start() hands to the main window with AddChild(). QPointer
    // turns null by itself once the form is destroyed.
    QPointer<ChanForm> list;

    ~Program() {
        // Order matters: the copy signs off first, then forms queued for deletion go while windows
        // and main still exist, and windows goes before main because it was built on it. The null
        // test covers a Program whose main window was never made.
        if (main && !main->IsSignedOff()) static_cast<void>(main->UnloadMainWindow(true));
        FlushDeletes();
        windows.reset();
        main.reset();
    }

    // Joins through the main window, which acts as the opener, and then picks the new form out of
    // windows, taking the last one as the newest. JoinChannel() takes both strings by non-const
    // reference, hence the local copies. A failed join is recorded but does not stop the test
    // here, so callers must check for null.
    ChatForm* Join(const std::string& longName) {
        std::string dirName;
        std::string name = longName;
        EXPECT_TRUE(WindowOpened(JoinChannel(state.dataDir, dirName, name, port, *main)));
        std::vector<ChatForm*> forms = windows->Forms();
        return forms.empty() ? nullptr : forms.back();
    }
};

class AccessibilityUiTest : public ::testing::Test {
  protected:
    // Shared by all copies of a test, which is how they see each other. Declared before programs,
    // so it is destroyed after them and the directory is still there while each copy signs off.
    TempChatRoot chat;
    // Held by pointer so that the Program& from an earlier Start() stays valid when a later one
    // makes the vector grow.
    std::vector<std::unique_ptr<Program>> programs;

    Program& Start(const std::string& nickname, const std::string& login) {
        programs.push_back(std::make_unique<Program>());
        Program& program = *programs.back();
        Platform platform{"Win32", [login] { return NetUser{login, "Default"}; }};
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a reference. Signing on comes first since the main window is built
        // from the resulting state.
        EXPECT_EQ(SignOn({chat.root(), nickname, platform}, program.port, program.state),
                  SignOnOutcome::SignedOn);
        program.main = std::make_unique<ChatMDIForm>(program.state, program.port);
        program.windows = std::make_unique<ChannelWindows>(*program.main, program.dialogs);
        program.list = new ChanForm(*program.main, program.windows->Registry());
        program.main->AddChild(program.list);
        program.main->SetChannelList(program.list);
        program.main->resize(900, 600);
        // Without being shown, the controls would count as invisible and Unnamed() would skip
        // them, letting a missing name pass.
        program.main->show();
        return program;
    }

    // Sends a line by pressing Return in the input box, as a user does, so the form's own key
    // handling is exercised. A failed ASSERT leaves only this helper; the calling test goes on.
    static void Say(ChatForm* form, const QString& text) {
        auto* send = form->findChild<QPlainTextEdit*>("TxtSend");
        ASSERT_NE(send, nullptr);
        send->setPlainText(text);
        QTest::keyClick(send, Qt::Key_Return);
    }
};

TEST_F(AccessibilityUiTest, TheMessageAreaAndTheMemberListAreRead) {
    Program& ann = Start("Ann", "ann");
    Program& bob = Start("Bob", "bob");
    ChatForm* annWindow = ann.Join("Lobby Talk");
    ChatForm* bobWindow = bob.Join("Lobby Talk");
    ASSERT_NE(annWindow, nullptr);
    ASSERT_NE(bobWindow, nullptr);
    // Ann's window was opened before Bob joined, so her member list has to be refreshed before it
    // can show him.
    annWindow->NamesTick();
    Say(bobWindow, "hello there");
    // Bob's line reaches Ann's message area when her window takes its receive step; the test takes
    // that step by hand instead of waiting.
    annWindow->ReceiveTick();
    Say(annWindow, "hi Bob");

    QAccessibleInterface* messages =
        Reached(ann.main.get(), annWindow->findChild<QWidget*>("TxtRecv"));
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(messages->role(), QAccessible::EditableText);
    EXPECT_EQ(Name(messages), "Messages");
    QAccessibleTextInterface* text = messages->textInterface();
    ASSERT_NE(text, nullptr);
    const QString shown = text->text(0, text->characterCount());
    EXPECT_TRUE(shown.contains("<Bob> hello there")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("> hi Bob")) << shown.toStdString();

    QAccessibleInterface* members =
        Reached(ann.main.get(), annWindow->findChild<QWidget*>("LstNames"));
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->role(), QAccessible::List);
    EXPECT_EQ(Name(members), "Members");
    // The first row addresses the whole channel, and Ann's own nickname is not among the rows of
    // her own window.
    EXPECT_EQ(Rows(members), (std::vector<QString>{"Everybody", "Bob"}));

    QAccessibleInterface* input =
        Reached(ann.main.get(), annWindow->findChild<QWidget*>("TxtSend"));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->role(), QAccessible::EditableText);
    // The wording is left open here: the input box must have some name and also some description.
    EXPECT_FALSE(Name(input).isEmpty());
    EXPECT_FALSE(input->text(QAccessible::Description).isEmpty());
}

TEST_F(AccessibilityUiTest, TheChannelGridAndTheLobbyAreRead) {
    Program& ann = Start("Ann", "ann");
    Start("Bob", "bob");
    // Only Ann joins the channel. Bob is signed on merely so that the lobby has a second row.
    ASSERT_NE(ann.Join("Secret"), nullptr);
    ChannelInfo info;
    info.longName = "Secret";
    info.topic = "plans";
    info.privateFlag = -1;
    // The information is written straight to the store, past the window, to give the channel a
    // topic and the private mark. The directory name must be the one joining "Secret" produced,
    // and 0 means the write succeeded.
    ASSERT_EQ(SaveChannelInfo(ann.state.dataDir, "SECRET.CNL", info), 0);
    // Both lists are read again by hand, since the grid knows nothing yet of the topic and flag
    // just saved.
    ann.list->RefreshChannelList();
    ann.list->RefreshLobby();

    QAccessibleInterface* grid =
        Reached(ann.main.get(), ann.list->findChild<QWidget*>("GrdChanls"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    EXPECT_EQ(Name(grid), "Channels");
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    // The header is not counted: one row for the Ask entry and one for the channel. It must hold
    // before the loop below asks for cells, where for example row 1, column 1 has to read
    // "Private".
    ASSERT_EQ(table->rowCount(), 2);
    const std::vector<std::vector<QString>> rows = {
        {"Ask", "", "Choose this item to join a channel by name"},
        {"Secret", "Private", "plans"},
    };
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(Name(cell), rows[row][column]) << "row " << row << " column " << column;
        }
    }

    QAccessibleInterface* lobby =
        Reached(ann.main.get(), ann.list->findChild<QWidget*>("LstNames"));
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->role(), QAccessible::List);
    EXPECT_FALSE(Name(lobby).isEmpty());
    // Unlike the member list of a channel, the lobby includes the user's own nickname.
    EXPECT_EQ(Rows(lobby), (std::vector<QString>{"Ann", "Bob"}));
}

TEST_F(AccessibilityUiTest, EveryControlOfTheMainWindowAndItsMenusHasAName) {
    Program& ann = Start("Ann", "ann");
    // An open channel window puts the chat controls into the tree, so they are checked along with
    // the frame.
    ASSERT_NE(ann.Join("Lobby Talk"), nullptr);
    EXPECT_EQ(Unnamed(ann.main.get()), std::vector<std::string>{});
    // Each menu is walked as a top of its own, so its items are checked even if the walk from the
    // main window does not lead into it.
    for (QMenu* menu : {ann.main->Menus().file, ann.main->Menus().user, ann.main->Menus().help}) {
        EXPECT_EQ(Unnamed(menu), std::vector<std::string>{}) << menu->title().toStdString();
    }
}

// A dialog as the program opens it, with the names of the controls beyond
// buttons, boxes and lists that Tab must reach.
struct DialogCase {
    // Serves both as the suffix of the test's name and as the text printed for the parameter.
    const char* name;
    // Builds the dialog only once the test has a signed-on copy, because the forms need its main
    // window, port or state.
    std::function<std::unique_ptr<QWidget>(Program&, const TempChatRoot&)> make;
    std::vector<QString> tabStops;
};

// googletest finds this by argument-dependent lookup; without it, a failing case would be printed
// as raw bytes.
void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

// Takes WithParamInterface and not TestWithParam, which would bring in a second ::testing::Test
// base beside the fixture's.
class AccessibleDialogTest : public AccessibilityUiTest,
                             public ::testing::WithParamInterface<DialogCase> {};

TEST_P(AccessibleDialogTest, EveryControlIsNamedAndTabReachesIt) {
    Program& ann = Start("Ann", "ann");
    // The local pointer deletes the dialog at the end of the test body, before the fixture
    // destroys the main window. The dialog detaches itself from its parent on deletion, so it is
    // not deleted twice.
    std::unique_ptr<QWidget> dialog = GetParam().make(ann, chat);
    // show() returns at once, where running the dialog modally would block the checks below.
    dialog->show();

    EXPECT_EQ(Unnamed(dialog.get()), std::vector<std::string>{});

    const std::vector<QWidget*> chain = TabChain(dialog.get());
    auto reached = [&chain](const QWidget* widget) {
        return std::find(chain.begin(), chain.end(), widget) != chain.end();
    };
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(widget) != nullptr ||
                             qobject_cast<QLineEdit*>(widget) != nullptr ||
                             qobject_cast<QComboBox*>(widget) != nullptr;
        // Hidden and disabled controls are left out here because TabChain() leaves them out as
        // well.
        if (!control || !widget->isVisibleTo(dialog.get()) || !widget->isEnabled()) continue;
        // A widget with a focus proxy passes focus on and is no stop of its own, like the line
        // edit inside an editable combo box.
        if (widget->focusProxy() != nullptr) continue;
        EXPECT_TRUE(reached(widget)) << widget->objectName().toStdString();
    }
    // Lists, text areas and font panels match none of the casts above, so each case names its own.
    // The null check turns a renamed widget into a failure.
    for (const QString& name : GetParam().tabStops) {
        auto* widget = dialog->findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        EXPECT_TRUE(reached(widget)) << name.toStdString();
    }
}

// The chat-root question, with its Browse button.
std::unique_ptr<QWidget> DirectoryPrompt(Program& p, const TempChatRoot& /*chat*/) {
    auto form = std::make_unique<GetInfoForm>(
        "Chat cannot find the chat data directory, please enter it: ", "Quorvel - Data Directory",
        "", std::nullopt, p.main.get());
    // Called before the test shows the form, so the extra button is there for both the name check
    // and the Tab check. The Prompt case covers the same form without it.
    form->OfferBrowse();
    return form;
}

// The last argument makes the test names, as in
// Dialogs/AccessibleDialogTest.EveryControlIsNamedAndTabReachesIt/Kick, so each case's name must
// be unique and hold only letters, digits or underscores. An empty third field means the general
// check of buttons, line edits and combo boxes is enough for that dialog.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, AccessibleDialogTest,
    ::testing::Values(DialogCase{"Kick",
                                 [](Program& p, const TempChatRoot&) {
                                     return std::make_unique<KickForm>(
                                         "Kick Bob", 5, TextEncoding::kWindows1252, p.main.get());
                                 },
                                 {"KickText"}},
                      DialogCase{"Withhold",
                                 [](Program& p, const TempChatRoot&) {
                                     return std::make_unique<WithholdForm>("Withhold Bob",
                                                                           p.main.get());
                                 },
                                 {}},
                      DialogCase{"Private",
                                 [](Program& p, const TempChatRoot&) {
                                     return std::make_unique<PrivateForm>(
                                         p.port, TextEncoding::kWindows1252, p.main.get());
                                 },
                                 {}},
                      DialogCase{"Rights",
                                 [](Program& p, const TempChatRoot& chat) {
                                     return std::make_unique<RightsForm>(chat.adminFile(),
                                                                         TextEncoding::kWindows1252,
                                                                         p.main.get());
                                 },
                                 {"cmbNames"}},
                      DialogCase{"Fonts",
                                 [](Program& p, const TempChatRoot&) {
                                     return std::make_unique<FontsForm>(*p.main, *p.windows);
                                 },
                                 {"PnlFonts_0", "PnlFonts_1", "PnlFonts_2", "PnlFonts_3"}},
                      DialogCase{"Prompt",
                                 [](Program& p, const TempChatRoot&) {
                                     return std::make_unique<GetInfoForm>(
                                         "Enter a new topic: ", "Quorvel - Change Topic", "",
                                         std::nullopt, p.main.get());
                                 },
                                 {"BoxText"}},
                      DialogCase{"DirectoryPrompt", DirectoryPrompt, {"BoxText"}},
                      DialogCase{"About",
                                 [](Program& p, const TempChatRoot&) {
                                     return std::make_unique<AboutForm>(MakeAboutTexts(p.state),
                                                                        p.main.get());
                                 },
                                 {}},
                      DialogCase{"Help",
                                 [](Program& p, const TempChatRoot&) {
                                     return std::make_unique<HelpForm>(p.main.get());
                                 },
                                 {"HelpText"}}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// The font panels answer the keyboard as they answer a click.
TEST_F(AccessibilityUiTest, SpaceOnAFontPanelOpensTheFontChooser) {
    Program& ann = Start("Ann", "ann");
    FontsForm form(*ann.main, *ann.windows);
    form.show();
    auto* panel = form.findChild<QWidget*>("PnlFonts_2");
    ASSERT_NE(panel, nullptr);
    bool asked = false;
    // Queued before the key press because the chooser is modal: keyClick() does not return until
    // it closes, so only a callback run from its event loop can look at it.
    test::RunSoon([&asked] {
        QWidget* chooser = QApplication::activeModalWidget();
        asked = chooser != nullptr && chooser->objectName() == "CMDialogFont";
        // Closes whichever modal window is up, even the wrong one, so that a mistake shows as
        // asked being false and not as a test that hangs.
        if (chooser != nullptr) chooser->close();
    });
    panel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(panel, Qt::Key_Space);
    EXPECT_TRUE(asked);
}

}  // namespace
}  // namespace quorvel
