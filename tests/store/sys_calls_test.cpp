// The system-call table: counting, failing a chosen call, short transfers,
// and how the store answers each.

#include "store/sys_calls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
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

// Counts the names directly inside one directory, without descending into subdirectories; the
// iterator skips "." and "..". It throws if the directory cannot be opened, which fails the test.
std::size_t EntriesIn(const std::string& directory) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory))
        ++count;
    return count;
}

// Reading /proc/self/fd takes a descriptor of its own, so each result is one higher than the
// number open before the call. The tests compare two such results, and the extra one cancels out.
std::size_t OpenDescriptors() { return EntriesIn("/proc/self/fd"); }

// The store keeps the directories it resolved open for the next operation,
// so they are resolved before the descriptors are counted.
void Resolve(const TempChatRoot& root, const std::string& directories = "") {
    // The lookup is for a name no test creates, so its answer is known and its use is the path
    // walk on the way there. Passing "TALK.CNL\\" makes the walk go through that subdirectory as
    // well as the data directory.
    EXPECT_FALSE(FileExists(DataPath{root.dataDir(), directories + "NONE.CMM"}));
}

TEST(SysCallTable, InstallersNestAndRestoreWhatWasThere) {
    TempChatRoot root;
    WriteBytes(root.data("BOB.CMM"), "");
    SysCalls* const before = &Sys();
    SysCallFilter outer;
    {
        ScopedSysCalls outerInstalled(outer);
        SysCallFilter inner;
        {
            ScopedSysCalls innerInstalled(inner);
            EXPECT_EQ(&Sys(), &inner);
            ASSERT_TRUE(DeliverRecord(root.dataDir(), "BOB.CMM", "hi").delivered());
        }
        EXPECT_EQ(&Sys(), &outer);
        // Without this check, the equality below would also hold if neither table had seen a
        // single call.
        EXPECT_GT(inner.total(), 0U);
        // The inner table passes every call on to the one it was made in front of.
        EXPECT_EQ(outer.counts(), inner.counts());
        // The inner table still exists here but is no longer installed. Zeroing it and delivering
        // again shows that leaving the scope took it out of the path: its total has to stay at 0.
        inner.reset();
        ASSERT_TRUE(DeliverRecord(root.dataDir(), "BOB.CMM", "hi").delivered());
        EXPECT_EQ(inner.total(), 0U);
    }
    EXPECT_EQ(&Sys(), before);
}

