// A chat root seen through two mounts, as two machines see one share: a line
// written through the other mount raises no change notification in the
// receiving window. In a quiet window its receive timer alone brings the
// line; while a conversation goes on the window's looks at its mailbox bring
// it long before the timer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>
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
#include "tests/support/fuse_mounts.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

const std::string kBobPath = "LOBBYTAL.CNL\\BOB.CMM";

struct MountCase {
    const char* name;
    int writerMount;  // the receiver works through mount 1
    bool notified;    // the window learns of the line before TmrRecv
};

using test::ProcessUntil;
using test::UiCopy;

class TwoMountsTest : public ::testing::TestWithParam<MountCase> {
  protected:
    test::TempChatRoot chat;
    // Declared before the copy, so it unmounts after the copy has let go.
    std::unique_ptr<test::FuseMounts> mounts;
    std::unique_ptr<UiCopy> bob;
    ChatForm* bobForm = nullptr;

    void SetUp() override {
        mounts = std::make_unique<test::FuseMounts>(chat.root(), 2);
        if (!mounts->ready()) GTEST_SKIP() << mounts->whyNot();
        bob = std::make_unique<UiCopy>();
        Platform platform{"Win32", [] { return NetUser{"bob", "Default"}; }};
        ASSERT_EQ(SignOn({mounts->path(1), "Bob", platform}, bob->port, bob->state),
                  SignOnOutcome::SignedOn);
        ASSERT_EQ(bob->state.dataDir.rfind(mounts->path(1), 0), 0U) << bob->state.dataDir;
        // Signed on through mount 1, so its timers and watches work there.
        test::OpenMainWindow(*bob);
        bobForm = test::JoinByName(*bob, "Lobby Talk");
        ASSERT_NE(bobForm, nullptr);
        ASSERT_EQ(bob->windows->Forms().size(), 1U);
    }

    void TearDown() override {
        bob.reset();
        mounts.reset();
    }

    QTimer* TmrRecv() const { return bobForm->findChild<QTimer*>("TmrRecv"); }

    QString Shown() const { return bobForm->findChild<QPlainTextEdit*>("TxtRecv")->toPlainText(); }
};

TEST_P(TwoMountsTest, TheReceiveTimerBringsWhatNoNotificationSees) {
    const MountCase& param = GetParam();
    QTimer* tmrRecv = TmrRecv();
    ASSERT_NE(tmrRecv, nullptr);
    // Just after a tick of its own, the next one is a whole interval away.
    QSignalSpy fired(tmrRecv, &QTimer::timeout);
    ASSERT_TRUE(fired.wait(5000));
    QSignalSpy ticks(tmrRecv, &QTimer::timeout);

    const std::string writerData = mounts->path(param.writerMount) + "DATA/";
    ASSERT_EQ(DeliverRecord(writerData, kBobPath, "<Ann> across the share").error, 0);

    ASSERT_TRUE(ProcessUntil([&] { return !Shown().isEmpty(); }))
        << "the line never showed, not even at TmrRecv";
    EXPECT_EQ(Shown(), "<Ann> across the share\n");
    if (param.notified) {
        EXPECT_EQ(ticks.count(), 0) << "a write through this mount waited for TmrRecv";
    } else {
        EXPECT_GE(ticks.count(), 1) << "a write through another mount raised a notification";
    }
    EXPECT_TRUE(tmrRecv->isActive());
}

TEST_P(TwoMountsTest, InAConversationALineComesBeforeTheReceiveTimer) {
    const MountCase& param = GetParam();
    QTimer* tmrRecv = TmrRecv();
    ASSERT_NE(tmrRecv, nullptr);
    const std::string writerData = mounts->path(param.writerMount) + "DATA/";
    ASSERT_EQ(DeliverRecord(writerData, kBobPath, "<Ann> are you there?").error, 0);
    ASSERT_TRUE(ProcessUntil([&] { return !Shown().isEmpty(); }));

    for (const char* line : {"<Ann> one", "<Ann> two", "<Ann> three"}) {
        // Just after a tick of TmrRecv, so that the timer is a whole
        // interval away from bringing the line.
        QSignalSpy fired(tmrRecv, &QTimer::timeout);
        ASSERT_TRUE(fired.wait(5000));
        QSignalSpy ticks(tmrRecv, &QTimer::timeout);
        const QString expected = Shown() + QString::fromLatin1(line) + "\n";
        QElapsedTimer elapsed;
        elapsed.start();
        ASSERT_EQ(DeliverRecord(writerData, kBobPath, line).error, 0);
        ASSERT_TRUE(ProcessUntil([&] { return Shown() == expected; })) << line;
        EXPECT_EQ(ticks.count(), 0)
            << line << " waited " << elapsed.elapsed() << " ms, for TmrRecv";
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, TwoMountsTest,
                         ::testing::Values(MountCase{"ThroughTheSameMount", 1, true},
                                           MountCase{"ThroughAnotherMount", 0, false}),
                         [](const ::testing::TestParamInfo<MountCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorvel
