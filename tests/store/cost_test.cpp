// What the store's everyday operations cost in system calls. Every idle copy
// makes them many times a second against the one file server all copies
// share, so a change that adds calls to them is a fault even when every
// behaviour stays right.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "store/stat.h"
#include "store/store.h"
#include "tests/support/sys_call_filter.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::TempChatRoot;
using test::WriteBytes;

struct CostCase {
    const char* name;
    std::function<void(const std::string& dataDir)> operation;
    std::uint64_t most;  // calls, the closing of what it opened included
};

std::ostream& operator<<(std::ostream& out, const CostCase& cost) { return out << cost.name; }

void Open(const std::string& dataDir, const std::string& relative, OpenMode mode) {
    FileHandle file;
    EXPECT_EQ(OpenFile(DataPath{dataDir, relative}, mode, file), kOk);
}

// One look at each directory on the way, one open, one look at the file,
// one lock, one look that the name still stands for it, one close.
const std::vector<CostCase> kCosts = {
    {"SharedOpenOfAMemberMailbox",
     [](const std::string& dataDir) {
         Open(dataDir, "TALK.CNL\\BOB.CMM", OpenMode::SharedReadWrite);
     },
     7},
    {"SharedOpenOfAPersonalMailbox",
     [](const std::string& dataDir) { Open(dataDir, "JOHN.CMM", OpenMode::SharedReadWrite); }, 6},
    {"OpenOfAnotherCopysMailbox",
     [](const std::string& dataDir) {
         Open(dataDir, "TALK.CNL\\BOB.CMM", OpenMode::SharedReadWriteNoCreate);
     },
     7},
    {"ClaimOfAnExistingFile",
     [](const std::string& dataDir) {
         Open(dataDir, "TALK.CNL\\BOB.CMM", OpenMode::ReadWriteExclusive);
     },
     7},
    {"Delivery",
     [](const std::string& dataDir) {
         EXPECT_TRUE(DeliverRecord(dataDir, "TALK.CNL\\BOB.CMM", "<Ann> hi").delivered());
     },
     13},
    {"DeliveryToAMailboxThatWent",
     [](const std::string& dataDir) {
         EXPECT_FALSE(DeliverRecord(dataDir, "TALK.CNL\\GONE.CMM", "<Ann> hi").delivered());
     },
     7},
    {"FileReadable",
     [](const std::string& dataDir) {
         EXPECT_TRUE(FileReadable(DataPath{dataDir, "JOHN.CMM"}));
     },
     6},
    {"FileHeld",
     [](const std::string& dataDir) {
         EXPECT_TRUE(FileHeld(DataPath{dataDir, "JOHN.CMM"}));
     },
     5},
    {"ListingOfAChannel",
     [](const std::string& dataDir) {
         EXPECT_EQ(ListNames(DataPath{dataDir, "TALK.CNL"}, ".CMM", false).size(), 1U);
     },
     5},
    // What every idle pass pays before it knows whether to list: one look
    // at the data directory's name, and one forced stat of it.
    {"StampOfTheDataDirectory",
     [](const std::string& dataDir) {
         const EntryStamper data(DataPath{dataDir, ""});
         EXPECT_TRUE(data.DirectoryStamp().has_value());
     },
     2},
    // A scan's look at a channel's file: the data directory is looked at
    // once for the scan, then the channel directory's name and the file.
    {"ScanLookIntoAChannel",
     [](const std::string& dataDir) {
         const EntryStamper data(DataPath{dataDir, ""});
         EXPECT_TRUE(data.StampIn("TALK.CNL", {"BOB.CMM"})[0].has_value());
     },
     3},
};

class StoreCost : public ::testing::TestWithParam<CostCase> {};

TEST_P(StoreCost, StaysWithinItsCalls) {
    TempChatRoot root;
    std::filesystem::create_directory(root.data("TALK.CNL"));
    WriteBytes(root.data("TALK.CNL/BOB.CMM"), "");
    WriteBytes(root.data("JOHN.CMM"), "");
    FileHandle john;
    ASSERT_EQ(OpenFile(DataPath{root.dataDir(), "JOHN.CMM"}, OpenMode::SharedReadWrite, john), kOk);
    // The first operation on a chat root finds its directories; the figure
    // is for every one after it.
    GetParam().operation(root.dataDir());
    SysCallFilter counter;
    {
        ScopedSysCalls installed(counter);
        GetParam().operation(root.dataDir());
    }
    EXPECT_LE(counter.total(), GetParam().most);
}

INSTANTIATE_TEST_SUITE_P(Operations, StoreCost, ::testing::ValuesIn(kCosts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
