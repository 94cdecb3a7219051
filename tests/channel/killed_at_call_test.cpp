// A copy in a channel killed outright right after each store call of its
// life in turn: signing on, joining, saying lines, setting the topic and a
// setting, leaving and signing off. Random moments find the long calls;
// this finds the narrow places between two calls, every one of them, where
// a file is made but not yet held, renamed but not yet closed, or claimed
// but not yet written. Wherever the copy died, Ann reads no torn line, its
// names are free at once and every shared file reads whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/channel/killed_copy_checks.h"
#include "tests/support/stress_size.h"

namespace quorvel {
namespace {

using test::KilledCopyWorld;
using test::LifeReport;

// What the killed copy does once it has joined; it leaves and signs off when
// this is done.
const std::string kScript = "sstsbs";

// The store calls of one whole life of the script, in a world of its own.
int CallsOfAWholeLife() {
    KilledCopyWorld world;
    auto bob = world.StartBob(0, {"0"});
    bob->WriteLine(kScript);
    bob->CloseInput();
    LifeReport report;
    EXPECT_TRUE(KilledCopyWorld::TakeReports(*bob, report));
    EXPECT_EQ(bob->Wait(), 0);
    EXPECT_EQ(report.said, 4);
    return report.calls.value_or(0);
}

TEST(KilledAtCall, KilledAfterAnyStoreCallItLeavesNothingTornAndItsNamesFree) {
    const int calls = CallsOfAWholeLife();
    ASSERT_GT(calls, 0);
    // Every call at full size; at CI size kills spread evenly over the life.
    const int kills = test::StressSize(std::min(calls, 40), calls);
    for (int kill = 0; kill < kills; ++kill) {
        const int dieAt = 1 + static_cast<int>(static_cast<std::int64_t>(kill) * calls / kills);
        // Each kill in a world of its own, so that the k-th call is the same
        // call as in the life that counted them.
        KilledCopyWorld world;
        auto bob = world.StartBob(0, {std::to_string(dieAt)});
        bob->WriteLine(kScript);
        bob->CloseInput();
        LifeReport report;
        ASSERT_TRUE(KilledCopyWorld::TakeReports(*bob, report));
        SCOPED_TRACE(testing::Message()
                     << "killed instead of call " << dieAt << " of " << calls << ", "
                     << report.diedIn << ", after " << report.said << " lines");
        EXPECT_EQ(bob->Wait(), 128 + SIGKILL);
        EXPECT_FALSE(report.diedIn.empty());

        world.ExpectLinesOf(0, report);
        world.ExpectWholeFiles(0, report);
        world.ExpectNothingHeld(0);
        world.ExpectALastLifeEndsClean(1);
        if (HasFailure()) return;
    }
    std::printf("%d copies killed, each after another of the %d store calls of a life\n", kills,
                calls);
}

}  // namespace
}  // namespace quorvel
