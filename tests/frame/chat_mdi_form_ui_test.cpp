/*
 * Drives the real main window over a signed-on session in a temporary chat root, with two probe
 * children standing in for the program's own windows. The fixture signs on first, builds the
 * window from that session's state and port, and then adds the probes. Closing is checked through
 * what the probes recorded and what is left in the chat root: each child is asked, then each is
 * closed, then the session signs off. Other tests switch the active child to see the shared menus
 * refilled, press editing keys to see whether the text box or a menu item gets them, and look at
 * window titles and the channel window factory.
 */
#include "frame/ui/chat_mdi_form.h"

#include <gtest/gtest.h>
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/session/signon.h"
#include "store/store.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::ReadBytes;
using test::TempChatRoot;

// A child window that brings one File item, may refuse to unload and notes
// what the chat root looked like when it was closed.
class ProbeChild : public QMdiSubWindow, public MdiChild, public UnloadableWindow {
  public:
    // The watched file is looked up again at each close, not here, so it may come and go while the
    // child lives.
    ProbeChild(const QString& item, std::string watchedFile)
        : m_watchedFile(std::move(watchedFile)) {
        // The child owns its action. Deleting the child deletes the action, and Qt then takes it
        // out of the menu it was added to.
        action = new QAction(item, this);
        // Gives the child a text box that can hold the focus, which the shortcut tests type into.
        setWidget(new QLineEdit(this));
    }

    // Adds to the menus and may disable Channel, but never enables it again. Whoever refills the
    // menus for another child has to undo that first.
    void FillMenus(const MenuSet& menus) override {
        menus.file->addAction(action);
        if (disablesChannel) menus.channel->menuAction()->setEnabled(false);
    }
    bool QueryUnload(bool systemEnding) override {
        askedWithSystemEnding.push_back(systemEnding);
        return mayUnload;
    }
    // Goes through close() so that an unload also reaches closeEvent and is counted there.
    void Unload() override { close(); }

    QAction* action = nullptr;
    bool mayUnload = true;
    bool disablesChannel = false;
    // One entry per question, in order, so a test can check both how often the child was asked and
    // for which reason.
    std::vector<bool> askedWithSystemEnding;
    int closes = 0;
    bool watchedFileExistedAtClose = false;

  protected:
    // Looks at the file before the base class handles the event. The tests watch ANN.CMM, which is
    // gone after sign-off, so true means that this child closed while the session was still signed
    // on.
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        watchedFileExistedAtClose = FileExists(m_watchedFile);
        QMdiSubWindow::closeEvent(event);
    }

  private:
    std::string m_watchedFile;
};

// Moves on by one character after each hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

QStringList ItemTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) texts << action->text();
    return texts;
}

class ChatMDIFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Platform platform{"Win32", [] { return NetUser{"ann", "Default"}; }};
        // A fatal failure here skips the test body, which would otherwise use a null main.
        ASSERT_EQ(SignOn({chat.root(), "Ann", platform}, port, state), SignOnOutcome::SignedOn);
        main = std::make_unique<ChatMDIForm>(state, port);
        first = AddProbe("First");
        second = AddProbe("Second");
    }

    ProbeChild* AddProbe(const QString& item) {
        auto* child = new ProbeChild(item, chat.data("ANN.CMM"));
        main->AddChild(child);
        return child;
    }

    std::string JoinLog() const { return ReadBytes(chat.data("CHAT.LOG")); }

    TempChatRoot chat;
    FakePort port;
    SignOnState state;
    // Declared after state and port, so it is destroyed before the two objects it was built from.
    std::unique_ptr<ChatMDIForm> main;
    ProbeChild* first = nullptr;
    ProbeChild* second = nullptr;
};

TEST_F(ChatMDIFormTest, HasTheTitleAndTheSixMenus) {
    EXPECT_EQ(main->windowTitle(), "Quorvel");
    const MenuSet& menus = main->Menus();
    EXPECT_EQ(menus.file->title(), "&File");
    EXPECT_EQ(menus.channel->title(), "&Channel");
    EXPECT_EQ(menus.user->title(), "&User");
    EXPECT_EQ(menus.settings->title(), "&Settings");
    EXPECT_EQ(menus.window->title(), "&Window");
    EXPECT_EQ(menus.help->title(), "&Help");
}

