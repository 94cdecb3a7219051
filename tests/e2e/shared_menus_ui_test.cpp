// The shared menus driven through the real windows: the channel list window
// and channel windows in one main window, as sign-on leaves them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "channel/control_message.h"
#include "channel/ui/channel_windows.h"
#include "channel/ui/chat_form.h"
#include "core/channels/channel_store.h"
#include "core/session/platform.h"
#include "core/session/signon.h"
#include "core/settings/ini.h"
#include "dialogs/ui/rights_form.h"
#include "frame/ui/chat_mdi_form.h"
#include "lobby/ui/chan_form.h"
#include "store/store.h"
#include "tests/channel/ui_copies.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::TempChatRoot;

// Deferred deletions are not carried out by processEvents() alone when no event loop is running,
// so they are sent explicitly. The second pass takes the deletions that were queued while the
// other events were handled.
void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The item of menu with that object name, or null.
QAction* Item(const QMenu* menu, const QString& name) {
    // Only the menu's own entries are searched, not those of its submenus. Hidden entries are
    // found too, so a test can tell a hidden item from one that does not exist.
    for (QAction* action : menu->actions()) {
        if (action->objectName() == name) return action;
    }
    return nullptr;
}

// One signed-on copy with its main window, its channel windows and its
// channel list window.
struct Program {
    FakePort port;
    SignOnState state;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<ChatMDIForm> main;
    std::unique_ptr<ChannelWindows> windows;
    // Watches the window without owning it and turns null once the window is deleted, which is how
    // the tests see that an exit really took it away.
    QPointer<ChanForm> list;

    // Signs off unless the test already ended the program, then lets queued deletions run while
    // the main window still exists. The channel windows are released before the main window they
    // refer to, and the port and state outlive both.
    ~Program() {
        if (main && !main->IsSignedOff()) static_cast<void>(main->UnloadMainWindow(true));
        FlushDeletes();
        windows.reset();
        main.reset();
    }

    // Opens a title of the menu bar as a click on it would, and closes it again.
    void OpenTitle(QMenu* menu) const {
        // popup() returns at once, where exec() would wait for a choice. Showing the menu is
        // enough to set off whatever the windows do when it opens, so it can be hidden straight
        // away.
        menu->popup(main->mapToGlobal(QPoint(0, 0)));
        menu->hide();
    }
};

class SharedMenusUiTest : public ::testing::Test {
  protected:
    TempChatRoot chat;
    // Held by pointer, so the references that Start returns stay valid when a second copy makes
    // the vector grow. Declared after the chat root and therefore destroyed before it, so the
    // copies sign off while their files are still there.
    std::vector<std::unique_ptr<Program>> programs;

    Program& Start(const std::string& nickname, const std::string& login,
                   const std::string& rights = "") {
        // The rights must be on disk before the sign-on below. An empty string writes nothing for
        // this account.
        if (!rights.empty()) chat.SetRights(login, rights);
        programs.push_back(std::make_unique<Program>());
        Program& program = *programs.back();
        Platform platform{"Win32", [login] { return NetUser{login, "Default"}; }};
        EXPECT_EQ(SignOn({chat.root(), nickname, platform}, program.port, program.state),
                  SignOnOutcome::SignedOn);
        program.main = std::make_unique<ChatMDIForm>(program.state, program.port);
        program.windows = std::make_unique<ChannelWindows>(*program.main, program.dialogs);
        program.list = new ChanForm(*program.main, program.windows->Registry());
        program.main->AddChild(program.list);
        program.main->SetChannelList(program.list);
        program.main->resize(900, 600);
        program.main->show();
        return program;
    }

    static ChatForm* Join(Program& program, const std::string& longName) {
        return test::JoinByName(program, longName);
    }
};

TEST_F(SharedMenusUiTest, TheChannelListWindowsOwnCloseIsRefused) {
    Program& ann = Start("Ann", "ann");

    EXPECT_FALSE(ann.list->close());
    // Had the close queued a deletion, it would take effect here and leave the pointer null.
    FlushDeletes();

    ASSERT_FALSE(ann.list.isNull());
    EXPECT_TRUE(ann.list->isVisible());
    EXPECT_FALSE(ann.main->IsSignedOff());
}

