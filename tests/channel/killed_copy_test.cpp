// A copy in a channel killed outright at any moment of its life: signing on,
// joining, talking, changing the topic or its settings. Whatever it was
// doing, the others read no torn line, its names are free for the next
// copy at once, and every shared file it wrote reads whole.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <string>

#include "tests/channel/killed_copy_checks.h"
#include "tests/support/stress_size.h"

namespace quorvel {
namespace {

using test::LifeReport;

class KilledCopyTest : public ::testing::Test, public test::KilledCopyWorld {};

TEST_F(KilledCopyTest, KilledAnywhereItLeavesNothingTornAndItsNamesFree) {
    const int kills = test::StressSize(50, 1000);
    // The same pattern on every run; the copy's own timing varies it.
    std::mt19937 random(20261224);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    const std::string actions = "sssssstb";
    int joins = 0;
    for (int life = 0; life < kills; ++life) {
        auto bob = StartBob(life);
        LifeReport report;
        // One life in four is killed while it signs on or joins.
        if (random() % 4 != 0) {
            ASSERT_EQ(bob->ReadLine(), "joined") << "life " << life << ": the names were not free";
            report.joined = true;
            ++joins;
            std::string todo;
            for (unsigned n = random() % 8; n > 0; --n) todo += actions[random() % actions.size()];
            bob->WriteLine(todo);
            for (unsigned wait = random() % (todo.size() + 1); wait > 0; --wait) {
                const std::string line = bob->ReadLine();
                ASSERT_FALSE(line.empty()) << "life " << life;
                if (line.rfind("said ", 0) == 0) ++report.said;
                if (line.rfind("topic ", 0) == 0) ++report.topics;
                if (line.rfind("beep ", 0) == 0) report.beep = line == "beep True";
            }
        }
        // A moment of random length, so that the kill finds the copy anywhere
        // in what it does next.
        volatile unsigned spun = 0;
        for (unsigned spin = random() % 200000; spin > 0; --spin) spun = spun + 1;
        bob->Kill(SIGKILL);
        ASSERT_TRUE(TakeReports(*bob, report));
        EXPECT_EQ(bob->Wait(), 128 + SIGKILL) << "life " << life;

        ExpectLinesOf(life, report);
        ExpectWholeFiles(life, report);
        ExpectNothingHeld(life);
        if (HasFatalFailure()) return;
    }

    ExpectALastLifeEndsClean(kills);
    std::printf("%d copies killed, %d of them in the channel\n", kills, joins);
}

}  // namespace
}  // namespace quorvel