TEST(SysCallTable, CountsEachKindAndLeavesNoDescriptorOpen) {
    TempChatRoot root;
    WriteBytes(root.data("BOB.CMM"), "");
    std::filesystem::create_directory(root.data("TALK.CNL"));
    // TALK.CNL has to be resolved before the count, because the rewrite of INFO.ID further down
    // goes through it and would otherwise leave one more directory open than was counted.
    Resolve(root, "TALK.CNL\\");
    const std::size_t descriptors = OpenDescriptors();
    SysCallFilter counter;
    ScopedSysCalls installed(counter);
    {
        // The block ends the handle's life before the delivery, so the handle is closed while the
        // counter is installed and is gone when the descriptors are counted again.
        FileHandle held;
        ASSERT_EQ(OpenFile(DataPath{root.dataDir(), "BOB.CMM"}, OpenMode::SharedReadWrite, held),
                  kOk);
    }
    ASSERT_TRUE(DeliverRecord(root.dataDir(), "BOB.CMM", "hi").delivered());
    EXPECT_EQ(ListNames(DataPath{root.dataDir(), ""}, ".CNL", true).size(), 1U);
    ASSERT_EQ(AtomicRewrite(DataPath{root.dataDir(), "TALK.CNL\\INFO.ID"}, "x"), kOk);
    EXPECT_GT(counter.count(SysCall::Lock), 0U);
    EXPECT_GT(counter.count(SysCall::GetDents), 0U);
    EXPECT_GT(counter.count(SysCall::Close), 0U);
    // Exactly one rename for the whole sequence: it belongs to the rewrite, so opening, delivering
    // and listing must do without one.
    EXPECT_EQ(counter.count(SysCall::RenameAt), 1U);
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

// One store operation on a prepared chat root, giving its error number.
struct FaultCase {
    const char* name;
    SysCall kind;
    // Counted from 1 among calls of the same kind, starting when the operation runs. With Lock and
    // 2, the first lock succeeds and the second one fails.
    std::uint64_t ordinalOfKind;
    int error;
    // Runs before the failing table is installed, so the calls made here neither fail nor use up
    // the ordinal.
    std::function<void(const TempChatRoot&)> prepare;
    std::function<StoreResult(const TempChatRoot&)> operation;
    // What must be left on disk afterwards: the file and its bytes.
    const char* file;
    std::string content;
};

// Lets the test framework print a failing case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const FaultCase& fault) { return out << fault.name; }

void Mailbox(const TempChatRoot& root) { WriteBytes(root.data("BOB.CMM"), Record("old")); }

StoreResult Deliver(const TempChatRoot& root) {
    return DeliverRecord(root.dataDir(), "BOB.CMM", "new").error;
}

StoreResult Rewrite(const TempChatRoot& root) {
    return AtomicRewrite(DataPath{root.dataDir(), "BOB.CMM"}, "replaced");
}

// An operation that opens the mailbox in mode, then gives what act gives.
std::function<StoreResult(const TempChatRoot&)> OnMailbox(
    OpenMode mode, std::function<StoreResult(FileHandle&)> act) {
    // The handle is local to the returned function, so it is closed before the caller counts
    // descriptors. If the open fails, its error is returned and act does not run.
    return [mode, act = std::move(act)](const TempChatRoot& root) {
        FileHandle file;
        const StoreResult opened = OpenFile(DataPath{root.dataDir(), "BOB.CMM"}, mode, file);
        return opened.ok() ? act(file) : opened;
    };
}

const std::vector<FaultCase> kFaults = {
    {"DeliveryWriteFails", SysCall::Pwrite, 1, ENOSPC, Mailbox, Deliver, "BOB.CMM", Record("old")},
    {"DeliveryLockFails", SysCall::Lock, 1, ENOLCK, Mailbox, Deliver, "BOB.CMM", Record("old")},
    {"DeliveryAppendLockFails", SysCall::Lock, 2, ENOLCK, Mailbox, Deliver, "BOB.CMM",
     Record("old")},
    {"MailboxCannotBeOpened", SysCall::OpenAt, 1, EACCES, Mailbox, Deliver, "BOB.CMM",
     Record("old")},
    {"OpenedFileCannotBeLookedAt", SysCall::Fstat, 1, EIO, Mailbox, Deliver, "BOB.CMM",
     Record("old")},
    {"EmptyingFails", SysCall::Ftruncate, 1, EIO, Mailbox,
     [](const TempChatRoot& root) {
         // Opening is the whole operation here: this mode empties the file, so a failed truncation
         // must come back from the open itself with the old record intact.
         FileHandle file;
         return OpenFile(DataPath{root.dataDir(), "BOB.CMM"}, OpenMode::WriteEmptyExclusive, file);
     },
     "BOB.CMM", Record("old")},
    {"RewriteWriteFails", SysCall::Pwrite, 1, ENOSPC, Mailbox, Rewrite, "BOB.CMM", Record("old")},
    {"RewriteFlushFails", SysCall::Fsync, 1, EIO, Mailbox, Rewrite, "BOB.CMM", Record("old")},
    {"RewriteRenameFails", SysCall::RenameAt, 1, EXDEV, Mailbox, Rewrite, "BOB.CMM", Record("old")},
    {"DeleteUnlinkFails", SysCall::UnlinkAt, 1, EPERM, Mailbox,
     [](const TempChatRoot& root) {
         return DeleteFile(DataPath{root.dataDir(), "BOB.CMM"});
     },
     "BOB.CMM", Record("old")},
    {"MakeDirectoryFails", SysCall::MkdirAt, 1, EROFS, [](const TempChatRoot&) {},
     [](const TempChatRoot& root) {
         return MakeDirectory(DataPath{root.dataDir(), "TALK.CNL"});
     },
     nullptr, ""},
    // What a read or a write of an open file meets reaches the caller as
    // it is, not as some stand-in error.
    {"WholeFileReadFails", SysCall::Pread, 1, ESTALE, Mailbox,
     [](const TempChatRoot& root) {
         // The content is thrown away; the case is about the error number that comes back.
         std::string content;
         return ReadWholeFile(root.data("BOB.CMM"), content);
     },
     "BOB.CMM", Record("old")},
    {"RecordWriteFails", SysCall::Pwrite, 1, ENOSPC, Mailbox,
     OnMailbox(OpenMode::ReadWriteExclusive,
               [](FileHandle& file) { return WriteRecord(file, "new"); }),
     "BOB.CMM", Record("old")},
    {"RevalidationLockFails", SysCall::Lock, 2, ENOLCK, Mailbox,
     OnMailbox(OpenMode::SharedReadWrite, [](FileHandle& file) { return file.revalidate(); }),
     "BOB.CMM", Record("old")},
    {"RemoveDirectoryFails", SysCall::UnlinkAt, 1, EBUSY,
     [](const TempChatRoot& root) { std::filesystem::create_directory(root.data("TALK.CNL")); },
     [](const TempChatRoot& root) {
         // Directories are removed through the same kind of call as files, hence UnlinkAt in this
         // case too. The unchanged entry count shows that TALK.CNL is still there.
         return RemoveDirectory(DataPath{root.dataDir(), "TALK.CNL"});
     },
     nullptr, ""},
};

class FailedCall : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FailedCall, ReportsTheErrorChangesNothingLeaksNothing) {
    const FaultCase& fault = GetParam();
    TempChatRoot root;
    fault.prepare(root);
    // Has to precede both the count and the failing table. Otherwise a directory kept open would
    // look like a leak, and the first OpenAt could be the one for a directory instead of the
    // mailbox.
    Resolve(root);
    const std::size_t descriptors = OpenDescriptors();
    const std::size_t entries = EntriesIn(root.dataDir());
    SysCallFilter failing(FailCall(fault.kind, fault.ordinalOfKind, fault.error));
    StoreResult error = kOk;
    {
        // Installed for the operation alone, so the checks below run with the previous table back
        // in place.
        ScopedSysCalls installed(failing);
        error = fault.operation(root);
    }
    EXPECT_EQ(error, fault.error);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    if (fault.file != nullptr) {
        EXPECT_EQ(ReadBytes(root.data(fault.file)), fault.content);
    }
    // Not even a temporary is left behind.
    EXPECT_EQ(EntriesIn(root.dataDir()), entries);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Calls, FailedCall, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Interrupted and short transfers are carried on until every byte moved.
struct TransferCase {
    const char* name;
    SysCallDecision decision;
};

std::ostream& operator<<(std::ostream& out, const TransferCase& transfer) {
    return out << transfer.name;
}

class Transfers : public ::testing::TestWithParam<TransferCase> {};

TEST_P(Transfers, DeliveryAndReadingCarryOnToTheWholeRecord) {
    TempChatRoot root;
    WriteBytes(root.data("BOB.CMM"), Record("old"));
    // Far longer than the 3 and 17 bytes the short cases let through, so a cut transfer leaves a
    // remainder to carry on with.
    const std::string text(200, 'x');
    SysCallFilter filter(GetParam().decision);
    ScopedSysCalls installed(filter);
    ASSERT_TRUE(DeliverRecord(root.dataDir(), "BOB.CMM", text).delivered());
    // Comparing every byte catches a retry that resumes at the wrong offset, which would leave a
    // gap or repeat bytes.
    EXPECT_EQ(ReadBytes(root.data("BOB.CMM")), Record("old") + Record(text));
    FileHandle reader;
    ASSERT_EQ(OpenFile(DataPath{root.dataDir(), "BOB.CMM"}, OpenMode::SharedReadWrite, reader),
              kOk);
    // Delivery and opening may have read already. Zeroing the counts here makes the read cases,
    // with ordinals 2 and 4, count from the first ReadRecord.
    filter.reset();
    EXPECT_EQ(ReadRecord(reader), "old");
    EXPECT_EQ(ReadRecord(reader), text);
    // Past the last record a read gives an empty string, so nothing extra was appended.
    EXPECT_EQ(ReadRecord(reader), "");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, Transfers,
    ::testing::Values(TransferCase{"InterruptedWrite", FailCall(SysCall::Pwrite, 1, EINTR)},
                      TransferCase{"ShortWrite", ShortTransfer(SysCall::Pwrite, 1, 3)},
                      TransferCase{"InterruptedRead", FailCall(SysCall::Pread, 2, EINTR)},
                      TransferCase{"ShortRead", ShortTransfer(SysCall::Pread, 4, 17)},
                      TransferCase{"InterruptedLock", FailCall(SysCall::Lock, 1, EINTR)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Listing, ComesWholeInSmallBatchesAndEmptyWhenItFails) {
    TempChatRoot root;
    for (int i = 0; i < 40; ++i) WriteBytes(root.data("USER" + std::to_string(i) + ".CMM"), "");
    {
        // Room for about two entries per batch.
        SysCallFilter small([](const SysCallEvent& call) -> std::optional<SysCallFault> {
            if (call.kind != SysCall::GetDents) return std::nullopt;
            // Error 0 means the call still goes ahead, with at most 64 bytes of room. A Linux
            // directory entry has 19 bytes before its name, so "USER10.CMM" with its terminator
            // makes 30, padded to 32: two fit.
            return SysCallFault{0, 64};
        });
        ScopedSysCalls installed(small);
        EXPECT_EQ(ListNames(DataPath{root.dataDir(), ""}, ".CMM", false).size(), 40U);
        // 40 names at two per batch take at least 20 calls, so more than 10 proves that the limit
        // took effect and the listing was joined from many batches.
        EXPECT_GT(small.count(SysCall::GetDents), 10U);
    }
    SysCallFilter failing(FailCall(SysCall::GetDents, 1, EIO));
    ScopedSysCalls installed(failing);
    // The 40 files still exist, so the empty result comes from the failed call and not from a lack
    // of matches.
    EXPECT_TRUE(ListNames(DataPath{root.dataDir(), ""}, ".CMM", false).empty());
}

}  // namespace
}  // namespace quorvel