TEST_F(SharedMenusUiTest, ExitWithAWithheldChannelKeepsEverythingOpen) {
    // A withhold is obeyed only from an account that owns its mailbox.
    Program& bob = Start("Bob", ProcessLoginName(), "SUP;");
    Program& ann = Start("Ann", "ann");
    ChatForm* bobWindow = Join(bob, "Lobby Talk");
    QPointer<ChatForm> withheld = Join(ann, "Lobby Talk");
    QPointer<ChatForm> free = Join(ann, "Other");
    ASSERT_NE(bobWindow, nullptr);
    ASSERT_FALSE(withheld.isNull());
    ASSERT_FALSE(free.isNull());
    // Puts the record straight into Ann's mailbox for this channel, with Bob's mailbox path as its
    // sender. Code 2 withholds and code 3, further down, releases. Nothing happens until
    // ReceiveTick reads the mailbox, so the test needs no waiting.
    DeliverRecord(chat.dataDir(), withheld->Engine().state().MailboxPath,
                  HoldRecord('2', bobWindow->Engine().state().MailboxPath));
    withheld->ReceiveTick();
    ASSERT_TRUE(withheld->Engine().withheld());

    // Exit chosen in the channel list window's File menu.
    ann.main->Area()->setActiveSubWindow(ann.list);
    QAction* exit = Item(ann.main->Menus().file, "mnuFile_10");
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), "E&xit");
    exit->trigger();
    FlushDeletes();

    // Asked first whether to leave the two channels, then refused.
    ASSERT_EQ(ann.port.messages.size(), 2U);
    EXPECT_EQ(ann.port.messages[0].text, "Exit Quorvel and leave the 2 channels you are in?");
    EXPECT_EQ(ann.port.messages[1].text, "You cannot quit the channel, you are withheld.");
    EXPECT_FALSE(ann.main->IsSignedOff());
    EXPECT_TRUE(ann.main->isVisible());
    EXPECT_FALSE(ann.list.isNull());
    EXPECT_FALSE(withheld.isNull());
    EXPECT_FALSE(free.isNull());
    // Ann is not withheld in this channel, yet she must still be in it. An exit that left the
    // channels one by one until it met the refusal would have dropped this mailbox already.
    EXPECT_TRUE(FileHeld(chat.data("OTHER.CNL/ANN.CMM")));
    EXPECT_TRUE(FileHeld(chat.data("ANN.CMM")));

    // Without the withhold the same item ends the program.
    DeliverRecord(chat.dataDir(), withheld->Engine().state().MailboxPath,
                  HoldRecord('3', bobWindow->Engine().state().MailboxPath));
    // The release, too, counts only once it has been read. The same Exit action can be triggered
    // again because the refused exit left its window alive.
    withheld->ReceiveTick();
    exit->trigger();
    FlushDeletes();
    EXPECT_TRUE(ann.main->IsSignedOff());
    EXPECT_TRUE(ann.list.isNull());
    EXPECT_FALSE(FileExists(chat.data("ANN.CMM")));
}

