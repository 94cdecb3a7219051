// A copy in a channel killed outright right after each store call of its
// life in turn: signing on, joining, saying lines, setting the topic and a
// setting, leaving and signing off. Random moments find the long calls;
// this finds the narrow places between two calls, every one of them, where
// a file is made but not yet held, renamed but not yet closed, or claimed
// but not yet written. Wherever the copy died, Ann reads no torn line, its
// names are free at once and every shared file reads whole.

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/channel/killed_copy_checks.h"
#include "tests/support/stress_size.h"

namespace quorvel {
namespace {

using test::KilledCopyWorld;
using test::LifeReport;
using test::TempChatRoot;

// What the killed copy does once it has joined; it leaves and signs off when
// this is done.
const std::string kScript = "sstsbs";

// The store calls of one whole life of the script, in a world of its own.
std::vector<std::string> CallsOfAWholeLife(const TempChatRoot& program) {
    KilledCopyWorld world;
    world.StartBobFrom(program);
    auto bob = world.StartBob(0, {"0"});
    bob->WriteLine(kScript);
    bob->CloseInput();
    LifeReport report;
    EXPECT_TRUE(KilledCopyWorld::TakeReports(*bob, report));
    EXPECT_EQ(bob->Wait(), 0);
    EXPECT_EQ(report.said, 4);
    return report.calls;
}

// The calls to die in place of: at full size every one. At CI size the
// ones right after a call that changes the files for sure, and after one in
// every few opens (an open creates a file now and then): dying after a call
// that changes nothing leaves the files as dying right after the last one
// that did, since whatever the copy held goes with it.
std::vector<int> KillPoints(const std::vector<std::string>& calls) {
    static const std::set<std::string, std::less<>> kChanging = {"pwrite",  "ftruncate", "unlinkat",
                                                                 "mkdirat", "renameat",  "fchmod"};
    const int openStride = 5;
    std::vector<int> points{1};
    int opens = 0;
    for (std::size_t k = 2; k <= calls.size(); ++k) {
        const std::string& before = calls[k - 2];
        if (test::FullStressSize() || kChanging.contains(before) ||
            (before == "openat" && opens++ % openStride == 0)) {
            points.push_back(static_cast<int>(k));
        }
    }
    return points;
}

// The writes of a life, each to be cut short by the copy's death.
std::vector<int> WritePoints(const std::vector<std::string>& calls) {
    std::vector<int> points;
    for (std::size_t k = 1; k <= calls.size(); ++k) {
        if (calls[k - 1] == "pwrite") points.push_back(static_cast<int>(k));
    }
    return points;
}

// One way of dying at a chosen call.
struct Death {
    const char* name;
    bool torn;  // inside a write, rather than between two calls
    std::vector<int> (*points)(const std::vector<std::string>& calls);
};

void PrintTo(const Death& death, std::ostream* out) { *out << death.name; }

class KilledAtCall : public ::testing::TestWithParam<Death> {};

TEST_P(KilledAtCall, ItLeavesNothingTornAndItsNamesFree) {
    const Death& death = GetParam();
    // How the program's directory is spelt decides some calls of a sign-on,
    // so every life starts from the same one.
    const TempChatRoot program;
    const std::vector<std::string> calls = CallsOfAWholeLife(program);
    ASSERT_FALSE(calls.empty());
    const std::vector<int> points = death.points(calls);
    ASSERT_FALSE(points.empty());
    for (const int dieAt : points) {
        // Each kill in a world of its own, so that the k-th call is the same
        // call as in the life that counted them.
        KilledCopyWorld world;
        world.StartBobFrom(program);
        std::vector<std::string> extra{std::to_string(dieAt)};
        if (death.torn) extra.emplace_back("torn");
        auto bob = world.StartBob(0, extra);
        bob->WriteLine(kScript);
        bob->CloseInput();
        LifeReport report;
        ASSERT_TRUE(KilledCopyWorld::TakeReports(*bob, report));
        SCOPED_TRACE(testing::Message() << "killed at call " << dieAt << " of " << calls.size()
                                        << ", " << calls[static_cast<std::size_t>(dieAt) - 1]
                                        << ", after " << report.said << " lines");
        EXPECT_EQ(bob->Wait(), 128 + SIGKILL);
        // A torn write dies in the call that would have written the rest.
        if (!death.torn) report.calls.push_back(report.diedIn);
        const std::vector<std::string> counted(calls.begin(), calls.begin() + dieAt);
        EXPECT_EQ(report.calls, counted);

        world.ExpectLinesOf(0, report);
        world.ExpectWholeFiles(0, report);
        world.ExpectNothingHeld(0);
        world.ExpectALastLifeEndsClean(1);
        if (HasFailure()) return;
    }
    std::printf("%zu copies killed %s, of the %zu store calls of a life\n", points.size(),
                death.name, calls.size());
}

INSTANTIATE_TEST_SUITE_P(Deaths, KilledAtCall,
                         ::testing::Values(Death{"between two calls", false, KillPoints},
                                           Death{"inside a write", true, WritePoints}),
                         [](const ::testing::TestParamInfo<Death>& info) {
                             return std::string(info.param.torn ? "InsideAWrite"
                                                                : "BetweenTwoCalls");
                         });

}  // namespace
}  // namespace quorvel
