#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel/ui/channel_windows.h"
#include "channel/ui/chat_form.h"
#include "core/channel_store.h"
#include "core/platform.h"
#include "core/signon.h"
#include "core/store.h"
#include "core/ui/chat_mdi_form.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::TempChatRoot;

const std::string kBobPath = "LOBBYTAL.CNL\\BOB.CMM";

struct UiCopy {
    FakePort port;
    SignOnState state;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<ChatMDIForm> main;
    std::unique_ptr<ChannelWindows> windows;

    ~UiCopy() {
        if (main && !main->IsSignedOff()) main->UnloadMainWindow(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windows.reset();
        main.reset();
    }
};

// Two copies in one channel. Lines reach Bob's window through his mailbox,
// delivered the way Ann's copy delivers them.
class InstantDeliveryTest : public ::testing::Test {
  protected:
    TempChatRoot chat;
    std::deque<std::unique_ptr<UiCopy>> copies;
    ChatForm* annForm = nullptr;
    ChatForm* bobForm = nullptr;
    UiCopy* bob = nullptr;

    void SetUp() override {
        UiCopy& ann = SignOnAs("Ann", "ann");
        bob = &SignOnAs("Bob", "bob");
        annForm = Join(ann);
        bobForm = Join(*bob);
        ASSERT_NE(annForm, nullptr);
        ASSERT_NE(bobForm, nullptr);
    }

    UiCopy& SignOnAs(const std::string& nickname, const std::string& login) {
        copies.push_back(std::make_unique<UiCopy>());
        UiCopy& copy = *copies.back();
        Platform platform{"Win32", [login] { return NetUser{login, "Default"}; }};
        EXPECT_EQ(SignOn({chat.root(), nickname, platform}, copy.port, copy.state),
                  SignOnOutcome::SignedOn);
        copy.main = std::make_unique<ChatMDIForm>(copy.state, copy.port);
        copy.windows = std::make_unique<ChannelWindows>(*copy.main, copy.dialogs);
        copy.main->show();
        return copy;
    }

    static ChatForm* Join(UiCopy& copy) {
        std::string dirName;
        std::string name = "Lobby Talk";
        JoinChannel(copy.state.dataDir, dirName, name, copy.port, *copy.main);
        std::vector<ChatForm*> forms = copy.windows->Forms();
        return forms.empty() ? nullptr : forms.back();
    }

    static QTimer* Timer(ChatForm* form, const char* name) {
        return form->findChild<QTimer*>(QString::fromLatin1(name));
    }

    // Waits for the timer's own tick to have run, so that the next one is a
    // whole interval away when the test delivers.
    static void JustAfterTick(QTimer* timer) {
        QSignalSpy fired(timer, &QTimer::timeout);
        ASSERT_TRUE(fired.wait(5000));
    }

    void Deliver(const std::string& text) const {
        ASSERT_EQ(DeliverRecord(bob->state.dataDir, kBobPath, text).error, kOk);
    }

    static QString Shown(ChatForm* form) {
        return form->findChild<QPlainTextEdit*>("TxtRecv")->toPlainText();
    }

    // Processes events until done(), within a bound far above any tick.
    static bool ProcessUntil(const std::function<bool()>& done) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done() && elapsed.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        return done();
    }
};

TEST_F(InstantDeliveryTest, ADeliveredLineShowsWithoutTheReceiveTimer) {
    QTimer* tmrRecv = Timer(bobForm, "TmrRecv");
    ASSERT_NE(tmrRecv, nullptr);
    JustAfterTick(tmrRecv);
    QSignalSpy ticks(tmrRecv, &QTimer::timeout);

    Deliver("<Ann> hello bob");

    ASSERT_TRUE(ProcessUntil([&] { return !Shown(bobForm).isEmpty(); }));
    EXPECT_EQ(Shown(bobForm), "<Ann> hello bob\n");
    EXPECT_EQ(ticks.count(), 0) << "the line waited for TmrRecv";
    EXPECT_TRUE(tmrRecv->isActive());
}

TEST_F(InstantDeliveryTest, ABurstShowsEveryLineOnceAndInOrder) {
    QTimer* tmrRecv = Timer(bobForm, "TmrRecv");
    JustAfterTick(tmrRecv);
    QSignalSpy ticks(tmrRecv, &QTimer::timeout);

    QString expected;
    for (int i = 1; i <= 50; ++i) {
        const std::string line = "<Ann> line " + std::to_string(i);
        Deliver(line);
        expected += QString::fromStdString(line) + "\n";
    }

    ASSERT_TRUE(ProcessUntil([&] { return Shown(bobForm).size() >= expected.size(); }));
    EXPECT_EQ(Shown(bobForm), expected);
    EXPECT_EQ(ticks.count(), 0) << "the burst waited for TmrRecv";
}

TEST_F(InstantDeliveryTest, ANewMemberShowsWithoutTheNamesTimer) {
    auto* names = annForm->findChild<QListWidget*>("LstNames");
    annForm->NamesTick();
    ASSERT_EQ(names->count(), 2);
    QTimer* tmrNames = Timer(annForm, "TmrNames");
    JustAfterTick(tmrNames);
    QSignalSpy ticks(tmrNames, &QTimer::timeout);

    UiCopy& cid = SignOnAs("Cid", "cid");
    ASSERT_NE(Join(cid), nullptr);

    ASSERT_TRUE(ProcessUntil([&] { return names->count() == 3; }));
    EXPECT_EQ(names->item(2)->text(), "Cid");
    EXPECT_EQ(ticks.count(), 0) << "the new member waited for TmrNames";
}

// A nickname lives in the personal mailbox outside the channel directory,
// which the window does not watch; as for a write from another machine,
// TmrNames alone brings it.
TEST_F(InstantDeliveryTest, WhatNoWatchSeesStillShowsAtTheTimersTick) {
    auto* names = annForm->findChild<QListWidget*>("LstNames");
    annForm->NamesTick();
    ASSERT_EQ(names->item(1)->text(), "Bob");
    // Whatever joining set off has run by the end of a tick.
    QTimer* tmrNames = Timer(annForm, "TmrNames");
    JustAfterTick(tmrNames);
    QSignalSpy ticks(tmrNames, &QTimer::timeout);

    bob->state.nickname = "Robert";
    ASSERT_TRUE(RewriteMailboxHeader(bob->state).written());

    ASSERT_TRUE(ProcessUntil([&] { return names->item(1)->text() == "Robert"; }));
    EXPECT_GE(ticks.count(), 1);
}

}  // namespace
}  // namespace quorvel
