/*
 * Drives the channel list window with synthesized key presses, mouse clicks and timer ticks, and
 * checks the grid, the focus, the files on disk and the window's lifetime. The fixture signs a
 * user on in a temporary data directory, builds the main window and its channel host, and turns
 * every opened channel into an entry in a list. A test usually writes channel directories first,
 * then opens the window, then acts on it through the input line or the grid. Channels added after
 * that show up through an explicit refresh or, in the last two tests, through the event loop
 * alone.
 */
#include "lobby/ui/chan_form.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "channel/ui/channel_windows.h"
#include "core/session/signon.h"
#include "frame/ui/chat_mdi_form.h"
#include "store/store.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::ReadBytes;
using test::Record;
using test::TempChatRoot;
using test::WriteBytes;

// The length is given because a string built from the bare literal would end at its first zero
// byte and come out empty.
const std::string kPublic("\x00\x00", 2);
// These two bytes follow the topic and password records in INFO.ID; a channel that has them shows
// a key in the grid.
const std::string kPrivate("\xff\xff", 2);

class ChanFormTest : public ::testing::Test {
  protected:
    // Sign-on comes first, so the main window is built on a signed-on state. The fixed platform
    // and user names reappear in the log line that the Exit test compares.
    void SetUp() override {
        Platform platform{"Win32", [] { return NetUser{"ann", "Default"}; }};
        ASSERT_EQ(SignOn({chat.root(), "Ann", platform}, port, state), SignOnOutcome::SignedOn);
        main = std::make_unique<ChatMDIForm>(state, port);
        host = std::make_unique<ChannelWindows>(*main, dialogs);
        // Joining then only appends the channel's directory name, such as GENERAL.CNL, so a test
        // can compare the whole list of joins.
        main->SetChannelWindowFactory([this](const std::string& dir) { opened.push_back(dir); });
    }

    // The window as sign-on opens it, on whatever the data directory holds now.
    void OpenChannelList() {
        // A plain pointer, because the window is handed to the main window and goes away at
        // sign-off. A test that looks at it after that needs a QPointer.
        form = new ChanForm(*main, host->Registry());
        main->AddChild(form);
        main->SetChannelList(form);
        main->show();
        // The program's first turn of the event loop after showing the
        // window, where the list takes its first look at the share.
        QCoreApplication::processEvents();
        // The lookup goes by Qt object name, so renaming the widgets in the form makes these
        // pointers null.
        grid = form->findChild<QTableWidget*>("GrdChanls");
        input = form->findChild<QLineEdit*>("TxtSend");
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(input, nullptr);
    }

    // The long name is wrapped in a record here, but info is written byte for byte. Callers build
    // it from a topic record, a password record and the flag bytes, and can leave the flag out.
    void MakeChannel(const std::string& dir, const std::string& longName, const std::string& info) {
        std::filesystem::create_directory(chat.data(dir));
        WriteBytes(chat.data(dir + "/LONGNAME.ID"), Record(longName));
        WriteBytes(chat.data(dir + "/INFO.ID"), info);
    }

    // A widget has the keyboard focus only in an active window, so the main window is activated
    // and waited for before the child window and its input line get their turn.
    void ActivateMainWindow() {
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        main->Area()->setActiveSubWindow(form);
        input->setFocus();
    }

    // Rows count from 0 here. A cell without an item reads as empty text, the same as an item
    // whose text is empty.
    QString Cell(int gridRow, int column) const {
        QTableWidgetItem* item = grid->item(gridRow, column);
        return item != nullptr ? item->text() : QString();
    }
    // The key is a picture in the middle column. A missing item, no decoration and a null pixmap
    // all count as no key.
    bool HasKey(int gridRow) const {
        QTableWidgetItem* item = grid->item(gridRow, 1);
        return item != nullptr && !item->data(Qt::DecorationRole).value<QPixmap>().isNull();
    }
    // SelectedRow counts from 1 with the Ask row as 1, while grid rows count from 0: a SelectedRow
    // of 3 reads grid row 2.
    QString SelectedName() const { return Cell(form->SelectedRow() - 1, 0); }

    // Members are destroyed in reverse order: the host goes before the dialogs and main window it
    // was built on, the main window before its state and port, and the data directory last.
    TempChatRoot chat;
    FakePort port;
    SignOnState state;
    std::unique_ptr<ChatMDIForm> main;
    // The program's own answer to the lobby line's commands; its channel
    // windows are replaced by a record of what was opened.
    test::ScriptedDialogs dialogs;
    std::unique_ptr<ChannelWindows> host;
    std::vector<std::string> opened;
    // These three stay null until OpenChannelList has run.
    ChanForm* form = nullptr;
    QTableWidget* grid = nullptr;
    QLineEdit* input = nullptr;
};

TEST_F(ChanFormTest, EmptyDataDirectoryShowsTheHeaderAndTheAskRow) {
    OpenChannelList();
    EXPECT_EQ(form->windowTitle(), "Channel List");
    ASSERT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Channel Name");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "");
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Topic");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "Ask");
    EXPECT_EQ(Cell(0, 2), "Choose this item to join a channel by name");
    EXPECT_FALSE(HasKey(0));
    EXPECT_EQ(form->SelectedRow(), 1);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(ChanFormTest, RowsShowNameKeyAndTopicInNameOrder) {
    // Bytes 0xE9 and 0x80 are é and € in Windows-1252. In Latin-1 the second would be a control
    // character, so the euro sign tells the two encodings apart. Secret is also created before
    // General, so creation order cannot pass for name order.
    MakeChannel("SECRET.CNL", "Secret", Record("Caf\xe9 \x80") + Record("pw") + kPrivate);
    MakeChannel("GENERAL.CNL", "General", Record("Anything goes") + Record("") + kPublic);
    // Ends right after the password record: no flag byte, so not private.
    MakeChannel("SHORT.CNL", "Short", Record("No flag") + Record(""));
    OpenChannelList();

    struct Row {
        QString name;
        bool key;
        QString topic;
    };
    const std::vector<Row> expected = {
        {"Ask", false, "Choose this item to join a channel by name"},
        {"General", false, "Anything goes"},
        {"Secret", true, "Caf\u00e9 \u20ac"},
        {"Short", false, "No flag"},
    };
    ASSERT_EQ(grid->rowCount(), static_cast<int>(expected.size()));
    for (int row = 0; row < grid->rowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Cell(row, 0), expected[row].name);
        EXPECT_EQ(HasKey(row), expected[row].key);
        // The key column carries only the picture, even on the private row.
        EXPECT_EQ(Cell(row, 1), "");
        EXPECT_EQ(Cell(row, 2), expected[row].topic);
    }
}

TEST_F(ChanFormTest, SelectionStaysOnTheSameChannelWhenAnotherIsAdded) {
    MakeChannel("BETA.CNL", "Beta", Record("b") + Record("") + kPublic);
    MakeChannel("ZETA.CNL", "Zeta", Record("z") + Record("") + kPublic);
    OpenChannelList();
    // From the Ask row, two steps down go from row 1 to Beta in row 2 and Zeta in row 3.
    QTest::keyClick(input, Qt::Key_Down);
    QTest::keyClick(input, Qt::Key_Down);
    ASSERT_EQ(SelectedName(), "Zeta");
    ASSERT_EQ(form->SelectedRow(), 3);

    // Alpha sorts before Beta and pushes Zeta from row 3 to row 4. A selection kept by row number
    // would now be on Beta.
    MakeChannel("ALPHA.CNL", "Alpha", Record("a") + Record("") + kPublic);
    form->RefreshChannelList();

    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(form->SelectedRow(), 4);
    EXPECT_EQ(SelectedName(), "Zeta");
    // The highlight has to move with the channel and not stay behind on its old row as well.
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
}

TEST_F(ChanFormTest, ArrowKeysMoveTheGridAndStopAtItsEnds) {
    MakeChannel("ONE.CNL", "One", Record("") + Record("") + kPublic);
    MakeChannel("TWO.CNL", "Two", Record("") + Record("") + kPublic);
    OpenChannelList();
    struct Step {
        Qt::Key key;
        int row;
    };
    // The rows are Ask, One and Two. The first Up stays at 1 and the third Down stays at 3, so
    // neither end wraps around.
    const std::vector<Step> steps{{Qt::Key_Up, 1},   {Qt::Key_Down, 2}, {Qt::Key_Down, 3},
                                  {Qt::Key_Down, 3}, {Qt::Key_Up, 2},   {Qt::Key_Up, 1}};
    for (const Step& step : steps) {
        QTest::keyClick(input, step.key);
        EXPECT_EQ(form->SelectedRow(), step.row);
    }
    EXPECT_EQ(input->text(), "");
    EXPECT_EQ(input->cursorPosition(), 0);
}

