// The lobby half of the channel list window, driven as a person would.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "channel/ui/channel_windows.h"
#include "core/session/signon.h"
#include "frame/ui/chat_mdi_form.h"
#include "lobby/lobby_input.h"
#include "lobby/ui/chan_form.h"
#include "store/store.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::Record;
using test::TempChatRoot;
using test::WriteBytes;

class ChanFormLobbyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Platform platform{"Win32", [] { return NetUser{"ann", "Default"}; }};
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // signed-on state.
        ASSERT_EQ(SignOn({chat.root(), "Ann", platform}, port, state), SignOnOutcome::SignedOn);
        main = std::make_unique<ChatMDIForm>(state, port);
        host = std::make_unique<ChannelWindows>(*main, dialogs);
        // No channel window is opened here; the factory only notes the directory name, so a test
        // can check which channel would have opened.
        main->SetChannelWindowFactory([this](const std::string& dir) { opened.push_back(dir); });
    }
    void TearDown() override {
        // An open popup is application-wide state, so it is closed while the windows still exist
        // and before the next test begins.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }

    void OpenChannelList() {
        form = new ChanForm(*main, host->Registry());
        main->AddChild(form);
        main->SetChannelList(form);
        main->show();
        // The program's first turn of the event loop after showing the
        // window, where the list takes its first look at the share.
        QCoreApplication::processEvents();
        names = form->findChild<QListWidget*>("LstNames");
        input = form->findChild<QLineEdit*>("TxtSend");
        grid = form->findChild<QTableWidget*>("GrdChanls");
        ASSERT_NE(names, nullptr);
        ASSERT_NE(input, nullptr);
        ASSERT_NE(grid, nullptr);
    }
    void ActivateMainWindow() {
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        main->Area()->setActiveSubWindow(form);
        input->setFocus();
    }
    void Mailbox(const std::string& file, const std::string& nick, const std::string& user) {
        WriteBytes(chat.data(file), Record(user) + Record(nick));
    }
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        items.reserve(static_cast<std::size_t>(names->count()));
        for (int i = 0; i < names->count(); ++i)
            items.push_back(names->item(i)->text().toStdString());
        return items;
    }
    QPoint ItemCentre(int item) const { return names->visualItemRect(names->item(item)).center(); }
    // The pointer over an item, as the person moves it there before clicking.
    QPoint PointAt(int item) const {
        QPoint local = ItemCentre(item);
        QCursor::setPos(names->viewport()->mapToGlobal(local));
        return local;
    }
    QAction* Whois() const { return form->findChild<QAction*>("mnuUser_0"); }

    // Members are destroyed in reverse order: the ChannelWindows goes before the dialogs and the
    // main window it was given, and the state, the port and the directory outlive them all.
    TempChatRoot chat;
    FakePort port;
    SignOnState state;
    std::unique_ptr<ChatMDIForm> main;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<ChannelWindows> host;
    std::vector<std::string> opened;
    ChanForm* form = nullptr;
    QListWidget* names = nullptr;
    QLineEdit* input = nullptr;
    QTableWidget* grid = nullptr;
};

TEST_F(ChanFormLobbyTest, ListsEverySignedOnUserInThreeColumnsFromTheStart) {
    const std::vector<std::string> nicks{"Bob", "Cid", "Dan", "Eve", "Fay", "Gus", "Hal", "Ivy"};
    for (const std::string& nick : nicks) Mailbox(nick + ".CMM", nick, nick + " (Win32)");
    OpenChannelList();

    std::vector<std::string> expected{"Ann"};
    expected.insert(expected.end(), nicks.begin(), nicks.end());
    EXPECT_EQ(Items(), expected);
    EXPECT_EQ(form->SelectedLobbyItem(), 0);
    auto* timer = form->findChild<QTimer*>("TmrNames");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1200);
    EXPECT_TRUE(timer->isActive());

    // Down the first column, then on in the next, a third of the width each.
    form->resize(form->width(), form->height());
    QApplication::processEvents();
    // Whole pixels: a viewport 500 wide gives 166, and the two left over belong to no column.
    const int column = names->viewport()->width() / 3;
    EXPECT_EQ(names->gridSize().width(), column);
    int next = 1;
    // Walks down the first column until an item has another x. The two asserts after the loop make
    // sure that it moved at all and that a second column exists, so that item next is the top of
    // that column.
    while (next < names->count() && ItemCentre(next).x() == ItemCentre(0).x()) {
        EXPECT_GT(ItemCentre(next).y(), ItemCentre(next - 1).y());
        ++next;
    }
    ASSERT_GT(next, 1);
    ASSERT_LT(next, names->count());
    EXPECT_EQ(ItemCentre(next).x(), ItemCentre(0).x() + column);
    EXPECT_EQ(ItemCentre(next).y(), ItemCentre(0).y());
}