// Closing by hand passes false for systemEnding, and the one-element list shows that neither child
// was asked twice.
TEST_F(ChatMDIFormTest, ClosingAsksAllThenClosesChildrenThenSignsOffOnce) {
    EXPECT_TRUE(main->close());

    for (ProbeChild* child : {first, second}) {
        EXPECT_EQ(child->askedWithSystemEnding, std::vector<bool>{false});
        EXPECT_EQ(child->closes, 1);
        EXPECT_TRUE(child->watchedFileExistedAtClose);
    }
    EXPECT_TRUE(main->IsSignedOff());
    EXPECT_FALSE(FileExists(chat.data("ANN.CMM")));
    std::string log = JoinLog();
    EXPECT_EQ(CountOf(log, "Quit (Win32)"), 1);
    // Takes everything from the last "Quit" to the end of the log, so the comparison also fails if
    // anything is written after that line.
    EXPECT_EQ(log.substr(log.rfind("Quit")),
              "Quit (Win32) at 05/03/26 02:07:09 PM by ann, Ann\r\n");

    // The system ending the program afterwards finds nothing left to do.
    EXPECT_TRUE(main->UnloadMainWindow(true));
    EXPECT_EQ(CountOf(JoinLog(), "Quit (Win32)"), 1);
}

// The first child agrees before the second refuses, yet it must stay open too. That holds only if
// all questions are finished before the first close.
TEST_F(ChatMDIFormTest, OneRefusingChildKeepsEverythingOpen) {
    second->mayUnload = false;
    // Without this the window would be hidden from the start, and the visibility check after the
    // refusal would mean nothing.
    main->show();

    EXPECT_FALSE(main->close());

    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(first->closes, 0);
    EXPECT_EQ(second->closes, 0);
    EXPECT_FALSE(main->IsSignedOff());
    EXPECT_FALSE(main->IsUnloading());
    EXPECT_TRUE(FileHeld(chat.data("ANN.CMM")));
    EXPECT_EQ(CountOf(JoinLog(), "Quit"), 0);

    second->mayUnload = true;
    EXPECT_TRUE(main->UnloadMainWindow(true));
    // The refused close asked with false, the later unload with true. The earlier refusal is not
    // remembered as an answer.
    EXPECT_EQ(second->askedWithSystemEnding, (std::vector<bool>{false, true}));
    EXPECT_EQ(CountOf(JoinLog(), "Quit"), 1);
}

// Each switch must leave exactly the active child's items, so the previous child's have to be
// taken out before the new ones go in.
TEST_F(ChatMDIFormTest, MenusFollowTheActiveChild) {
    second->disablesChannel = true;
    const MenuSet& menus = main->Menus();

    main->Area()->setActiveSubWindow(first);
    EXPECT_EQ(ItemTexts(menus.file), QStringList{"First"});
    EXPECT_TRUE(menus.channel->menuAction()->isEnabled());

    main->Area()->setActiveSubWindow(second);
    EXPECT_EQ(ItemTexts(menus.file), QStringList{"Second"});
    EXPECT_FALSE(menus.channel->menuAction()->isEnabled());

    // Going back shows that Channel is enabled again although the first child's FillMenus does
    // nothing for it.
    main->Area()->setActiveSubWindow(first);
    EXPECT_EQ(ItemTexts(menus.file), QStringList{"First"});
    EXPECT_TRUE(menus.channel->menuAction()->isEnabled());

    // A child's items go with it.
    delete first;
    main->Area()->setActiveSubWindow(second);
    delete second;
    EXPECT_TRUE(menus.file->actions().isEmpty());
}

// A menu item carries a key that text boxes also use. Where the box has
// something to work on the key edits; elsewhere the menu item gets it.
struct ShortcutCase {
    const char* name;
    Qt::Key key;
    const char* text;  // in the box when the key comes
    bool selected;     // the whole text is selected
    bool menuGetsIt;
    const char* textAfter;
    const char* clipboardAfter;
};

class ChatMDIFormShortcutTest : public ChatMDIFormTest,
                                public ::testing::WithParamInterface<ShortcutCase> {};

