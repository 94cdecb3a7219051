// A burst of waiting records: read over as many runs of the receive loop as
// it takes, each record once and in order, with the window drawn once a run
// and control messages in the burst answered as in any other tick.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "channel/channel_window.h"
#include "tests/channel/channel_fixture.h"
#include "tests/channel/obeyed_sender.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::OwnLogin;

const std::string E = test::kEscText;
const std::string S = test::kSubText;
using test::kBobPath;
using test::kSenderRights;
using test::WithReplyPath;

// Line i of a burst: numbered, and of a length that varies from line to
// line, so a line shown twice or passed over moves every later cut.
std::string BurstLine(int i) {
    std::string line = "<Bob> " + std::to_string(i) + " ";
    line.append(static_cast<std::size_t>(3 + (i * 37) % 190), static_cast<char>('a' + i % 26));
    return line;
}

int NumberOfLastLine(const std::string& text) {
    const std::size_t end = text.rfind("\r\n");
    const std::size_t start = text.rfind("\r\n", end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 2;
    return std::stoi(text.substr(from + 6));
}

// The message area as its rule says, fed one line at a time.
class ExpectedArea {
  public:
    void Show(const std::string& line) {
        if (m_text.size() > 20000) m_text = m_text.substr(m_text.size() - 10000);
        m_text += line + "\r\n";
    }
    const std::string& text() const { return m_text; }

  private:
    std::string m_text;
};

class ReceiveBurstTest : public ChannelTest {
  protected:
    Copy* bob = nullptr;
    Copy* ann = nullptr;
    ChannelWindow* window = nullptr;
    int drawings = 0;
    int pongsDrawn = 0;
    std::string drawnText;  // the text as the widget last drew it

    void SetUp() override {
        ChannelTest::SetUp();
        const std::string dir = MakeChannel("General");
        bob = &SignOnAs("Bob", OwnLogin(), kSenderRights);
        bob->Open(dir);
        ann = &SignOnAs("Ann", "ann");
        window = &ann->Open(dir);
        window->messageArea().SetListener([this] {
            ++drawings;
            drawnText = window->messageArea().text();
            if (drawnText.ends_with("Ping, Pong!\r\n")) ++pongsDrawn;
        });
    }
    // Appends the records in one write, as a fast sender's would pile up.
    void Pile(const std::vector<std::string>& records) {
        std::string bytes;
        for (const std::string& record : records) bytes += test::Record(WithReplyPath(record));
        std::string path = window->state().MailboxPath;
        std::replace(path.begin(), path.end(), '\\', '/');
        std::ofstream(chat.data(path), std::ios::binary | std::ios::app) << bytes;
    }
};

struct BurstCase {
    const char* name;
    int records;
    std::chrono::nanoseconds clockStep;  // how far each reading moves the clock
    int atMostRuns;
};

class BurstShown : public ReceiveBurstTest, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(BurstShown, EveryLineOnceInOrderWithTheCutRuleHolding) {
    const BurstCase& burst = GetParam();
    ann->port.steadyStep = burst.clockStep;
    std::vector<std::string> records;
    records.reserve(static_cast<std::size_t>(burst.records));
    for (int i = 0; i < burst.records; ++i) records.push_back(BurstLine(i));
    Pile(records);

    ExpectedArea expected;
    int shown = 0;
    int runs = 0;
    do {
        ASSERT_LT(runs, burst.records) << "the loop stopped making progress";
        const int drawnBefore = drawings;
        EXPECT_EQ(window->ReceiveTick(), ReceiveOutcome::None);
        ++runs;
        EXPECT_LE(drawings - drawnBefore, 1) << "run " << runs << " drew line by line";
        const int last = NumberOfLastLine(window->messageArea().text());
        // Only a run that finds the end of the file may show nothing.
        if (last == shown - 1) {
            ASSERT_FALSE(window->recordsWaiting()) << "run " << runs << " showed nothing";
        }
        ASSERT_GE(last, shown - 1);
        ASSERT_LE(last - shown + 1, kReceiveSliceRecords);
        while (shown <= last) expected.Show(BurstLine(shown++));
        ASSERT_EQ(window->messageArea().text(), expected.text()) << "after run " << runs;
    } while (window->recordsWaiting());

    EXPECT_EQ(shown, burst.records);
    EXPECT_LE(runs, burst.atMostRuns);
    // Nothing is left over, and nothing comes back.
    EXPECT_EQ(window->ReceiveTick(), ReceiveOutcome::None);
    EXPECT_FALSE(window->recordsWaiting());
    EXPECT_EQ(window->messageArea().text(), expected.text());
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, BurstShown,
    ::testing::Values(
        // A thousand records are read and shown in one run.
        BurstCase{"ThousandInOneRun", 1000, std::chrono::nanoseconds(0), 1},
        BurstCase{"HundredThousandBySize", 100000, std::chrono::nanoseconds(0),
                  100000 / kReceiveSliceRecords + 1},
        // A slow reader stops at the time bound instead.
        BurstCase{"HundredThousandByTime", 100000, std::chrono::milliseconds(1), 100000}),
    [](const ::testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.name); });