// Start-up shows the main window before the list first looks at the share.
// That look comes on the first turn of the event loop, long before either
// timer is due, so the window is never left with an empty list.
TEST_F(ChanFormLobbyTest, TheFirstTurnAfterShowingFillsTheGridAndTheLobby) {
    Mailbox("BOB.CMM", "Bob", "bob (Win32)");
    std::filesystem::create_directory(chat.data("LUNCH.CNL"));
    WriteBytes(chat.data("LUNCH.CNL/LONGNAME.ID"), Record("Lunch"));
    WriteBytes(chat.data("LUNCH.CNL/INFO.ID"), std::string("\x00\x00", 2));
    form = new ChanForm(*main, host->Registry());
    main->AddChild(form);
    main->SetChannelList(form);
    main->PlaceAndShow();
    names = form->findChild<QListWidget*>("LstNames");
    grid = form->findChild<QTableWidget*>("GrdChanls");
    ASSERT_NE(names, nullptr);
    ASSERT_NE(grid, nullptr);

    QCoreApplication::processEvents();
    EXPECT_EQ(grid->findItems("Lunch", Qt::MatchExactly).size(), 1);
    EXPECT_EQ(Items(), (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(form->SelectedLobbyItem(), 0);
}

TEST_F(ChanFormLobbyTest, SelectedUserStaysSelectedAcrossARename) {
    Mailbox("BOB.CMM", "Bob", "bob (Win32)");
    Mailbox("CID.CMM", "Cid", "cid (Win32)");
    OpenChannelList();
    names->setCurrentRow(1);
    // The same file and the same user under another nickname. Zed sorts after Cid, so the person
    // moves from row 1 to row 2 and the selection has to go along.
    Mailbox("BOB.CMM", "Zed", "bob (Win32)");
    form->RefreshLobby();
    EXPECT_EQ(Items(), (std::vector<std::string>{"Ann", "Cid", "Zed"}));
    EXPECT_EQ(form->SelectedLobbyItem(), 2);
}

TEST_F(ChanFormLobbyTest, DeleteBotAfterAnAnagramRenameDeletesTheBotShown) {
    state.rights.manageBots = 1;
    Mailbox("BAC.CMM", "baC", "bot: ann (Win32)");
    Mailbox("ROBO.CMM", "Robo", "bot: ann (Win32)");
    OpenChannelList();
    // Capitals sort before small letters, so baC comes last here. As Cab it moves ahead of Robo,
    // with the same byte sum: 98 + 97 + 67 = 262.
    ASSERT_EQ(Items(), (std::vector<std::string>{"Ann", "Robo", "baC"}));

    // The same letters in another order sort the bot elsewhere, yet leave
    // the change sum as it was.
    Mailbox("BAC.CMM", "Cab", "bot: ann (Win32)");
    form->RefreshLobby();
    EXPECT_EQ(Items(), (std::vector<std::string>{"Ann", "Cab", "Robo"}));

    // Row 2 was baC before the refresh and is Robo now. Acting on the old order would delete
    // BAC.CMM instead.
    names->setCurrentRow(2);
    auto* deleteBot = form->findChild<QAction*>("mnuBot_1");
    ASSERT_NE(deleteBot, nullptr);
    // QAction::trigger does nothing on a disabled action, so this tells a missing right apart from
    // a deletion that failed.
    ASSERT_TRUE(deleteBot->isEnabled());
    deleteBot->trigger();
    EXPECT_FALSE(std::filesystem::exists(chat.data("ROBO.CMM")));
    EXPECT_TRUE(std::filesystem::exists(chat.data("BAC.CMM")));
}

struct PopupCase {
    const char* name;
    bool maximized;
    bool doubleClick;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ChanFormPopupTest : public ChanFormLobbyTest,
                          public ::testing::WithParamInterface<PopupCase> {};

TEST_P(ChanFormPopupTest, UserMenuPopsUpAtThePointerAndItsWhoisWorks) {
    state.rights.checkUsername = 1;
    Mailbox("BOB.CMM", "Bob", "bob (Win32)");
    OpenChannelList();
    if (GetParam().maximized) form->showMaximized();
    ActivateMainWindow();
    names->setCurrentRow(1);
    // Takes the focus off the input line, so that finding it there after the click shows that the
    // click put it back.
    main->Area()->setFocus();

    const QPoint at = PointAt(1);
    if (GetParam().doubleClick) {
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, at);
    } else {
        QTest::mouseClick(names->viewport(), Qt::RightButton, {}, at);
    }

    EXPECT_TRUE(input->hasFocus());
    QMenu* user = main->Menus().user;
    // The click has returned with the menu still open, so the menu must not be run with a blocking
    // exec; the test would then hang before this line.
    ASSERT_EQ(QApplication::activePopupWidget(), user);
    EXPECT_EQ(user->pos(), QCursor::pos());
    ASSERT_FALSE(user->actions().isEmpty());
    QAction* whois = user->actions().first();
    EXPECT_EQ(whois->text(), "&Whois...");
    EXPECT_EQ(whois->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_TRUE(whois->isEnabled());

    user->close();
    // The name reported is the first record of Bob's mailbox, and the message goes to the fake
    // port, so no dialog has to be closed.
    whois->trigger();
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].text, "Bob's realname is bob (Win32)");
    EXPECT_EQ(port.messages[0].title, "Quorvel - RealName");
    EXPECT_EQ(port.messages[0].icon, MessageIcon::Information);
}

INSTANTIATE_TEST_SUITE_P(Window, ChanFormPopupTest,
                         ::testing::Values(PopupCase{"RightClick", false, false},
                                           PopupCase{"RightClickMaximized", true, false},
                                           PopupCase{"DoubleClick", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChanFormLobbyTest, WhoisIsDisabledWithoutTheRight) {
    OpenChannelList();
    ASSERT_NE(Whois(), nullptr);
    // Signing on does not grant this right by itself; the popup test has to set checkUsername
    // before it opens the window.
    EXPECT_FALSE(Whois()->isEnabled());
}

TEST_F(ChanFormLobbyTest, LeftClickOnTheListLeavesTheFocusOnTheLineAndPopsNothing) {
    Mailbox("BOB.CMM", "Bob", "bob (Win32)");
    OpenChannelList();
    ActivateMainWindow();
    main->Area()->setFocus();
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, PointAt(1));
    EXPECT_TRUE(input->hasFocus());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(form->SelectedLobbyItem(), 1);
}

TEST_F(ChanFormLobbyTest, ArrowKeysMoveTheGridAndLeaveATypedLineAlone) {
    std::filesystem::create_directory(chat.data("ONE.CNL"));
    OpenChannelList();
    QTest::keyClicks(input, "/jo");
    // Position 1 is neither end of the text, so a jump to the start or the end would show.
    input->setCursorPosition(1);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}) {
        // Read before each key, because RowAfterArrow works out the expected row from it. The test
        // thus checks that the keys follow that function, not the function's own rule.
        const int before = form->SelectedRow();
        QTest::keyClick(input, key);
        EXPECT_EQ(form->SelectedRow(),
                  RowAfterArrow(key == Qt::Key_Up ? LobbyArrow::Up : LobbyArrow::Down, before, 2));
        EXPECT_EQ(input->text(), "/jo");
        EXPECT_EQ(input->cursorPosition(), 1);
    }
}

