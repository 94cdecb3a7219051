// The directories below the data directory stay open from one operation to
// the next; whatever happens to them on the share in between, an operation
// works in the directory that the name holds now.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "store/store.h"
#include "tests/support/sys_call_filter.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::ReadBytes;
using test::Record;
using test::TempChatRoot;
using test::WriteBytes;

namespace fs = std::filesystem;

struct ChangeCase {
    const char* name;
    // Done to the chat root after a first round of operations.
    std::function<void(const TempChatRoot& root)> change;
};

std::ostream& operator<<(std::ostream& out, const ChangeCase& change) { return out << change.name; }

void NewChannel(const TempChatRoot& root) {
    fs::create_directory(root.data("TALK.CNL"));
    WriteBytes(root.data("TALK.CNL/NEW.CMM"), "");
}

const std::vector<ChangeCase> kChanges = {
    {"ChannelRemovedAndMadeAgain",
     [](const TempChatRoot& root) {
         fs::remove_all(root.data("TALK.CNL"));
         NewChannel(root);
     }},
    {"ChannelRenamedAwayAndANewOneMade",
     [](const TempChatRoot& root) {
         fs::rename(root.data("TALK.CNL"), root.data("AWAY.CNL"));
         NewChannel(root);
     }},
    {"ChannelMadeAgainInOtherCase",
     [](const TempChatRoot& root) {
         fs::remove_all(root.data("TALK.CNL"));
         fs::create_directory(root.data("talk.cnl"));
         WriteBytes(root.data("talk.cnl/NEW.CMM"), "");
     }},
    {"DataDirectoryRenamedAwayAndANewOneMade",
     [](const TempChatRoot& root) {
         fs::rename(root.dataDir(), root.root() + "OLD");
         fs::create_directory(root.dataDir());
         NewChannel(root);
     }},
};

class DirectoryChanged : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(DirectoryChanged, NextOperationWorksInWhatTheNameHoldsNow) {
    TempChatRoot root;
    fs::create_directory(root.data("TALK.CNL"));
    WriteBytes(root.data("TALK.CNL/OLD.CMM"), "");
    const DataPath channel{root.dataDir(), "TALK.CNL"};
    ASSERT_EQ(ListNames(channel, ".CMM", false), std::vector<std::string>{"OLD.CMM"});
    ASSERT_TRUE(DeliverRecord(root.dataDir(), "TALK.CNL\\OLD.CMM", "hi").delivered());

    GetParam().change(root);

    EXPECT_EQ(ListNames(channel, ".CMM", false), std::vector<std::string>{"NEW.CMM"});
    EXPECT_FALSE(DeliverRecord(root.dataDir(), "TALK.CNL\\OLD.CMM", "lost").delivered());
    EXPECT_TRUE(DeliverRecord(root.dataDir(), "TALK.CNL\\NEW.CMM", "hi").delivered());
    FileHandle made;
    ASSERT_EQ(
        OpenFile(DataPath{root.dataDir(), "TALK.CNL\\MADE.CMM"}, OpenMode::SharedReadWrite, made),
        kOk);
    const std::string now = fs::exists(root.data("talk.cnl")) ? "talk.cnl/" : "TALK.CNL/";
    EXPECT_EQ(ReadBytes(root.data(now + "NEW.CMM")), Record("hi"));
    EXPECT_TRUE(fs::exists(root.data(now + "MADE.CMM")));
}

INSTANTIATE_TEST_SUITE_P(Changes, DirectoryChanged, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A directory found under another case than it was asked for gives way to
// one under the exact name as soon as that is made, as a fresh walk would:
// whatever an earlier operation kept (another copy's, in the same process)
// does not decide where this one goes.
TEST(KeptDirectory, GivesWayToTheExactNameOnceItIsMade) {
    TempChatRoot root;
    fs::create_directory(root.data("talk.cnl"));
    WriteBytes(root.data("talk.cnl/BOB.CMM"), "");
    ASSERT_TRUE(DeliverRecord(root.dataDir(), "TALK.CNL\\BOB.CMM", "first").delivered());

    fs::create_directory(root.data("TALK.CNL"));
    WriteBytes(root.data("TALK.CNL/BOB.CMM"), "");

    EXPECT_TRUE(DeliverRecord(root.dataDir(), "TALK.CNL\\BOB.CMM", "second").delivered());
    EXPECT_EQ(ReadBytes(root.data("TALK.CNL/BOB.CMM")), Record("second"));
    EXPECT_EQ(ReadBytes(root.data("talk.cnl/BOB.CMM")), Record("first"));
    // The one under the other case is still reached by its own name.
    EXPECT_TRUE(DeliverRecord(root.dataDir(), "talk.cnl\\BOB.CMM", "third").delivered());
    EXPECT_EQ(ReadBytes(root.data("talk.cnl/BOB.CMM")), Record("first") + Record("third"));
}

// A file server that has lost track of a directory answers ESTALE for it;
// the operation that meets it fails, and the next one finds the directory
// afresh instead of asking the lost one again.
TEST(StaleDirectory, IsFoundAfreshByTheNextOperation) {
    TempChatRoot root;
    fs::create_directory(root.data("TALK.CNL"));
    WriteBytes(root.data("TALK.CNL/BOB.CMM"), "");
    ASSERT_TRUE(DeliverRecord(root.dataDir(), "TALK.CNL\\BOB.CMM", "one").delivered());
    SysCallFilter stale([](const SysCallEvent& call) -> std::optional<SysCallFault> {
        if (call.kind != SysCall::OpenAt || call.ordinalOfKind != 1) return std::nullopt;
        return SysCallFault{ESTALE, std::nullopt};
    });
    ScopedSysCalls installed(stale);
    EXPECT_EQ(DeliverRecord(root.dataDir(), "TALK.CNL\\BOB.CMM", "two").error, ESTALE);
    const std::uint64_t opensBefore = stale.count(SysCall::OpenAt);
    ASSERT_TRUE(DeliverRecord(root.dataDir(), "TALK.CNL\\BOB.CMM", "three").delivered());
    // The data directory, the channel directory and the mailbox.
    EXPECT_EQ(stale.count(SysCall::OpenAt) - opensBefore, 3U);
    EXPECT_EQ(ReadBytes(root.data("TALK.CNL/BOB.CMM")), Record("one") + Record("three"));
}

}  // namespace
}  // namespace quorvel