struct ControlCase {
    const char* name;
    int at;  // position of the control message among the burst's lines
};

class ControlInBurst : public ReceiveBurstTest, public ::testing::WithParamInterface<ControlCase> {
  protected:
    static constexpr int kLines = 5000;

    // Runs the loop to the end of the burst; the shown lines with the ping's.
    std::string ReadAll() {
        int runs = 0;
        do {
            EXPECT_EQ(window->ReceiveTick(), ReceiveOutcome::None);
        } while (window->recordsWaiting() && ++runs < kLines);
        return window->messageArea().text();
    }
    static std::vector<std::string> Burst(const std::string& control) {
        std::vector<std::string> records;
        records.reserve(kLines + 1);
        for (int i = 0; i < kLines; ++i) {
            if (i == GetParam().at) records.push_back(control);
            records.push_back(BurstLine(i));
        }
        return records;
    }
};

TEST_P(ControlInBurst, PingIsAnsweredExactlyOnce) {
    Pile(Burst(E + "PING%R" + S + "Bob"));

    const std::string text = ReadAll();

    EXPECT_EQ(DataBytes(kBobPath), test::Record("Pong: Ann"));
    EXPECT_EQ(pongsDrawn, 1);
    EXPECT_EQ(NumberOfLastLine(text), kLines - 1);
    EXPECT_EQ(drawnText, text);
}

TEST_P(ControlInBurst, KickNoticeHoldsTheRestBackUntilTheTimer) {
    int nestedRuns = 0;
    ann->port.onKickNotice = [&] {
        ++nestedRuns;
        // Every line before the kick is on the screen under the notice.
        EXPECT_EQ(drawnText, window->messageArea().text());
        EXPECT_EQ(window->ReceiveTick(), ReceiveOutcome::None);
        // A run from inside the notice starts no chain of runs of its own.
        EXPECT_FALSE(window->recordsWaiting());
    };
    Pile(Burst(E + "KICK1%R" + S + "Bob(1): calm down"));

    // The runs up to the kick end with it; what follows waits for the timer.
    while (ann->port.kickNotices.empty()) {
        EXPECT_EQ(window->ReceiveTick(), ReceiveOutcome::None);
        if (ann->port.kickNotices.empty()) {
            ASSERT_TRUE(window->recordsWaiting());
        }
    }
    EXPECT_FALSE(window->recordsWaiting());
    const std::string& text = window->messageArea().text();
    if (GetParam().at > 0) {
        EXPECT_EQ(NumberOfLastLine(text), GetParam().at - 1);
    }

    EXPECT_EQ(NumberOfLastLine(ReadAll()), kLines - 1);
    EXPECT_EQ(ann->port.kickNotices, std::vector<std::string>{"Bob(1): calm down"});
    EXPECT_EQ(nestedRuns, 1);
    EXPECT_EQ(DataBytes(kBobPath), test::Record(E + "KREPAnn's kick was successful"));
}

INSTANTIATE_TEST_SUITE_P(Positions, ControlInBurst,
                         ::testing::Values(ControlCase{"First", 0},
                                           ControlCase{"LastOfASlice", kReceiveSliceRecords - 1},
                                           ControlCase{"FirstOfASlice", kReceiveSliceRecords},
                                           ControlCase{"Middle", 3333}),
                         [](const ::testing::TestParamInfo<ControlCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorvel
