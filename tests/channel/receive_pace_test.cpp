// The pace of a window's looks at its mailbox between receive ticks: fast
// while a conversation goes on, none once the window has been quiet, and a
// receive tick only for what arrived since the last look.
#include "channel/receive_pace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "channel/channel_window.h"
#include "store/store.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct PaceCase {
    const char* name;
    std::vector<std::chrono::milliseconds> traffic;  // when lines went or came
    std::chrono::milliseconds asked;                 // when the pace is asked
    std::optional<std::chrono::milliseconds> interval;
};

class PaceTable : public ::testing::TestWithParam<PaceCase> {};

TEST_P(PaceTable, LooksFastOnlyWhileTheConversationGoesOn) {
    const PaceCase& param = GetParam();
    const Clock::time_point start{10s};
    ReceivePace pace;
    for (std::chrono::milliseconds at : param.traffic) pace.NoteTraffic(start + at);
    EXPECT_EQ(pace.LookInterval(start + param.asked), param.interval);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, PaceTable,
    ::testing::Values(PaceCase{"NeverSpoken", {}, 0ms, std::nullopt},
                      PaceCase{"NeverSpokenLongAfter", {}, 3600s, std::nullopt},
                      PaceCase{"JustSpoken", {0ms}, 0ms, kFastLookInterval},
                      PaceCase{"JustBeforeTheQuiet", {0ms}, 19999ms, kFastLookInterval},
                      PaceCase{"QuietAtLast", {0ms}, 20000ms, std::nullopt},
                      PaceCase{"QuietLongAgo", {0ms}, 3600s, std::nullopt},
                      PaceCase{"ALaterLineKeepsItGoing", {0ms, 15s}, 30s, kFastLookInterval},
                      PaceCase{"QuietAfterTheLaterLine", {0ms, 15s}, 35s, std::nullopt},
                      // A clock read earlier than the traffic it noted is no silence.
                      PaceCase{"AskedBeforeTheLine", {5s}, 0ms, kFastLookInterval}),
    [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

struct LookCase {
    const char* name;
    // Each look: the size the server gave and how far the window had read.
    std::vector<std::pair<std::int64_t, std::int64_t>> looks;
    std::vector<bool> due;
};

class LookTable : public ::testing::TestWithParam<LookCase> {};

TEST_P(LookTable, ATickIsDueForWhatArrivedSinceTheLastLook) {
    const LookCase& param = GetParam();
    ReceivePace pace;
    std::vector<bool> due;
    for (const auto& [size, readTo] : param.looks) due.push_back(pace.Looked(size, readTo));
    EXPECT_EQ(due, param.due);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LookTable,
    ::testing::Values(
        LookCase{"AllReadBringsNothing", {{10, 10}, {10, 10}}, {false, false}},
        // What came before the first look, since the last tick, is news too.
        LookCase{"UnreadAtTheFirstLook", {{30, 10}}, {true}},
        LookCase{"GrowthBringsATick", {{10, 10}, {25, 10}, {25, 25}}, {false, true, false}},
        // A record still being written (or torn for good) brings one tick,
        // not one on every look.
        LookCase{"AnUnfinishedRecordBringsOneTick",
                 {{12, 10}, {12, 10}, {12, 10}},
                 {true, false, false}},
        LookCase{"ItsRestBringsTheNext", {{12, 10}, {12, 10}, {40, 10}}, {true, false, true}},
        LookCase{"AFailedLookBringsNothing", {{-1, 10}, {10, 10}}, {false, false}},
        // A mailbox started again is read from its start by the tick.
        LookCase{"AShrunkFileThatGrowsAgain", {{50, 50}, {0, 0}, {8, 0}}, {false, false, true}}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

// The window wires its mailbox and its clock to the pace.
class WindowPaceTest : public test::ChannelTest {
  protected:
    std::string dir;
    test::Copy* ann = nullptr;
    ChannelWindow* window = nullptr;

    void SetUp() override {
        ChannelTest::SetUp();
        dir = MakeChannel("General");
        SignOnAs("Bob", "bob").Open(dir);
        ann = &SignOnAs("Ann", "ann");
        window = &ann->Open(dir);
        ASSERT_EQ(window->ReceiveTick(), ReceiveOutcome::None);
    }
    void Deliver(const std::string& line) {
        ASSERT_TRUE(DeliverRecord(chat.dataDir(), window->state().MailboxPath, line).delivered());
    }
};

TEST_F(WindowPaceTest, ALineReceivedStartsTheLooksAndTheQuietEndsThem) {
    EXPECT_EQ(window->LookInterval(), std::nullopt) << "a window nobody spoke in looks fast";
    Deliver("<Bob> hello");
    ASSERT_EQ(window->ReceiveTick(), ReceiveOutcome::None);
    EXPECT_EQ(window->LookInterval(), kFastLookInterval);

    EXPECT_FALSE(window->LookAtMailbox()) << "a look found news in a mailbox read to its end";
    Deliver("<Bob> again");
    EXPECT_TRUE(window->LookAtMailbox()) << "a look missed the line delivered";
    EXPECT_FALSE(window->LookAtMailbox()) << "one line brought a tick on every look";
    ASSERT_EQ(window->ReceiveTick(), ReceiveOutcome::None);
    EXPECT_EQ(window->messageArea().text(), "<Bob> hello\r\n<Bob> again\r\n");
    EXPECT_FALSE(window->LookAtMailbox());

    ann->port.steadyNow += kConversationQuiet;
    EXPECT_EQ(window->LookInterval(), std::nullopt) << "a quiet window kept looking";
}

TEST_F(WindowPaceTest, ALineSentStartsTheLooks) {
    EXPECT_EQ(window->LookInterval(), std::nullopt);
    EXPECT_EQ(window->PressEnter("hello"), "");
    EXPECT_EQ(window->LookInterval(), kFastLookInterval);
}

TEST_F(WindowPaceTest, AWindowThatLeftLooksNoMore) {
    EXPECT_EQ(window->PressEnter("bye"), "");
    window->Leave();
    EXPECT_EQ(window->LookInterval(), std::nullopt);
    EXPECT_FALSE(window->LookAtMailbox());
}

}  // namespace
}  // namespace quorvel
