#include "core/session/ending_signal.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

struct Moment {
    bool windowsUp;
    bool nicknameClaimed;
    SignalAct act;
    bool endAfterSignOn;  // once this signal has been taken
};

// One run of signals through a copy's life, each taken where it arrives.
struct SignalCase {
    const char* name;
    std::vector<Moment> moments;
};

class EndingSignalsTest : public testing::TestWithParam<SignalCase> {};

TEST_P(EndingSignalsTest, EachSignalActsByHowFarTheCopyHasCome) {
    EndingSignals ending;
    for (const Moment& moment : GetParam().moments) {
        EXPECT_EQ(ending.Take(moment.windowsUp, moment.nicknameClaimed), moment.act);
        EXPECT_EQ(ending.EndAfterSignOn(), moment.endAfterSignOn);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, EndingSignalsTest,
    testing::Values(
        // Nothing is written before the claim: the program ends, nothing waits.
        SignalCase{"BeforeTheClaim", {{false, false, SignalAct::EndAtOnce, false}}},
        // A held claim is never left behind: the sign-off waits for sign-on.
        SignalCase{"WhileTheClaimIsHeld", {{false, true, SignalAct::Wait, true}}},
        // The windows unload whatever sign-on went through before.
        SignalCase{"WithTheWindowsUp", {{true, true, SignalAct::Unload, false}}},
        // A second signal during the wait keeps the wait, and the windows,
        // once up, unload while the first still stands noted.
        SignalCase{"AgainAndAgain",
                   {{false, true, SignalAct::Wait, true},
                    {false, true, SignalAct::Wait, true},
                    {true, true, SignalAct::Unload, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