// Ctrl+A, Ctrl+C and Ctrl+X in the input line, as a person edits a line:
// they select, copy and cut, and neither Add bot, Clear messages nor Exit
// happens. Only with nothing to edit are they the menus' keys again, and
// then what cannot be undone is asked about first.
TEST_F(SharedMenusUiTest, EditingKeysInTheInputLineEditAndTheMenusAskFirst) {
    Program& ann = Start("Ann", "ann", "0;0;0;1;");  // may manage bots
    ChatForm* form = Join(ann, "Lobby Talk");
    ASSERT_NE(form, nullptr);
    // Shortcuts are matched only in the active window, so the key presses wait until the window
    // system has really activated it.
    QApplication::setActiveWindow(ann.main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(ann.main.get()));
    ann.main->Area()->setActiveSubWindow(form);
    auto* input = form->findChild<QPlainTextEdit*>("TxtSend");
    auto* recv = form->findChild<QPlainTextEdit*>("TxtRecv");
    ASSERT_NE(input, nullptr);
    input->setFocus();
    // Gives the conversation some text, since an unwanted Clear messages could not be noticed in
    // an empty one.
    form->Engine().ShowLine("<Bob> earlier");
    QApplication::processEvents();
    const QString conversation = recv->toPlainText();
    ASSERT_FALSE(conversation.isEmpty());

    QTest::keyClicks(input, "hello world");
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(input->textCursor().selectedText(), "hello world");
    QTest::keyClick(input, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "hello world");
    // Cutting the selected text also empties the line, which is the state the second half of the
    // test starts from.
    QTest::keyClick(input, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(input->toPlainText(), "");
    EXPECT_TRUE(ann.port.asked.empty()) << "Add bot asked for a name";
    EXPECT_TRUE(ann.port.messages.empty());
    EXPECT_EQ(recv->toPlainText(), conversation);
    EXPECT_FALSE(ann.main->IsSignedOff());

    // Nothing to edit: the keys are the menus', which ask first.
    ann.port.questionAnswers = {MessageAnswer::No, MessageAnswer::No};
    QTest::keyClick(input, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_X, Qt::ControlModifier);
    FlushDeletes();
    ASSERT_EQ(ann.port.messages.size(), 2U);
    EXPECT_EQ(ann.port.messages[0].title, "Quorvel - Clear messages");
    EXPECT_EQ(ann.port.messages[1].text, "Exit Quorvel and leave the channel you are in?");
    EXPECT_EQ(recv->toPlainText(), conversation);
    EXPECT_FALSE(ann.main->IsSignedOff());
    // The channel's directory carries its name without the space, cut to eight letters. The held
    // mailbox in it shows that Ann is still in the channel.
    EXPECT_TRUE(FileHeld(chat.data("LOBBYTAL.CNL/ANN.CMM")));

    // Yes goes on with the exit.
    QTest::keyClick(input, Qt::Key_X, Qt::ControlModifier);
    FlushDeletes();
    EXPECT_TRUE(ann.main->IsSignedOff());
}

// The parameter is true for a channel window and false for the channel list window.
class SharedMenusWhoisKeyTest : public SharedMenusUiTest,
                                public ::testing::WithParamInterface<bool> {};

// Every child window's control menu also has a close item; its key must
// not take Ctrl+W from Whois, in either kind of window.
TEST_P(SharedMenusWhoisKeyTest, CtrlWAsksWhoTheSelectedUserIs) {
    const bool inChannel = GetParam();
    Program& bob = Start("Bob", "bob");
    Program& ann = Start("Ann", "ann", "1;");  // may check user names
    ASSERT_NE(Join(bob, "Lobby Talk"), nullptr);
    ChatForm* form = Join(ann, "Lobby Talk");
    ASSERT_NE(form, nullptr);
    QApplication::setActiveWindow(ann.main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(ann.main.get()));
    QWidget* input = nullptr;
    if (inChannel) {
        // Fills the visible name list before a row is chosen in it. Row 1 is Bob, as Ann sorts
        // first.
        form->NamesTick();
        ann.main->Area()->setActiveSubWindow(form);
        form->findChild<QListWidget*>("LstNames")->setCurrentRow(1);
        input = form->findChild<QPlainTextEdit*>("TxtSend");
    } else {
        ann.list->RefreshLobby();
        ann.main->Area()->setActiveSubWindow(ann.list);
        auto* names = ann.list->findChild<QListWidget*>("LstNames");
        // Makes sure that row 1 is Bob, so that the answer checked below cannot be about Ann
        // herself.
        ASSERT_EQ(names->count(), 2);
        ASSERT_EQ(names->item(0)->text(), "Ann");
        names->setCurrentRow(1);
        input = ann.list->findChild<QLineEdit*>("TxtSend");
    }
    ASSERT_NE(input, nullptr);
    input->setFocus();

    // Qt triggers neither action when two of them claim the same key in one place. A close item
    // that kept Ctrl+W would therefore silence Whois as well, and no message would arrive.
    QTest::keyClick(input, Qt::Key_W, Qt::ControlModifier);

    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].text, "Bob's realname is bob (Win32)");
    EXPECT_EQ(ann.port.messages[0].title, "Quorvel - RealName");
    EXPECT_FALSE(form->isHidden());
    // The control menu still closes with a key of its own.
    QStringList keys;
    // An action can have several shortcuts, so all of them are gathered, not just the first.
    for (const QAction* action : form->systemMenu()->actions()) {
        for (const QKeySequence& key : action->shortcuts()) keys << key.toString();
    }
    EXPECT_FALSE(keys.contains("Ctrl+W"));
    EXPECT_TRUE(keys.contains("Ctrl+F4"));
}

