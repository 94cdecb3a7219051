// The Help menu of both kinds of child window, and the program's icon on
// every window, in the real frame after a real sign-on.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "channel/ui/channel_windows.h"
#include "channel/ui/chat_form.h"
#include "core/channels/channel_store.h"
#include "core/session/signon.h"
#include "core/ui/help_form.h"
#include "frame/ui/chat_mdi_form.h"
#include "lobby/ui/chan_form.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

// The program's icon, not a fallback: only ours carries all of these sizes.
bool CarriesTheProgramIcon(const QWidget* window) {
    // availableSizes() lists the pixmap sizes the icon holds, so an icon without pixmaps gives an
    // empty list and the result is false. One missing size is enough to fail.
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    return std::ranges::all_of(std::array{16, 32, 48, 64, 128, 256},
                               [&sizes](int size) { return sizes.contains(QSize(size, size)); });
}

// One run of the suite. The name is used both as the test's suffix and as the printed parameter,
// and channelWindow decides which child Child() returns.
struct HelpCase {
    const char* name;
    bool channelWindow;  // else the channel list window
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HelpCase.
void PrintTo(const HelpCase& c, std::ostream* out) { *out << c.name; }

// Each test gets a fresh chat root, a sign-on and a shown frame holding both kinds of child. The
// tests reach the menu through ActiveHelpMenu(), which picks the child of the current case.
class HelpMenuTest : public ::testing::TestWithParam<HelpCase> {
  protected:
    test::TempChatRoot chat;
    test::FakePort port;
    SignOnState state;
    test::ScriptedDialogs dialogs;
    // Declared after state and port, which it is constructed from, so they outlive it.
    std::unique_ptr<ChatMDIForm> main;
    std::unique_ptr<ChannelWindows> channelWindows;
    ChanForm* channelList = nullptr;
    ChatForm* channelWindow = nullptr;

    void SetUp() override {
        chat.SetRights("anna", "SUP;");
        Platform platform{"Win16", [] { return NetUser{"anna.smith", "Novell Network"}; }};
        // A failed assertion here leaves main null. GoogleTest then skips the test body but still
        // runs TearDown(), which is why that checks main.
        ASSERT_EQ(SignOn({chat.root(), "Anna", platform}, port, state), SignOnOutcome::SignedOn);
        main = std::make_unique<ChatMDIForm>(state, port);
        channelWindows = std::make_unique<ChannelWindows>(*main, dialogs);
        channelList = new ChanForm(*main, channelWindows->Registry());
        main->AddChild(channelList);
        main->SetChannelList(channelList);
        main->resize(900, 600);
        main->show();
        std::string dirName;
        std::string longName = "Help Desk";
        EXPECT_TRUE(WindowOpened(JoinChannel(state.dataDir, dirName, longName, port, *main)));
        // Guards the index below: the join must have opened exactly one form.
        ASSERT_EQ(channelWindows->Forms().size(), 1U);
        channelWindow = channelWindows->Forms()[0];
    }

    // The frame is unloaded while both objects still exist. channelWindows was built from *main,
    // so it is released before main.
    void TearDown() override {
        if (main) main->UnloadMainWindow(true);
        channelWindows.reset();
        main.reset();
    }

    // The two form types have no common pointer type for the conditional, so each arm is cast to
    // the shared base.
    QMdiSubWindow* Child() const {
        return GetParam().channelWindow ? static_cast<QMdiSubWindow*>(channelWindow)
                                        : static_cast<QMdiSubWindow*>(channelList);
    }

    // Activation comes before the refill, so that the menu read is the one belonging to this
    // case's child.
    QMenu* ActiveHelpMenu() {
        main->Area()->setActiveSubWindow(Child());
        main->RefillMenus();
        return main->Menus().help;
    }
};

TEST_P(HelpMenuTest, HoldsContentsAndAboutAfterASeparator) {
    const QList<QAction*> items = ActiveHelpMenu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->objectName(), "mnuHelp_0");
    EXPECT_EQ(items[0]->text(), "&Contents...");
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[1]->objectName(), "mnuHelp_9");
    EXPECT_EQ(items[2]->objectName(), "mnuHelp_10");
    EXPECT_EQ(items[2]->text(), "&About...");
    for (QAction* item : items) EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
}

// trigger() does not return while the modal box is open, so the checks are queued first and run
// inside the box's event loop. Clicking OK there lets trigger() return.
TEST_P(HelpMenuTest, AboutShowsThisSignOnModally) {
    QAction* about = ActiveHelpMenu()->actions().value(2);
    ASSERT_NE(about, nullptr);
    QString values;
    QString version;
    test::RunSoon([&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->parentWidget(), nullptr);
        EXPECT_EQ(box->parentWidget()->window(), main.get());
        // The texts are copied out so that they can be compared after the box has closed.
        values = box->findChild<QLabel*>("Lbl_InfoValues")->text();
        version = box->findChild<QLabel*>("Lbl_Version")->text();
        QTest::mouseClick(box->findChild<QPushButton*>("Cmd_OK"), Qt::LeftButton);
    });
    about->trigger();
    EXPECT_EQ(version, "Version 7.10 (Win16)");
    // The platform's NetUser pair appears network first, then user name, each on its own line.
    EXPECT_EQ(values, "Novell Network\nanna.smith\n" + QString("9;").repeated(20));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The second trigger must reuse the first window. Searching only direct children of the frame
// counts the help windows parented to it, and the modal check shows that the chat stays usable.
TEST_P(HelpMenuTest, ContentsOpensOneHelpWindowBesideTheChat) {
    QAction* contents = ActiveHelpMenu()->actions().value(0);
    ASSERT_NE(contents, nullptr);
    contents->trigger();
    contents->trigger();

    const QList<HelpForm*> windows =
        main->findChildren<HelpForm*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The help that the build put beside the programs.
    EXPECT_TRUE(windows[0]->Browser()->toPlainText().contains("Quorvel Help"));
}

TEST_P(HelpMenuTest, EveryWindowCarriesTheProgramIcon) {
    EXPECT_TRUE(CarriesTheProgramIcon(main.get()));
    EXPECT_TRUE(CarriesTheProgramIcon(Child()));
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Windows, HelpMenuTest,
                         ::testing::Values(HelpCase{"ChannelList", false},
                                           HelpCase{"ChannelWindow", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
