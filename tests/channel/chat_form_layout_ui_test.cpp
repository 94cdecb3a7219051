// The mouse goes through the window system as a real one does, so that a
// drag's moves reach the widget that was pressed, wherever the pointer is.
#define QTEST_QPA_MOUSE_HANDLING

#include <gtest/gtest.h>

#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "channel/ui/channel_windows.h"
#include "channel/ui/chat_form.h"
#include "core/channels/channel_store.h"
#include "core/session/platform.h"
#include "core/session/signon.h"
#include "core/ui/twip_scale.h"
#include "frame/ui/chat_mdi_form.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

struct Twips {
    int left;
    int top;
    int width;
    int height;
};

// One signed-on copy with one channel window open on "Lobby Talk".
class ChatFormLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Platform platform{"Win32", [] { return NetUser{"ann", "Default"}; }};
        ASSERT_EQ(SignOn({chat.root(), "Ann", platform}, port, state), SignOnOutcome::SignedOn);
        main = std::make_unique<ChatMDIForm>(state, port);
        windows = std::make_unique<ChannelWindows>(*main, dialogs);
        main->resize(1200, 800);
        main->show();
        std::string dirName;
        std::string name = "Lobby Talk";
        EXPECT_TRUE(WindowOpened(JoinChannel(state.dataDir, dirName, name, port, *main)));
        std::vector<ChatForm*> forms = windows->Forms();
        ASSERT_EQ(forms.size(), 1U);
        form = forms.front();
        recv = form->findChild<QWidget*>("TxtRecv");
        bar = form->findChild<QWidget*>("SizePic");
        names = form->findChild<QWidget*>("LstNames");
        send = form->findChild<QWidget*>("TxtSend");
        ASSERT_NE(recv, nullptr);
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(names, nullptr);
        ASSERT_NE(send, nullptr);
    }

    void TearDown() override {
        if (main && !main->IsSignedOff()) main->UnloadMainWindow(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TwipScale Scale() const { return TwipScale::Of(*form); }

    QRect Pixels(const Twips& t) const { return Scale().Pixels(t.left, t.top, t.width, t.height); }

    // The client area in twips, whatever the frame around it takes.
    void ResizeClient(int width, int height) {
        const QSize frame = form->size() - form->widget()->size();
        form->resize(Scale().Pixels(QSize(width, height)) + frame);
    }

    QSize Client() const { return Scale().Twips(form->widget()->size()); }

    // Drags the bar from its middle to a point of another control.
    void DragBarTo(QWidget* over, QPoint at) {
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, bar->height() / 2));
        QTest::mouseMove(over, at);
        QTest::mouseRelease(over, Qt::LeftButton, {}, at);
    }

    test::TempChatRoot chat;
    test::FakePort port;
    SignOnState state;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<ChatMDIForm> main;
    std::unique_ptr<ChannelWindows> windows;
    ChatForm* form = nullptr;
    QWidget* recv = nullptr;
    QWidget* bar = nullptr;
    QWidget* names = nullptr;
    QWidget* send = nullptr;
};

struct SizeCase {
    const char* name;
    QSize client;  // asked for, in twips
    QSize laidOut;
    Twips recv;
    Twips bar;
    Twips names;
    Twips send;
};