TEST_F(ChanFormLobbyTest, JoinInLowerCaseCreatesTheChannelAndEmptiesTheLine) {
    OpenChannelList();
    QTest::keyClicks(input, "/join sales");
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_TRUE(port.asked.empty());
    EXPECT_TRUE(DirectoryExists(DataPath{state.dataDir, "SALES.CNL"}));
    EXPECT_EQ(opened, std::vector<std::string>{"SALES.CNL"});
    EXPECT_EQ(input->text(), "");
}

TEST_F(ChanFormLobbyTest, JoinWithOnlySpacesAsksForTheName) {
    OpenChannelList();
    QTest::keyClicks(input, "/JOIN    ");
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_EQ(port.asked.size(), 1U);
    EXPECT_EQ(port.asked[0].prompt, "Enter the name of the channel to join: ");
    EXPECT_TRUE(opened.empty());
    // Emptied although no channel was opened, whereas the refused nickname and the unknown command
    // below keep their text.
    EXPECT_EQ(input->text(), "");
}

TEST_F(ChanFormLobbyTest, ANameTheChatCannotCarryIsRefusedAndTheLineKept) {
    OpenChannelList();
    const QString typed = QString::fromUtf16(u"/nick \u0396\u03c9\u03ae");
    // Pasted: the keyboard of the test types only ASCII.
    input->insert(typed);
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(state.nickname, "Ann");
    EXPECT_EQ(input->text(), typed);
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].title, "Quorvel - Text");
    EXPECT_NE(port.messages[0].text.find("U+0396, U+03C9, U+03AE"), std::string::npos);
}

