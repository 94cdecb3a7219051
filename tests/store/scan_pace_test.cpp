#include "store/scan_pace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

EntryStamp Stamp(std::int64_t seconds, std::int64_t nanoseconds) {
    EntryStamp stamp;
    stamp.inode = 7;
    stamp.modifiedNs = seconds * 1000000000 + nanoseconds;
    stamp.changedNs = stamp.modifiedNs;
    return stamp;
}

// One pass: when it runs, the directory's stamp then (none: it could not be
// looked at), what a listing would find, and whether the pass must list.
struct Pass {
    int atMs;
    std::optional<EntryStamp> stamp;
    std::vector<std::string> onDisk;
    bool lists;
    bool whole = true;  // the listing did not fail part way
};

struct ListingCase {
    const char* name;
    std::vector<Pass> passes;
};

const EntryStamp kFine = Stamp(100, 250000000);
const EntryStamp kFineLater = Stamp(101, 5000000);
const EntryStamp kCoarse = Stamp(100, 0);

const std::vector<ListingCase>& ListingCases() {
    static const std::vector<ListingCase> cases = {
        // Listed once more after a pass interval to vouch for the stamp,
        // then never while it stands.
        {"FineStampSettles",
         {{0, kFine, {"A"}, true},
          {500, kFine, {"A"}, true},
          {1000, kFine, {"A"}, false},
          {1500, kFine, {"A"}, false}}},
        // A name made within the clock step of the stamp the first listing
        // saw leaves the stamp as it was: the vouching listing finds it.
        {"ChangeUnderAnEqualFineStampShowsAtTheNextPass",
         {{0, kFine, {"A"}, true},
          {500, kFine, {"A", "B"}, true},
          {1000, kFine, {"A", "B"}, false}}},
        {"MovedStampListsAgain",
         {{0, kFine, {"A"}, true},
          {500, kFine, {"A"}, true},
          {1000, kFineLater, {"A", "C"}, true},
          {1500, kFineLater, {"A", "C"}, true},
          {2000, kFineLater, {"A", "C"}, false}}},
        // A server keeping whole seconds cannot vouch for the second its
        // stamp names: listed at every pass until three seconds have gone.
        {"CoarseStampIsListedUntilItsSecondIsSurelyOver",
         {{0, kCoarse, {"A"}, true},
          {500, kCoarse, {"A", "B"}, true},
          {1000, kCoarse, {"A", "B"}, true},
          {2500, kCoarse, {"A", "B", "D"}, true},
          {3000, kCoarse, {"A", "B", "D"}, true},
          {3500, kCoarse, {"A", "B", "D"}, false}}},
        // A listing cut short (a server that went away for a moment)
        // stands for nothing: the next pass lists again.
        {"FailedListingIsMadeAgain",
         {{0, kFine, {"A"}, true},
          {500, kFine, {}, true, false},
          {1000, kFine, {"A"}, true},
          {1500, kFine, {"A"}, false}}},
        {"NoStampListsAtEveryPass",
         {{0, std::nullopt, {"A"}, true},
          {500, std::nullopt, {"A"}, true},
          {5000, std::nullopt, {"A", "E"}, true}}},
    };
    return cases;
}

class StampedListingTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(StampedListingTest, ListsOnlyWhenTheStampCouldHideAChange) {
    StampedListing listing;
    const Clock::time_point start{};
    for (const Pass& pass : GetParam().passes) {
        int listed = 0;
        const std::vector<std::string>& names = listing.Names(
            pass.stamp, start + milliseconds(pass.atMs), [&](std::vector<std::string>& found) {
                ++listed;
                found = pass.onDisk;
                return pass.whole;
            });
        EXPECT_EQ(listed, pass.lists ? 1 : 0) << "at " << pass.atMs << " ms";
        EXPECT_EQ(listing.listed(), pass.lists) << "at " << pass.atMs << " ms";
        // What a pass that does not list shows is what is there: nothing
        // changed that the stamp would not show.
        EXPECT_EQ(names, pass.onDisk) << "at " << pass.atMs << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StampedListingTest, ::testing::ValuesIn(ListingCases()),
                         [](const ::testing::TestParamInfo<ListingCase>& info) {
                             return std::string(info.param.name);
                         });

// One reading of a file: when, under which stamp, and whether what was read
// may then stand for the next scan.
struct Reading {
    int atMs;
    EntryStamp stamp;
    bool stands;
};

struct CacheCase {
    const char* name;
    std::vector<Reading> readings;
};

class StampedCacheTest : public ::testing::TestWithParam<CacheCase> {};

TEST_P(StampedCacheTest, AReadingStandsOnceItsStampCanVouch) {
    StampedCache<EntryStamp, std::string> cache;
    const Clock::time_point start{};
    for (const Reading& reading : GetParam().readings) {
        cache.Store("F", reading.stamp, "read at " + std::to_string(reading.atMs),
                    start + milliseconds(reading.atMs));
        EXPECT_EQ(cache.Find("F", reading.stamp) != nullptr, reading.stands)
            << "at " << reading.atMs << " ms";
        EXPECT_EQ(cache.Settled("F") != nullptr, reading.stands) << "at " << reading.atMs << " ms";
    }
}

const std::vector<CacheCase>& CacheCases() {
    static const std::vector<CacheCase> cases = {
        {"FineStampStandsAtTheSecondReading",
         {{0, kFine, false},
          {500, kFine, true},
          {1000, kFineLater, false},
          {1500, kFineLater, true}}},
        // Whole seconds: read again at every pass until the second the stamp
        // names is surely over, never trusted before, never forever refused.
        {"CoarseStampStandsOnceItsSecondIsSurelyOver",
         {{0, kCoarse, false},
          {500, kCoarse, false},
          {2500, kCoarse, false},
          {3000, kCoarse, true}}},
        {"CoarseStampMovedStartsAgain",
         {{0, kCoarse, false},
          {3000, kCoarse, true},
          {3500, Stamp(104, 0), false},
          {6000, Stamp(104, 0), false},
          {6500, Stamp(104, 0), true}}},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, StampedCacheTest, ::testing::ValuesIn(CacheCases()),
                         [](const ::testing::TestParamInfo<CacheCase>& info) {
                             return std::string(info.param.name);
                         });

std::vector<std::string> Names(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) names.push_back("N" + std::to_string(i));
    return names;
}

struct RotationCase {
    std::size_t names;
    std::size_t budget;
};

class LookRotationTest : public ::testing::TestWithParam<RotationCase> {};

// Every name is looked at within ceil(names / budget) passes, and no pass
// takes more than the budget, whatever the number of names.
TEST_P(LookRotationTest, LooksAtEveryNameWithinItsBound) {
    const RotationCase c = GetParam();
    const std::vector<std::string> names = Names(c.names);
    const std::size_t bound = (c.names + c.budget - 1) / c.budget;
    LookRotation rotation(c.budget);
    std::vector<std::size_t> lastLook(c.names, 0);
    for (std::size_t pass = 1; pass <= 4 * bound; ++pass) {
        const std::vector<bool> due = rotation.Due(names, [](std::size_t) { return false; });
        std::size_t taken = 0;
        for (std::size_t i = 0; i < c.names; ++i) {
            if (!due[i]) continue;
            ++taken;
            lastLook[i] = pass;
        }
        EXPECT_EQ(taken, std::min(c.budget, c.names)) << "pass " << pass;
        for (std::size_t i = 0; i < c.names; ++i) {
            EXPECT_LT(pass - lastLook[i], bound) << names[i] << " at pass " << pass;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LookRotationTest,
                         ::testing::Values(RotationCase{3, 8}, RotationCase{20, 8},
                                           RotationCase{79, 6}, RotationCase{100, 20}));

// What must be looked at is looked at beyond the budget, and a name the
// budget may not take waits without holding the others back.
TEST(LookRotationTest, ForcedLooksTakeNoBudgetAndBarredNamesWait) {
    const std::vector<std::string> names = Names(6);
    LookRotation rotation(2);
    const std::vector<bool> first = rotation.Due(
        names, [](std::size_t i) { return i == 5; }, [](std::size_t i) { return i != 0; });
    EXPECT_EQ(first, (std::vector<bool>{false, true, true, false, false, true}));
    const std::vector<bool> second = rotation.Due(
        names, [](std::size_t) { return false; }, [](std::size_t i) { return i != 0; });
    EXPECT_EQ(second, (std::vector<bool>{false, false, false, true, true, false}));
    const std::vector<bool> third = rotation.Due(names, [](std::size_t) { return false; });
    EXPECT_EQ(third, (std::vector<bool>{true, true, false, false, false, false}));
}

}  // namespace
}  // namespace quorvel