class ChatFormSizeTest : public ChatFormLayoutTest,
                         public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ChatFormSizeTest, PlacesTheControlsForTheClientSize) {
    const SizeCase& c = GetParam();
    ResizeClient(c.client.width(), c.client.height());

    EXPECT_EQ(Client(), c.laidOut);
    EXPECT_EQ(recv->geometry(), Pixels(c.recv));
    EXPECT_EQ(bar->geometry(), Pixels(c.bar));
    EXPECT_EQ(names->geometry(), Pixels(c.names));
    EXPECT_EQ(send->geometry(), Pixels(c.send));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChatFormSizeTest,
                         // From the size it opens with, 7335 wide with the bar at 5040: the
                         // message area takes what the window gains or loses, the member list
                         // keeps its 2250.
                         ::testing::Values(SizeCase{"Wide",
                                                    {9000, 4500},
                                                    {9000, 4500},
                                                    {0, 15, 6705, 4080},
                                                    {6705, -4500, 45, 13500},
                                                    {6750, 15, 2250, 4080},
                                                    {0, 4125, 9000, 375}},
                                           SizeCase{"Large",
                                                    {12000, 6000},
                                                    {12000, 6000},
                                                    {0, 15, 9705, 5580},
                                                    {9705, -6000, 45, 18000},
                                                    {9750, 15, 2250, 5580},
                                                    {0, 5625, 12000, 375}},
                                           // Too low: it snaps back to its minimum height.
                                           SizeCase{"TooLow",
                                                    {9000, 600},
                                                    {9000, 1140},
                                                    {0, 15, 6705, 720},
                                                    {6705, -1140, 45, 3420},
                                                    {6750, 15, 2250, 720},
                                                    {0, 765, 9000, 375}},
                                           SizeCase{"Narrow",
                                                    {5400, 4500},
                                                    {5400, 4500},
                                                    {0, 15, 3105, 4080},
                                                    {3105, -4500, 45, 13500},
                                                    {3150, 15, 2250, 4080},
                                                    {0, 4125, 5400, 375}},
                                           // Narrowed past both minimums: the window grows back so
                                           // that the list keeps its minimum width.
                                           SizeCase{"TooNarrow",
                                                    {1500, 4500},
                                                    {1530, 4500},
                                                    {0, 15, 1005, 4080},
                                                    {1005, -4500, 45, 13500},
                                                    {1050, 15, 480, 4080},
                                                    {0, 4125, 1530, 375}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatFormLayoutTest, DraggingTheBarFollowsThePointerAsTheControlUnderItSays) {
    ResizeClient(9000, 4500);
    const int pixel = Scale().Pixels(15);

    // Over the member list the pointer is a pixel into the bar.
    const QPoint overList(names->width() / 2, names->height() / 2);
    const int listX = names->x() + overList.x();
    DragBarTo(names, overList);
    EXPECT_EQ(bar->x(), listX - pixel);
    EXPECT_EQ(recv->width(), bar->x());
    EXPECT_EQ(names->x(), bar->x() + bar->width());
    EXPECT_EQ(names->geometry().right(), form->widget()->width() - 1);

    // Over the message area the bar lands three pixels further right than
    // over the window's own background at the same place.
    const int x = recv->width() / 2;
    DragBarTo(recv, QPoint(x, recv->height() / 2));
    EXPECT_EQ(bar->x(), x + 2 * pixel);
    DragBarTo(form->widget(), QPoint(x, 0));
    EXPECT_EQ(bar->x(), x - pixel);
}

TEST_F(ChatFormLayoutTest, DraggingTheBarNearAnEdgeKeepsEverySizeSound) {
    ResizeClient(9000, 4500);
    const QSize before = form->size();

    // Near the right edge the window widens so that the member list keeps
    // its minimum width.
    DragBarTo(names, QPoint(names->width() - 2, names->height() / 2));
    EXPECT_EQ(names->width(), Scale().Pixels(480));
    EXPECT_GT(form->width(), before.width());
    EXPECT_EQ(send->width(), form->widget()->width());

    // Outside the client area the bar stays; at its left edge the message
    // area is merely empty.
    const int barBefore = bar->x();
    DragBarTo(recv, QPoint(-40, recv->height() / 2));
    EXPECT_EQ(bar->x(), barBefore);
    DragBarTo(form->widget(), QPoint(1, 0));
    EXPECT_EQ(bar->x(), 0);
    EXPECT_EQ(recv->width(), 0);
    EXPECT_EQ(names->x(), bar->width());
}

TEST_F(ChatFormLayoutTest, AMaximizedWindowKeepsItsFrameHoweverLowItIs) {
    // A frame too low for the window's minimum height.
    main->resize(700, 140);
    form->showMaximized();
    QCoreApplication::processEvents();
    const QRect frame = form->geometry();
    EXPECT_EQ(frame.size(), main->Area()->viewport()->size());
    for (QWidget* control : {recv, bar, names, send}) {
        EXPECT_GE(control->width(), 0);
        EXPECT_GE(control->height(), 0);
    }
    EXPECT_EQ(send->width(), form->widget()->width());

    // The bar stops where the member list keeps its width.
    DragBarTo(names, QPoint(names->width() - 2, 0));
    EXPECT_EQ(form->geometry(), frame);
    EXPECT_EQ(names->geometry().right(), form->widget()->width() - 1);
    EXPECT_EQ(names->width(), Scale().Pixels(480));
}

TEST_F(ChatFormLayoutTest, AMinimizedWindowIsLeftAloneAndLaidOutOnRestoring) {
    ResizeClient(9000, 4500);
    const QRect recvBefore = recv->geometry();
    form->showMinimized();
    QCoreApplication::processEvents();
    const QRect icon = form->geometry();

    form->widget()->resize(50, 20);  // the client area reported as next to nothing
    EXPECT_EQ(form->geometry(), icon);
    EXPECT_EQ(recv->geometry(), recvBefore);

    form->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(Client(), QSize(9000, 4500));
    EXPECT_EQ(recv->geometry(), recvBefore);
}

}  // namespace
}  // namespace quorvel