INSTANTIATE_TEST_SUITE_P(Windows, SharedMenusWhoisKeyTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "ChannelWindow" : "ChannelList");
});

TEST_F(SharedMenusUiTest, BeepOnPingToggledInAChannelWindowShowsInTheChannelListOnOpening) {
    Program& ann = Start("Ann", "ann");
    ChatForm* form = Join(ann, "Lobby Talk");
    ASSERT_NE(form, nullptr);
    QMenu* settings = ann.main->Menus().settings;

    ann.main->Area()->setActiveSubWindow(form);
    QAction* channelBeep = Item(settings, "mnuSettings_1");
    ASSERT_NE(channelBeep, nullptr);
    EXPECT_FALSE(channelBeep->isChecked());
    channelBeep->trigger();
    EXPECT_TRUE(channelBeep->isChecked());
    // The choice is written to the personal settings file as soon as it is made, not at exit, and
    // as the word True.
    EXPECT_EQ(ReadIni("Settings", "PingSnd", "", ann.state.personalSettingsFile), "True");

    ann.main->Area()->setActiveSubWindow(ann.list);
    // Looked up again after the switch, because each window brings its own action under the same
    // object name. The first pointer still belongs to the channel window, as the second assertion
    // confirms.
    QAction* listBeep = Item(settings, "mnuSettings_1");
    ASSERT_NE(listBeep, nullptr);
    ASSERT_NE(listBeep, channelBeep);
    // The channel list window reads the tick only when its menu opens.
    EXPECT_FALSE(listBeep->isChecked());
    ann.OpenTitle(settings);
    EXPECT_TRUE(listBeep->isChecked());

    listBeep->trigger();
    EXPECT_FALSE(listBeep->isChecked());
    ann.main->Area()->setActiveSubWindow(form);
    // The channel window has to be active before the menu opens, since only the active window's
    // items are brought up to date. After that the engine's own flag must agree with the tick, or
    // the beep would still sound.
    ann.OpenTitle(settings);
    EXPECT_FALSE(channelBeep->isChecked());
    EXPECT_FALSE(form->Engine().beepOnPing());
}

TEST_F(SharedMenusUiTest, WindowMenuListsTheWindowsAndActivatesTheChosenOne) {
    Program& ann = Start("Ann", "ann");
    ChatForm* lobby = Join(ann, "Lobby Talk");
    ChatForm* other = Join(ann, "Other");
    ASSERT_NE(lobby, nullptr);
    ASSERT_NE(other, nullptr);
    // Fixes which window carries the tick in the list below.
    ann.main->Area()->setActiveSubWindow(other);
    QMenu* window = ann.main->Menus().window;

    ann.OpenTitle(window);

    QStringList texts;
    // Turns each entry into one string, so order, separators and ticks are compared together. The
    // third window's title already ends in a space and the tick adds another, hence the two spaces
    // before its star.
    for (const QAction* action : window->actions()) {
        texts << (action->isSeparator() ? QString("-") : action->text()) +
                     (action->isChecked() ? " *" : "");
    }
    EXPECT_EQ(texts,
              (QStringList{"&Cascade", "&Tile Horizontally", "Tile &Vertically", "&Arrange Icons",
                           "-", "&1 Channel List", "&2 Lobby Talk: ", "&3 Other:  *"}));

    // The object names count from 1 like the digits in the texts, so this is the first channel
    // window and not the third entry.
    Item(window, "WindowList_2")->trigger();
    EXPECT_EQ(ann.main->Area()->currentSubWindow(), lobby);
}