TEST_F(ChanFormTest, ClickingARowSelectsItAndLeavesTheFocusOnTheInputLine) {
    MakeChannel("GENERAL.CNL", "General", Record("") + Record("") + kPublic);
    OpenChannelList();
    ActivateMainWindow();
    // The focus is taken off the input line first; otherwise finding it there after the click
    // would prove nothing.
    main->Area()->setFocus();
    ASSERT_FALSE(input->hasFocus());

    // The click lands on the topic cell, so selecting the row must not depend on hitting the name.
    QRect general = grid->visualItemRect(grid->item(1, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, general.center());

    EXPECT_EQ(form->SelectedRow(), 2);
    EXPECT_TRUE(input->hasFocus());
    EXPECT_FALSE(grid->hasFocus());
    QList<QModelIndex> selected = grid->selectionModel()->selectedIndexes();
    // One selected row across three columns gives three indexes.
    EXPECT_EQ(selected.size(), 3);
}

TEST_F(ChanFormTest, DoubleClickOnTheAskRowCreatesTheNamedChannelAndSelectsItNext) {
    MakeChannel("ZULU.CNL", "Zulu", Record("") + Record("") + kPublic);
    OpenChannelList();
    // The outer spaces must be trimmed from the stored long name. The directory name is upper
    // case, without the inner space and cut to eight characters: GENERALCHAT becomes GENERALC.
    port.textAnswers = {std::string("  General Chat ")};

    QRect ask = grid->visualItemRect(grid->item(0, 0));
    // A real double click: the first click, then the second press that the
    // system reports as a double click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, ask.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, ask.center());

    // The single click of the pair must not ask on its own, so both together give one prompt.
    ASSERT_EQ(port.asked.size(), 1U);
    EXPECT_EQ(port.asked[0].prompt, "Enter the name of the channel to join: ");
    EXPECT_TRUE(DirectoryExists(chat.data("GENERALC.CNL")));
    EXPECT_EQ(ReadBytes(chat.data("GENERALC.CNL/LONGNAME.ID")), Record("General Chat"));
    EXPECT_EQ(opened, std::vector<std::string>{"GENERALC.CNL"});

    // Zulu exists too, so it is the refresh that has to pick out the channel just created.
    form->RefreshChannelList();
    EXPECT_EQ(SelectedName(), "General Chat");
}

// No text answer is queued, so the prompt comes back cancelled: it was asked once, but no channel
// is opened and no directory made.
TEST_F(ChanFormTest, CancelledAskRowDoesNothing) {
    OpenChannelList();
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(port.asked.size(), 1U);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(ListNames(chat.dataDir(), ".CNL", true).size(), 0U);
}

TEST_F(ChanFormTest, EnterOnAnEmptyLineJoinsTheSelectedChannelWithoutAsking) {
    MakeChannel("GENERAL.CNL", "General", Record("") + Record("") + kPublic);
    OpenChannelList();
    // Leaves the Ask row, where Enter would bring up the prompt instead of joining.
    QTest::keyClick(input, Qt::Key_Down);

    QTest::keyClick(input, Qt::Key_Return);

    EXPECT_TRUE(port.asked.empty());
    EXPECT_EQ(opened, std::vector<std::string>{"GENERAL.CNL"});
}

TEST_F(ChanFormTest, EnterOnATypedLineEmptiesItAndJoinsNothing) {
    MakeChannel("GENERAL.CNL", "General", Record("") + Record("") + kPublic);
    OpenChannelList();
    // A real channel is selected, so an empty list of joins shows that typed text takes precedence
    // over the selection.
    QTest::keyClick(input, Qt::Key_Down);
    QTest::keyClicks(input, "hello everybody");

    QTest::keyClick(input, Qt::Key_Return);

    EXPECT_EQ(input->text(), "");
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(port.messages.empty());
}

TEST_F(ChanFormTest, TheLobbyListGivesWayToTheGridUntilTheWindowMustGrow) {
    OpenChannelList();
    auto* box = form->findChild<QWidget*>("PicGrid");
    auto* names = form->findChild<QWidget*>("LstNames");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(names, nullptr);
    // Both heights are measured while the grid holds only the Ask row; the later checks are
    // relative to them.
    const int before = form->height();
    const int listBefore = names->height();
    const int rowHeight = grid->rowHeight(0);
    MakeChannel("ONE.CNL", "One", Record("") + Record("") + kPublic);
    MakeChannel("TWO.CNL", "Two", Record("") + Record("") + kPublic);

    form->RefreshChannelList();

    // Every row shows, and the room comes out of the lobby list.
    EXPECT_EQ(form->height(), before);
    EXPECT_GE(box->height(), grid->horizontalHeader()->height() + 3 * rowHeight);
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    // Two rows were added, so the list gives up two row heights, give or take a pixel.
    EXPECT_NEAR(names->height(), listBefore - 2 * rowHeight, 1);

    // Once the list has no room left the window grows under it.
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H"}) {
        MakeChannel(std::string(name) + ".CNL", name, Record("") + Record("") + kPublic);
    }
    form->RefreshChannelList();
    EXPECT_GT(form->height(), before);
    // Ask, the two earlier channels and these eight make eleven rows.
    EXPECT_GE(box->height(), grid->horizontalHeader()->height() + 11 * rowHeight);
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    auto* inputLine = form->findChild<QWidget*>("TxtSend");
    EXPECT_LE(inputLine->geometry().bottom(), form->widget()->height());
    EXPECT_GE(names->geometry().top(), box->geometry().bottom());

    form->showMaximized();
    // Taken after maximizing, which changes the height itself. One more row must then leave the
    // window as it is.
    const int maximized = form->height();
    MakeChannel("THREE.CNL", "Three", Record("") + Record("") + kPublic);
    form->RefreshChannelList();
    EXPECT_EQ(form->height(), maximized);
}

