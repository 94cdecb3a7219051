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
#include "core/channels/channel_store.h"
#include "core/session/platform.h"
#include "core/session/signon.h"
#include "frame/ui/chat_mdi_form.h"
#include "store/store.h"
#include "tests/channel/ui_copies.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

const std::string kBobPath = "LOBBYTAL.CNL\\BOB.CMM";

using test::ProcessUntil;
using test::UiCopy;

// Two copies in one channel. Lines reach Bob's window through his mailbox,
// delivered the way Ann's copy delivers them.
class InstantDeliveryTest : public test::UiChatTest {
  protected:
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

    static ChatForm* Join(UiCopy& copy) { return test::JoinByName(copy, "Lobby Talk"); }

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