TEST_F(SharedMenusUiTest, CascadeStepsTheWindowsAndLeavesThemAUsefulSize) {
    Program& ann = Start("Ann", "ann");
    ASSERT_NE(Join(ann, "Lobby Talk"), nullptr);
    ChatForm* other = Join(ann, "Other");
    ASSERT_NE(other, nullptr);
    ann.main->Area()->setActiveSubWindow(other);
    // Creation order stays the same whichever window is active, so index 0 is the channel list, 1
    // is Lobby Talk and 2 is Other. The list window counts as a child too, which makes three.
    QList<QMdiSubWindow*> children = ann.main->Area()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(children.size(), 3);
    const QRect area = ann.main->Area()->viewport()->rect();

    Item(ann.main->Menus().window, "mnuWindow_0")->trigger();

    // The active window goes last, on top; each one a title bar further on.
    const QList<QMdiSubWindow*> pile{children[0], children[1], children[2]};
    int step = 0;
    for (int i = 0; i < pile.size(); ++i) {
        SCOPED_TRACE(i);
        const QRect place = pile[i]->geometry();
        EXPECT_GE(place.width(), area.width() / 2);
        EXPECT_GE(place.height(), area.height() / 2);
        EXPECT_LE(place.right(), area.right());
        EXPECT_LE(place.bottom(), area.bottom());
        if (i == 0) {
            EXPECT_EQ(place.topLeft(), QPoint(0, 0));
        } else {
            // The step is measured and not given as a number, because the height of a title bar
            // depends on the style. It has to be the same to the right as downwards.
            step = place.top() - pile[i - 1]->geometry().top();
            EXPECT_GT(step, 0);
            EXPECT_EQ(place.left() - pile[i - 1]->geometry().left(), step);
        }
    }
    EXPECT_EQ(ann.main->Area()->activeSubWindow(), other);
}

TEST_F(SharedMenusUiTest, TileHorizontallyStacksAndTileVerticallyPutsSideBySide) {
    Program& ann = Start("Ann", "ann");
    ASSERT_NE(Join(ann, "Lobby Talk"), nullptr);
    ASSERT_NE(Join(ann, "Other"), nullptr);
    QList<QMdiSubWindow*> children = ann.main->Area()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(children.size(), 3);
    const QRect area = ann.main->Area()->viewport()->rect();
    QMenu* window = ann.main->Menus().window;

    // Only the top edges are compared with thirds of the height. With a height of 500 they are 0,
    // 166 and 332, and the two pixels lost in the division are left to the layout.
    Item(window, "mnuWindow_1")->trigger();
    for (int i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(i);
        const QRect place = children[i]->geometry();
        EXPECT_EQ(place.left(), 0);
        EXPECT_EQ(place.width(), area.width());
        EXPECT_EQ(place.top(), i * (area.height() / 3));
    }

    // The same in the other direction, starting from the stacked layout, so nothing of the first
    // tiling may remain.
    Item(window, "mnuWindow_2")->trigger();
    for (int i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(i);
        const QRect place = children[i]->geometry();
        EXPECT_EQ(place.top(), 0);
        EXPECT_EQ(place.height(), area.height());
        EXPECT_EQ(place.left(), i * (area.width() / 3));
    }

    // Arrange Icons lines the minimized windows up along the bottom and
    // leaves the others where they are.
    children[1]->showMinimized();
    children[2]->showMinimized();
    // Taken after the other two are minimized, so that only a move made by Arrange Icons itself
    // can show up as a difference.
    const QRect listPlace = children[0]->geometry();
    Item(window, "mnuWindow_3")->trigger();
    EXPECT_EQ(children[0]->geometry(), listPlace);
    EXPECT_EQ(children[1]->geometry().bottom(), area.bottom());
    EXPECT_EQ(children[2]->geometry().bottom(), area.bottom());
    EXPECT_EQ(children[1]->geometry().left(), 0);
    // QRect's right() is the last column inside the rectangle, left plus width minus 1. Adding 1
    // means that the two windows touch without a gap or an overlap.
    EXPECT_EQ(children[2]->geometry().left(), children[1]->geometry().right() + 1);
}

TEST_F(SharedMenusUiTest, BotsItemsAnswerTheirKeysWhileTheSubmenuIsClosed) {
    Program& ann = Start("Ann", "ann", "0;0;0;1;");  // may manage bots
    QApplication::setActiveWindow(ann.main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(ann.main.get()));
    ann.main->Area()->setActiveSubWindow(ann.list);
    auto* input = ann.list->findChild<QLineEdit*>("TxtSend");
    ASSERT_NE(input, nullptr);
    input->setFocus();
    // Searched for below the window and not in a menu, because the item sits in a submenu that
    // this test never opens.
    auto* deleteBot = ann.list->findChild<QAction*>("mnuBot_1");
    ASSERT_NE(deleteBot, nullptr);
    int chosen = 0;
    QObject::connect(deleteBot, &QAction::triggered, [&chosen] { ++chosen; });

    QTest::keyClick(input, Qt::Key_D, Qt::ControlModifier);

    // Exactly one: zero would mean that the key is dead while the submenu is closed, and two that
    // it is bound twice.
    EXPECT_EQ(chosen, 1);
}