TEST_F(ChanFormLobbyTest, AMistypedCommandIsToldAndTheLineKept) {
    OpenChannelList();
    QTest::keyClicks(input, "/jion sales");
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(input->text(), "/jion sales");
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].title, "Quorvel - Command");
}

TEST_F(ChanFormLobbyTest, NickFromTheLineRenamesAndTheListFollows) {
    OpenChannelList();
    QTest::keyClicks(input, "/nick Zed");
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(state.nickname, "Zed");
    // Refreshes by hand instead of waiting for the 1200 ms timer.
    form->RefreshLobby();
    EXPECT_EQ(Items(), std::vector<std::string>{"Zed"});
    EXPECT_EQ(form->SelectedLobbyItem(), 0);
}

// The program is ended while a lobby command's prompt is up: the window is
// deleted in that nested event loop, and its line must not be touched after.
TEST(ChanFormLobbyLifetimeTest, ProgramEndedDuringALineCommandLeavesNothingToTouch) {
    class EndingPort : public FakePort {
      public:
        std::function<void()> duringAsk;
        std::optional<std::string> AskText(const std::string& prompt, const std::string& title,
                                           const std::string& defaultText,
                                           std::optional<char> passwordChar) override {
            auto answer = FakePort::AskText(prompt, title, defaultText, passwordChar);
            // The hook is emptied before it runs, so a second prompt cannot start it again. It
            // runs before the answer is returned, so the code waiting for that answer resumes with
            // the window already gone.
            if (auto during = std::exchange(duringAsk, nullptr)) during();
            return answer;
        }
    };
    TempChatRoot chat;
    EndingPort port;
    SignOnState state;
    Platform platform{"Win32", [] { return NetUser{"ann", "Default"}; }};
    ASSERT_EQ(SignOn({chat.root(), "Ann", platform}, port, state), SignOnOutcome::SignedOn);
    ChatMDIForm main(state, port);
    test::ScriptedDialogs dialogs;
    ChannelWindows host(main, dialogs);
    // A QPointer turns null when its object is destroyed, so the test can ask about the form
    // afterwards without touching freed memory.
    QPointer<ChanForm> form = new ChanForm(main, host.Registry());
    main.AddChild(form);
    auto* input = form->findChild<QLineEdit*>("TxtSend");
    ASSERT_NE(input, nullptr);
    port.duringAsk = [&] {
        main.UnloadMainWindow(true);
        // Deletions put off with deleteLater wait for an event loop; this carries them out at
        // once, while the command is still inside its prompt.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // No name follows, so the command has to ask for one, and that prompt runs the hook.
    input->setText("/JOIN ");

    QTest::keyClick(input, Qt::Key_Return);

    // Confirms that the form really was deleted during its own key handling; if it had survived,
    // the test would have shown nothing.
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(main.IsSignedOff());
}

}  // namespace
}  // namespace quorvel