// For example, Ctrl+X with "keep me" selected must not trigger the item, empties the box and puts
// "keep me" on the clipboard. Without a selection the item triggers once, and both the box and the
// clipboard stay as they were.
TEST_P(ChatMDIFormShortcutTest, EditingKeysEditWhereThereIsSomethingToEdit) {
    const ShortcutCase& c = GetParam();
    int triggered = 0;
    first->action->setShortcut(QKeySequence(Qt::CTRL | c.key));
    QObject::connect(first->action, &QAction::triggered, [&triggered] { ++triggered; });
    main->show();
    // Shortcuts and key focus work only in the active window, so the test stops here if activation
    // does not happen instead of failing later on the key.
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    main->Area()->setActiveSubWindow(first);
    auto* box = qobject_cast<QLineEdit*>(first->widget());
    box->setFocus();
    box->setText(c.text);
    if (c.selected) box->selectAll();
    // A known text in the clipboard makes an untouched clipboard distinguishable from one that was
    // filled by a copy.
    QApplication::clipboard()->setText("before");

    QTest::keyClick(box, c.key, Qt::ControlModifier);

    EXPECT_EQ(triggered, c.menuGetsIt ? 1 : 0);
    EXPECT_EQ(box->text(), c.textAfter);
    EXPECT_EQ(QApplication::clipboard()->text(), c.clipboardAfter);
    // Selecting all changes neither the text nor the clipboard, so the selection itself is what
    // shows that the key reached the box.
    if (c.key == Qt::Key_A && !c.menuGetsIt) {
        EXPECT_EQ(box->selectedText(), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChatMDIFormShortcutTest,
    ::testing::Values(
        ShortcutCase{"CutWithASelectionCuts", Qt::Key_X, "keep me", true, false, "", "keep me"},
        ShortcutCase{"CutWithoutASelectionIsTheMenus", Qt::Key_X, "keep me", false, true, "keep me",
                     "before"},
        ShortcutCase{"CopyWithASelectionCopies", Qt::Key_C, "keep me", true, false, "keep me",
                     "keep me"},
        ShortcutCase{"CopyWithoutASelectionIsTheMenus", Qt::Key_C, "keep me", false, true,
                     "keep me", "before"},
        ShortcutCase{"SelectAllWithTextSelects", Qt::Key_A, "keep me", false, false, "keep me",
                     "before"},
        ShortcutCase{"SelectAllInAnEmptyBoxIsTheMenus", Qt::Key_A, "", false, true, "", "before"},
        // A key that is no editing key stays the menu's whatever the box holds.
        ShortcutCase{"OtherKeyIsTheMenusEvenWithASelection", Qt::Key_L, "keep me", true, true,
                     "keep me", "before"}),
    [](const auto& info) { return std::string(info.param.name); });

// On a UTF-8 root the Window menu's list carries a title such as "Émile ЖЖ"
// in that root's bytes, not as Windows-1252 that has no "Ж".
TEST_F(ChatMDIFormTest, WindowListTitlesAreBytesOfTheRootsEncoding) {
    // Changed after the window was built, so the titles must be converted with the encoding that
    // the state holds when Children is called.
    state.encoding = TextEncoding::kUtf8;
    first->setWindowTitle(QString::fromUtf8("\xC3\x89mile \xD0\x96\xD0\x96"));
    second->setWindowTitle(QStringLiteral("Second"));
    std::vector<std::string> titles;
    for (const FrameChild& child : main->Children()) titles.push_back(child.caption);
    // The expected bytes are the UTF-8 form, where É is C3 89 and Ж is D0 96. In Windows-1252 É
    // would be the single byte C9. The search does not depend on the order of the children.
    EXPECT_NE(std::find(titles.begin(), titles.end(), "\xC3\x89mile \xD0\x96\xD0\x96"),
              titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Second"), titles.end());
}

TEST_F(ChatMDIFormTest, ChannelWindowsOpenThroughTheInstalledFactory) {
    std::vector<std::string> opened;
    // With no factory installed the call must do nothing, and it must not be kept for later: the
    // list at the end holds GENERAL.CNL alone.
    main->OpenChannelWindow("IGNORED.CNL");
    main->SetChannelWindowFactory([&opened](const std::string& dir) { opened.push_back(dir); });
    main->OpenChannelWindow("GENERAL.CNL");
    EXPECT_EQ(opened, std::vector<std::string>{"GENERAL.CNL"});
}

}  // namespace
}  // namespace quorvel