TEST_F(SharedMenusUiTest, UserMenuOfAChannelWindowFollowsTheSelectionWhenItOpens) {
    Program& bob = Start("Bob", "bob");
    Program& ann = Start("Ann", "ann", "0;3;");
    ASSERT_NE(Join(bob, "Lobby Talk"), nullptr);
    ChatForm* form = Join(ann, "Lobby Talk");
    ASSERT_NE(form, nullptr);
    // Both must be known as members before a row is selected. Index 0 is Ann herself and index 1
    // is Bob.
    ASSERT_EQ(form->Engine().members().items().size(), 2U);
    ann.main->Area()->setActiveSubWindow(form);
    QMenu* user = ann.main->Menus().user;
    QAction* kick = Item(user, "mnuUser_2");
    ASSERT_NE(kick, nullptr);

    form->Engine().members().SetSelectedIndex(0);
    // The items are brought up to date when the menu opens, so it is opened after each change of
    // selection and before they are read.
    ann.OpenTitle(user);
    EXPECT_FALSE(kick->isEnabled());
    EXPECT_FALSE(Item(user, "mnuUser_3")->isEnabled());

    form->Engine().members().SetSelectedIndex(1);
    ann.OpenTitle(user);
    EXPECT_TRUE(kick->isEnabled());
    // With 3 in the second field of her rights Ann gets the item before this one for Bob, but not
    // this one or the next.
    EXPECT_FALSE(Item(user, "mnuUser_3")->isEnabled());
    EXPECT_FALSE(Item(user, "mnuUser_4")->isEnabled());
}

TEST_F(SharedMenusUiTest, EditUserRightsOpensOneEditorBesideTheChat) {
    Program& sue = Start("Sue", "sue", "SUP;");
    RightsFormOpener opener(*sue.main);
    ChatForm* window = Join(sue, "Lobby Talk");
    ASSERT_NE(window, nullptr);
    QMenu* settings = sue.main->Menus().settings;

    // From the channel list window, then from the channel window: the one
    // editor comes forward, and the chat goes on beside it.
    sue.main->Area()->setActiveSubWindow(sue.list);
    QAction* fromList = Item(settings, "mnuSettings_10");
    ASSERT_NE(fromList, nullptr);
    EXPECT_EQ(fromList->text(), "&Edit user rights...");
    fromList->trigger();
    // Follows the editor so that its deletion after close() can be seen.
    QPointer<RightsForm> editor = opener.form();
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(editor->parentWidget(), sue.main.get());

    sue.main->Area()->setActiveSubWindow(window);
    QAction* fromChannel = Item(settings, "mnuSettings_10");
    ASSERT_NE(fromChannel, nullptr);
    ASSERT_NE(fromChannel, fromList);
    fromChannel->trigger();
    // The first check shows that the opener still has the same editor, the second that no other
    // one was left under the main window.
    EXPECT_EQ(opener.form(), editor.data());
    EXPECT_EQ(sue.main->findChildren<RightsForm*>().size(), 1);

    editor->close();
    FlushDeletes();
    EXPECT_TRUE(editor.isNull());
    // The closed editor has been deleted, so the opener must have let go of it and has to make a
    // new one here.
    fromChannel->trigger();
    ASSERT_NE(opener.form(), nullptr);
    EXPECT_TRUE(opener.form()->isVisible());
}

TEST_F(SharedMenusUiTest, EditUserRightsIsHiddenFromOthers) {
    // Every field is filled in, but without the SUP entry that Sue has above. The single rights do
    // not add up to this one.
    Program& ann = Start("Ann", "ann", "1;5;1;1;1;1;1;1;1;1;1;");
    // The opener is connected here as well, so a null form at the end means that the item did
    // nothing and not that nobody was listening.
    RightsFormOpener opener(*ann.main);
    ann.main->Area()->setActiveSubWindow(ann.list);
    QAction* item = Item(ann.main->Menus().settings, "mnuSettings_10");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isVisible());
    // Triggers the action directly, past the menu, to show that hiding it also keeps it from
    // working.
    item->trigger();
    EXPECT_EQ(opener.form(), nullptr);
}

}  // namespace
}  // namespace quorvel
