// A channel window opens where it was when it last closed on that channel,
// kept inside the main window, and hands its place back when it closes.
#include <gtest/gtest.h>

#include <QFile>
#include <QMdiArea>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "channel/ui/channel_windows.h"
#include "channel/ui/chat_form.h"
#include "core/channels/channel_store.h"
#include "core/session/platform.h"
#include "core/session/signon.h"
#include "frame/ui/chat_mdi_form.h"
#include "frame/window_places.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

// Passes on width and height rather than the right and bottom edges, which QRect counts as one
// less than position plus size.
FrameRect ToFrame(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

// Signs one user on and opens the main window with its channel windows on a temporary chat root. A
// test opens and closes channels through Open and Close and reads what was kept through Stored.
class WindowPlaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Platform platform{"Win32", [] { return NetUser{"ann", "Default"}; }};
        ASSERT_EQ(SignOn({chat.root(), "Ann", platform}, port, state), SignOnOutcome::SignedOn);
        // The main window works on the state that SignOn has just filled, and the channel windows
        // attach to the main window, so this order is fixed.
        main = std::make_unique<ChatMDIForm>(state, port);
        windows = std::make_unique<ChannelWindows>(*main, dialogs);
        main->resize(1200, 800);
        main->show();
        // The clamp test measures the client area, so the window has to be up and laid out at its
        // real size first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }

    void TearDown() override {
        // A test may have ended the program itself, as EndingTheProgramStoresEveryChannelWindow
        // does; then there is nothing left to unload.
        if (main && !main->IsSignedOff()) main->UnloadMainWindow(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ChatForm* Open(std::string name) {
        std::string dirName;
        if (!WindowOpened(JoinChannel(state.dataDir, dirName, name, port, *main))) return nullptr;
        const std::vector<ChatForm*> forms = windows->Forms();
        // The window just joined is taken to be the last one in the list. Null means the join
        // opened no window or none is listed.
        return forms.empty() ? nullptr : forms.back();
    }

    static void Close(ChatForm* form) {
        form->close();
        // Carries out the deferred deletion at once, since no event loop does it here. Treat form
        // as gone afterwards and call Open for a new pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Reads the places anew on each call, so a test sees what is stored now. No entry gives
    // nullopt, which differs from an entry with an empty rectangle.
    std::optional<FrameRect> Stored(const std::string& name) const {
        for (const ChannelWindowPlace& place : main->Places().Read().channels) {
            if (place.longName == name) return place.rect;
        }
        return std::nullopt;
    }

    test::TempChatRoot chat;
    test::FakePort port;
    SignOnState state;
    test::ScriptedDialogs dialogs;
    // Members are destroyed in reverse order, so windows goes before the main window it was built
    // on, and that goes before state and port.
    std::unique_ptr<ChatMDIForm> main;
    std::unique_ptr<ChannelWindows> windows;
};

TEST_F(WindowPlaceTest, ReopeningAChannelGivesItsLastPlaceAndSize) {
    ChatForm* form = Open("Lobby Talk");
    ASSERT_NE(form, nullptr);
    const QRect moved(70, 50, 520, 330);
    form->setGeometry(moved);
    // Makes sure the window took the rectangle unchanged; otherwise the comparisons below would
    // test something else.
    ASSERT_EQ(form->geometry(), moved);
    Close(form);
    EXPECT_EQ(Stored("Lobby Talk"), ToFrame(moved));

    form = Open("Lobby Talk");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->geometry(), moved);
}

TEST_F(WindowPlaceTest, AChannelNotSeenBeforeOpensAsItAlwaysDid) {
    ChatForm* form = Open("Other");
    ASSERT_NE(form, nullptr);
    const QRect usual = form->geometry();
    Close(form);
    // Forget "Other" again; only another channel's place is known.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(main->Places().file())));
    // Closing "Other" had stored its place too. After the file is removed, this writes a new one
    // that has an entry, but none for "Other".
    main->Places().SaveChannelWindow("Lobby Talk", {300, 200, 520, 330});

    form = Open("Other");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->geometry(), usual);
}

struct ClampCase {
    const char* name;
    // How far the stored place lies past the client area's bottom right, and its size.
    QPoint beyond;
    QSize size;
};

// WithParamInterface adds the parameter to the existing fixture, so the sign-on and window setup
// serve both the plain and the parameterized tests.
class WindowPlaceClampTest : public WindowPlaceTest,
                             public ::testing::WithParamInterface<ClampCase> {};

// The main window may have become smaller since the channel window closed.
TEST_P(WindowPlaceClampTest, ARememberedPlaceIsKeptInsideTheMainWindow) {
    const ClampCase& c = GetParam();
    const QRect area = main->Area()->viewport()->rect();
    // QRect's bottomRight is the last pixel inside, at width - 1 and height - 1. An offset of {40,
    // 30} therefore puts the stored corner wholly outside, and {0, 0} puts it on that last pixel.
    const QPoint at = area.bottomRight() + c.beyond;
    main->Places().SaveChannelWindow("Lobby Talk",
                                     {at.x(), at.y(), c.size.width(), c.size.height()});
    ChatForm* form = Open("Lobby Talk");
    ASSERT_NE(form, nullptr);
    // Each dimension is cut to the area on its own, then the window is pushed back until it
    // touches the right and bottom edges. A 520 by 330 window keeps its size and lands at width -
    // 520, height - 330; one of 3000 by 2000 fills the area from 0, 0.
    const QSize expected = c.size.boundedTo(area.size());
    EXPECT_EQ(form->geometry(),
              QRect(QPoint(area.width() - expected.width(), area.height() - expected.height()),
                    expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowPlaceClampTest,
                         ::testing::Values(ClampCase{"PastTheBottomRight", {40, 30}, {520, 330}},
                                           ClampCase{
                                               "LargerThanTheMainWindow", {0, 0}, {3000, 2000}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowPlaceTest, AWindowClosedMaximizedKeepsThePlaceStoredBefore) {
    ChatForm* form = Open("Lobby Talk");
    ASSERT_NE(form, nullptr);
    const QRect moved(60, 40, 500, 320);
    form->setGeometry(moved);
    Close(form);
    form = Open("Lobby Talk");
    ASSERT_NE(form, nullptr);
    // The window has its remembered place again at this point. Closing it maximized must not
    // overwrite that entry with the maximized size.
    form->showMaximized();
    ASSERT_TRUE(form->isMaximized());
    Close(form);
    EXPECT_EQ(Stored("Lobby Talk"), ToFrame(moved));
}

TEST_F(WindowPlaceTest, EndingTheProgramStoresEveryChannelWindow) {
    ChatForm* lobby = Open("Lobby Talk");
    ChatForm* desk = Open("Help Desk");
    ASSERT_NE(lobby, nullptr);
    ASSERT_NE(desk, nullptr);
    lobby->setGeometry(10, 20, 480, 300);
    desk->setGeometry(200, 120, 540, 340);
    // Neither window is closed by hand, so the places can only have been stored by the unloading.
    // The main window object still exists afterwards, which lets Stored read them.
    ASSERT_TRUE(main->UnloadMainWindow(true));
    // The brackets around FrameRect are needed: the macro would take the commas inside the braces
    // as separating its arguments.
    EXPECT_EQ(Stored("Lobby Talk"), (FrameRect{10, 20, 480, 300}));
    EXPECT_EQ(Stored("Help Desk"), (FrameRect{200, 120, 540, 340}));
}

}  // namespace
}  // namespace quorvel