TEST_F(ChanFormTest, ItsOwnCloseIsRefusedButSignOffClosesIt) {
    OpenChannelList();
    QPointer<ChanForm> watched(form);

    EXPECT_FALSE(form->close());
    // A deletion put off with deleteLater is carried out here, so a pointer that is still set
    // means the close was refused and not merely pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(watched.isNull());
    EXPECT_TRUE(form->isVisible());

    EXPECT_TRUE(main->UnloadMainWindow(false));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_FALSE(FileExists(chat.data("ANN.CMM")));
}

TEST_F(ChanFormTest, FileMenuHoldsListChannelsAndExitAndChannelIsDisabled) {
    OpenChannelList();
    main->Area()->setActiveSubWindow(form);
    const MenuSet& menus = main->Menus();
    QList<QAction*> items = menus.file->actions();
    // The separator counts as an action, so two commands give three entries.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "List &Channels");
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), "E&xit");
    EXPECT_EQ(items[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_FALSE(menus.channel->menuAction()->isEnabled());
}

TEST_F(ChanFormTest, ListChannelsBringsTheChannelListForward) {
    OpenChannelList();
    ActivateMainWindow();
    // value(0) yields null on an empty menu, where indexing would run out of range.
    QAction* listChannels = main->Menus().file->actions().value(0);
    ASSERT_NE(listChannels, nullptr);
    auto* other = new QMdiSubWindow;
    other->setWidget(new QLineEdit);
    main->AddChild(other);
    main->Area()->setActiveSubWindow(other);
    ASSERT_EQ(main->Area()->activeSubWindow(), other);

    listChannels->trigger();
    EXPECT_EQ(main->Area()->activeSubWindow(), form);

    // The second round goes through the shortcut and starts from a minimized window, which must be
    // restored as well as activated.
    form->showMinimized();
    main->Area()->setActiveSubWindow(form);
    QTest::keyClick(main->Area(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(form->isMinimized());
    EXPECT_EQ(main->Area()->activeSubWindow(), form);
}

TEST_F(ChanFormTest, CtrlXInTheInputLineCutsASelectionAndOtherwiseExits) {
    OpenChannelList();
    ActivateMainWindow();
    input->setText("cut me");
    input->selectAll();

    QTest::keyClick(input, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(input->text(), "");
    EXPECT_FALSE(main->IsSignedOff());

    // With nothing selected it is Exit; no channel is open, so nothing is asked.
    input->setText("typed");
    // setText dropped the earlier selection, so the same keys now fall through to Exit.
    QTest::keyClick(input, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(port.messages.empty());
    EXPECT_TRUE(main->IsSignedOff());
    EXPECT_FALSE(main->isVisible());
    std::string log = ReadBytes(chat.data("CHAT.LOG"));
    // The comparison runs from the last Quit to the end of the log, so nothing may be written
    // after that entry.
    EXPECT_EQ(log.substr(log.rfind("Quit")),
              "Quit (Win32) at 05/03/26 02:07:09 PM by ann, Ann\r\n");
}

// While the join's prompt is up the program is ended (another window's kick,
// the system): the channel list window is deleted in that nested event loop
// and must not be touched when the join returns.
TEST(ChanFormLifetimeTest, ProgramEndedDuringTheAskRowPromptLeavesNothingToTouch) {
    class EndingPort : public FakePort {
      public:
        std::function<void()> duringAsk;
        std::optional<std::string> AskText(const std::string& prompt, const std::string& title,
                                           const std::string& defaultText,
                                           std::optional<char> passwordChar) override {
            // The answer is fetched before the program ends, so the join gets a usable name back
            // after its window is already gone.
            auto answer = FakePort::AskText(prompt, title, defaultText, passwordChar);
            // The hook is emptied before it runs, so a further prompt during the shutdown cannot
            // start it again.
            if (auto during = std::exchange(duringAsk, nullptr)) {
                QEventLoop loop;
                QTimer::singleShot(0, &loop, [&] {
                    during();
                    loop.quit();
                });
                loop.exec();
            }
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
    // The QPointer turns null when the window is deleted, which makes the check after the join
    // possible.
    QPointer<ChanForm> form = new ChanForm(main, host.Registry());
    main.AddChild(form);
    main.SetChannelList(form);
    port.textAnswers = {std::string("New Place")};
    port.duringAsk = [&] {
        main.UnloadMainWindow(true);
        // Forces the deletion while the join is still on the stack; left pending, it could happen
        // after the join and test nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    form->JoinSelectedChannel();

    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(main.IsSignedOff());
}

// A channel made on this machine shows at once, not at the next TmrChanl.
TEST_F(ChanFormTest, ANewChannelShowsWithoutTheTimer) {
    OpenChannelList();
    auto* tmrChanl = form->findChild<QTimer*>("TmrChanl");
    ASSERT_NE(tmrChanl, nullptr);
    {
        // Started just after a tick, the next one is a whole interval away.
        QSignalSpy fired(tmrChanl, &QTimer::timeout);
        // This wait fails the test if no tick comes within five seconds.
        ASSERT_TRUE(fired.wait(5000));
    }
    QSignalSpy ticks(tmrChanl, &QTimer::timeout);

    MakeChannel("GENERAL.CNL", "General", Record("Anything goes") + Record("") + kPublic);

    QElapsedTimer elapsed;
    elapsed.start();
    // The time bound turns a channel that never shows into a failed assertion instead of a hang.
    while (grid->rowCount() < 2 && elapsed.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(Cell(1, 0), "General");
    // No tick since the spy was set means that the row came by another way than the timer.
    EXPECT_EQ(ticks.count(), 0) << "the channel waited for TmrChanl";
}

// A process out of descriptors cannot set a watch; the window it opens then
// learns of a new channel from TmrChanl alone, as on a file server.
TEST_F(ChanFormTest, WithoutAWatchTheTimerStillShowsANewChannel) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers test memory through a pipe of their own, which a
    // process out of descriptors cannot make; they would report every
    // object as broken.
    GTEST_SKIP() << "needs descriptors the sanitizers take for themselves";
#endif
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // dup returns the lowest free descriptor number. If 0 to 11 are in use it gives 12, and a
    // limit of 12 allows only numbers below 12, so no further one can be opened.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit exhausted = limit;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise it again.
    exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &exhausted), 0);
    OpenChannelList();
    // Restored right after the window opens, because MakeChannel needs descriptors to write its
    // files.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    auto* tmrChanl = form->findChild<QTimer*>("TmrChanl");
    ASSERT_NE(tmrChanl, nullptr);
    QSignalSpy ticks(tmrChanl, &QTimer::timeout);

    MakeChannel("GENERAL.CNL", "General", Record("Anything goes") + Record("") + kPublic);

    QElapsedTimer elapsed;
    elapsed.start();
    while (grid->rowCount() < 2 && elapsed.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(Cell(1, 0), "General");
    // At least one tick must have passed by the time the row shows, the reverse of the test
    // before.
    EXPECT_GE(ticks.count(), 1);
}

}  // namespace
}  // namespace quorvel
