// The main window opens where the person left it, and hands its place back
// when the program ends.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "core/session/signon.h"
#include "frame/program_unload.h"
#include "frame/ui/chat_mdi_form.h"
#include "frame/ui/chat_mdi_form_tray.h"
#include "frame/window_places.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::TempChatRoot;

class MainWindowPlaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Platform platform{"Win32", [] { return NetUser{"ann", "Default"}; }};
        ASSERT_EQ(SignOn({chat.root(), "Ann", platform}, port, state), SignOnOutcome::SignedOn);
        main = std::make_unique<ChatMDIForm>(state, port);
        // The primary screen need not start at 0,0, so the tests place their rectangles relative
        // to this corner.
        screen = QGuiApplication::primaryScreen()->geometry();
    }

    void TearDown() override {
        // TearDown also runs when the sign-on check in SetUp failed, and main is then still null.
        // A test that has already ended the program is not signed off a second time.
        if (main && !main->IsSignedOff()) main->UnloadMainWindow(true);
    }

    TempChatRoot chat;
    FakePort port;
    SignOnState state;
    std::unique_ptr<ChatMDIForm> main;
    QRect screen;
    // The tests' own access to the stored places, on the same path the window uses, so they can
    // prepare a place before the window reads it and read back what it wrote.
    const WindowPlaceFile places{WindowPlacesFile()};
};

TEST_F(MainWindowPlaceTest, FileLivesInTheUsersOwnConfigurationNotOnTheChatRoot) {
    EXPECT_EQ(main->Places().file(), WindowPlacesFile());
    ASSERT_FALSE(WindowPlacesFile().empty());
    // Cuts the comfort settings path after its last slash, so "/a/b/c.ini" gives "/a/b/", and
    // looks for that folder in the path of the places file.
    EXPECT_NE(WindowPlacesFile().rfind(
                  ComfortSettingsFile().substr(0, ComfortSettingsFile().rfind('/') + 1)),
              std::string::npos);
    EXPECT_EQ(WindowPlacesFile().find(chat.root()), std::string::npos);
}

struct StartCase {
    const char* name;
    // Relative to the screen's top left; nothing stored when absent.
    std::optional<QRect> stored;
    bool storedMaximized;
    bool expectStored;  // false: the default placement
};

// Start-up makes the frame on the window system while the fonts are still
// being read, before it is placed and shown; it must come back the same.
class MainWindowStartTest : public MainWindowPlaceTest,
                            public ::testing::WithParamInterface<std::tuple<StartCase, bool>> {};

TEST_P(MainWindowStartTest, ComesBackWhereItWasWhenThatIsOnAScreen) {
    const auto& [c, madeFirst] = GetParam();
    if (c.stored) {
        const QRect at = c.stored->translated(screen.topLeft());
        places.SaveMainWindow({{at.x(), at.y(), at.width(), at.height()}, c.storedMaximized});
    }
    if (madeFirst) static_cast<void>(main->winId());
    main->PlaceAndShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    if (!c.expectStored) {
        // The default: maximized, and four fifths of the screen once restored.
        EXPECT_TRUE(main->isMaximized());
        EXPECT_EQ(main->normalGeometry().size(), QSize(screen.width(), screen.height() * 4 / 5));
        return;
    }
    EXPECT_EQ(main->isMaximized(), c.storedMaximized);
    const QRect back = c.storedMaximized ? main->normalGeometry() : main->geometry();
    EXPECT_EQ(back, c.stored->translated(screen.topLeft()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowStartTest,
    ::testing::Combine(
        ::testing::Values(StartCase{"NothingStored", std::nullopt, false, false},
                          StartCase{"NormalOnTheScreen", QRect(40, 30, 420, 300), false, true},
                          StartCase{"MaximizedOnTheScreen", QRect(40, 30, 420, 300), true, true},
                          StartCase{"OnAScreenThatHasGone", QRect(20000, 30, 420, 300), false,
                                    false},
                          StartCase{"HalfOffTheScreen", QRect(-200, 30, 420, 300), false, false}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "MadeFirst" : "");
    });

class MainWindowEndTest : public MainWindowPlaceTest, public ::testing::WithParamInterface<bool> {};

// Maximized at the end, it keeps the place it is restored to, and the state.
TEST_P(MainWindowEndTest, EndingTheProgramStoresTheGeometryAndMaximizedState) {
    const bool maximized = GetParam();
    const QRect normal(screen.x() + 35, screen.y() + 45, 430, 310);
    // Set before the window is maximized, so that it becomes the geometry to restore to. The
    // maximized case expects this rectangle in the file, not the size of the screen.
    main->setGeometry(normal);
    if (maximized) {
        main->showMaximized();
    } else {
        main->show();
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    // Stops here if the window did not take the wanted state, so that this is not mistaken for an
    // error in storing it.
    ASSERT_EQ(main->isMaximized(), maximized);
    ASSERT_TRUE(main->UnloadMainWindow(false));
    EXPECT_EQ(
        places.Read().main,
        (MainWindowPlace{{normal.x(), normal.y(), normal.width(), normal.height()}, maximized}));
}

INSTANTIATE_TEST_SUITE_P(States, MainWindowEndTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Maximized" : "Normal");
});

// A child window that will not go.
class RefusingChild : public QMdiSubWindow, public UnloadableWindow {
  public:
    bool QueryUnload(bool /*systemEnding*/) override { return false; }
    void Unload() override { close(); }
};

// Storing the place belongs to an end that goes through. The window has a geometry worth storing
// here, so an empty result comes from the refusal and not from a lack of anything to write.
TEST_F(MainWindowPlaceTest, AnEndThatAChildRefusedStoresNothing) {
    main->AddChild(new RefusingChild);
    main->setGeometry(screen.x() + 35, screen.y() + 45, 430, 310);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    ASSERT_FALSE(main->UnloadMainWindow(false));
    EXPECT_EQ(places.Read().main, std::nullopt);
    // The program stays open; the fixture's end goes through regardless.
    for (QObject* child : main->findChildren<RefusingChild*>()) delete child;
}

}  // namespace
}  // namespace quorvel
