#include "channel/held_close.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

enum class Op { Enter, Leave, LeaveWithinClose, Arrive };

struct Step {
    Op op;
    bool answer = false;  // what Leave or Arrive gives
};

struct HeldCloseCase {
    const char* name;
    std::vector<Step> steps;
};

class HeldCloseTest : public testing::TestWithParam<HeldCloseCase> {};

TEST_P(HeldCloseTest, CloseGoesOnlyOnceNoCallIsLeftOnTheStack) {
    HeldClose held;
    int index = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(index++);
        switch (step.op) {
            case Op::Enter:
                held.Enter();
                break;
            case Op::Leave:
                EXPECT_EQ(held.Leave(), step.answer);
                break;
            case Op::LeaveWithinClose:
                held.LeaveWithinClose();
                break;
            case Op::Arrive:
                EXPECT_EQ(held.Arrive(), step.answer);
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, HeldCloseTest,
    testing::Values(
        HeldCloseCase{"IdleWindowClosesAtOnce", {{Op::Arrive, true}}},
        HeldCloseCase{"CallWithoutCloseEndsQuietly", {{Op::Enter}, {Op::Leave, false}}},
        // A close during a modal is held and carried out as the call returns.
        HeldCloseCase{"CloseInACallWaitsForIt",
                      {{Op::Enter}, {Op::Arrive, false}, {Op::Leave, true}, {Op::Arrive, true}}},
        // Only the outermost call's return lets it go, and only once.
        HeldCloseCase{"NestedCallsHoldItToTheOutermost",
                      {{Op::Enter},
                       {Op::Enter},
                       {Op::Arrive, false},
                       {Op::Leave, false},
                       {Op::Leave, true},
                       {Op::Enter},
                       {Op::Leave, false}}},
        // The close's own call does not let a close that came meanwhile go:
        // it goes on to close, or refuse, by itself.
        HeldCloseCase{
            "CloseWithinTheCloseIsSwallowed",
            {{Op::Enter}, {Op::Arrive, false}, {Op::LeaveWithinClose}, {Op::Arrive, true}}},
        // Within an outer call the close's own call still leaves it held.
        HeldCloseCase{"CloseWithinACallStaysHeld",
                      {{Op::Enter},
                       {Op::Enter},
                       {Op::LeaveWithinClose},
                       {Op::Arrive, false},
                       {Op::Leave, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
