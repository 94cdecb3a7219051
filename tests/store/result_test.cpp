// The result of a store call: what each state says of itself, and that the
// named states can never be mistaken for an errno value or for each other.

#include "store/result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>

namespace quorvel {
namespace {

struct ResultCase {
    StoreResult result;
    bool ok;
    bool sharingViolation;
    bool alreadyOpenHere;
    const char* name;
};

class StoreResultStates : public ::testing::TestWithParam<ResultCase> {};

TEST_P(StoreResultStates, SayWhatTheyAre) {
    const ResultCase& c = GetParam();
    EXPECT_EQ(c.result.ok(), c.ok);
    EXPECT_EQ(c.result.sharingViolation(), c.sharingViolation);
    EXPECT_EQ(c.result.alreadyOpenHere(), c.alreadyOpenHere);
    EXPECT_EQ(c.result.name(), c.name);
    std::ostringstream logged;
    logged << c.result;
    EXPECT_EQ(logged.str(), c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreResultStates,
    ::testing::Values(ResultCase{kOk, true, false, false, "ok"},
                      ResultCase{StoreResult(0), true, false, false, "ok"},
                      ResultCase{kSharingViolation, false, true, false, "sharing violation"},
                      ResultCase{kAlreadyOpenHere, false, false, true, "already open here"},
                      ResultCase{ENOENT, false, false, false, "ENOENT"},
                      ResultCase{ENOSPC, false, false, false, "ENOSPC"},
                      // A sharing conflict the lock call reports as EAGAIN or
                      // EACCES is not one until the store says so.
                      ResultCase{EAGAIN, false, false, false, "EAGAIN"},
                      ResultCase{EACCES, false, false, false, "EACCES"},
                      ResultCase{99999, false, false, false, "error 99999"}));

TEST(StoreResult, NamedStatesEqualNoErrnoValue) {
    for (int error = 0; error < 4096; ++error) {
        EXPECT_NE(StoreResult(error), kSharingViolation) << error;
        EXPECT_NE(StoreResult(error), kAlreadyOpenHere) << error;
    }
    EXPECT_NE(kSharingViolation, kAlreadyOpenHere);
}

TEST(StoreResult, ComparesWithTheErrnoValueItHolds) {
    const StoreResult result = EEXIST;
    EXPECT_EQ(result, EEXIST);
    EXPECT_NE(result, ENOENT);
    EXPECT_EQ(result.error(), EEXIST);
    EXPECT_NE(result, kOk);
}

}  // namespace
}  // namespace quorvel
