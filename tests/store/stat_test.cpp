// The cheap looks of the idle scans keep the store's rules for every place
// below the data directory: a link planted there is never followed, only a
// plain file has a stamp, and the presence probe says what FileReadable
// says without creating anything.

#include "store/stat.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/store.h"
#include "tests/support/child_process.h"
#include "tests/support/sys_call_filter.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::Record;
using test::TempChatRoot;
using test::WriteBytes;

enum class Entry { PlainFile, LinkToFile, Directory, Fifo, Missing };

struct EntryCase {
    const char* name;
    Entry entry;
    bool stamped;     // a stamp is given
    bool readable;    // the probe finds the mailbox readable, as FileReadable does
    bool headerRead;  // and reads its header
};

class StoreStatTest : public ::testing::TestWithParam<EntryCase> {
  protected:
    TempChatRoot chat;
    TempChatRoot elsewhere;  // outside the data directory

    // Puts kind under name in directory (a native path ending in '/').
    void Make(const std::string& directory, const std::string& name, Entry kind) const {
        const std::string path = directory + name;
        const std::string target = elsewhere.data("TARGET.CMM");
        switch (kind) {
            case Entry::PlainFile:
                WriteBytes(path, Record("ann (Win32)") + Record("Ann"));
                break;
            case Entry::LinkToFile:
                WriteBytes(target, Record("eve (Win32)") + Record("Eve"));
                std::filesystem::create_symlink(target, path);
                break;
            case Entry::Directory:
                std::filesystem::create_directory(path);
                break;
            case Entry::Fifo:
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                break;
            case Entry::Missing:
                break;
        }
    }
};

TEST_P(StoreStatTest, StampOfANameInTheDirectory) {
    Make(chat.dataDir(), "ANN.CMM", GetParam().entry);
    const EntryStamper data(DataPath{chat.dataDir(), ""});
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data.Stamp("ANN.CMM").has_value(), GetParam().stamped);
}

TEST_P(StoreStatTest, StampOfANameInASubdirectory) {
    ASSERT_EQ(MakeDirectory(DataPath{chat.dataDir(), "TALK.CNL"}), kOk);
    Make(chat.data("TALK.CNL/"), "INFO.ID", GetParam().entry);
    const EntryStamper data(DataPath{chat.dataDir(), ""});
    const auto stamps = data.StampIn("TALK.CNL", {"INFO.ID"});
    ASSERT_EQ(stamps.size(), 1U);
    EXPECT_EQ(stamps[0].has_value(), GetParam().stamped);
}

TEST_P(StoreStatTest, PresenceProbeOfAPersonalMailbox) {
    Make(chat.dataDir(), "ANN.CMM", GetParam().entry);
    const EntryStamper data(DataPath{chat.dataDir(), ""});
    const MailboxLook look = LookAtMailbox(data, chat.dataDir(), "ANN.CMM", std::nullopt);
    EXPECT_EQ(look.readable, GetParam().readable);
    EXPECT_EQ(look.readable, FileReadable(DataPath{chat.dataDir(), "ANN.CMM"}));
    EXPECT_EQ(look.missing, GetParam().entry == Entry::Missing);
    EXPECT_EQ(look.headerRead, GetParam().headerRead);
    if (look.headerRead) {
        EXPECT_EQ(look.userName, "ann (Win32)");
        EXPECT_EQ(look.nickname, "Ann");
    }
    // A look never makes what it did not find.
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(chat.data("ANN.CMM"))),
              GetParam().entry != Entry::Missing);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfEntry, StoreStatTest,
    ::testing::Values(EntryCase{"PlainFile", Entry::PlainFile, true, true, true},
                      EntryCase{"LinkToFile", Entry::LinkToFile, false, false, false},
                      EntryCase{"Directory", Entry::Directory, false, false, false},
                      EntryCase{"Fifo", Entry::Fifo, false, false, false},
                      EntryCase{"Missing", Entry::Missing, false, false, false}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

// A channel directory planted as a link to a directory elsewhere is not
// gone through, even though the files behind it are plain.
TEST(StoreStatLinks, SubdirectoryThatIsALinkGivesNoStamps) {
    TempChatRoot chat;
    TempChatRoot elsewhere;
    WriteBytes(elsewhere.data("INFO.ID"), Record("Topic") + Record("") + std::string(2, '\0'));
    std::filesystem::create_directory_symlink(elsewhere.dataDir(), chat.data("TALK.CNL"));
    const EntryStamper data(DataPath{chat.dataDir(), ""});
    const auto stamps = data.StampIn("TALK.CNL", {"INFO.ID"});
    EXPECT_FALSE(stamps[0].has_value());
}

// A header held under a stamp the caller already has is not read again;
// the same file under another stamp is.
TEST(StoreStatHeader, ReadOnlyWhenTheStampMoved) {
    TempChatRoot chat;
    WriteBytes(chat.data("ANN.CMM"), Record("ann (Win32)") + Record("Ann"));
    const EntryStamper data(DataPath{chat.dataDir(), ""});
    const MailboxLook first = LookAtMailbox(data, chat.dataDir(), "ANN.CMM", std::nullopt);
    ASSERT_TRUE(first.headerRead && first.stamp);
    const MailboxLook again = LookAtMailbox(data, chat.dataDir(), "ANN.CMM", first.stamp);
    EXPECT_TRUE(again.readable);
    EXPECT_FALSE(again.headerRead);

    WriteBytes(chat.data("ANN.CMM"), Record("ann (Win32)") + Record("Bea"));
    const MailboxLook changed = LookAtMailbox(data, chat.dataDir(), "ANN.CMM", first.stamp);
    ASSERT_TRUE(changed.headerRead);
    EXPECT_EQ(changed.nickname, "Bea");
}

// Held exclusively by another open file, as for the moment of a claim: no
// header, since the shared open would be refused, and nothing to keep.
TEST(StoreStatHeader, HeldExclusivelyGivesNoHeader) {
    TempChatRoot chat;
    WriteBytes(chat.data("ANN.CMM"), Record("ann (Win32)") + Record("Ann"));
    FileHandle claim;
    ASSERT_EQ(OpenFile(DataPath{chat.dataDir(), "ANN.CMM"}, OpenMode::ReadWriteExclusive, claim),
              kOk);
    const EntryStamper data(DataPath{chat.dataDir(), ""});
    const MailboxLook look = LookAtMailbox(data, chat.dataDir(), "ANN.CMM", std::nullopt);
    // Only this process holds it, which FileReadable forgives.
    EXPECT_EQ(look.readable, FileReadable(DataPath{chat.dataDir(), "ANN.CMM"}));
    EXPECT_TRUE(look.headerRead);
    EXPECT_FALSE(look.keep);
    EXPECT_TRUE(look.nickname.empty());
}

// A personal mailbox is written by its owner's account alone, so another
// account reads its header through a read-only open: a copy of the nobody
// account, in a child process, finds root's mailbox present with its header.
TEST(StoreStatHeader, AnotherAccountsMailboxGivesItsHeader) {
    if (geteuid() != 0) GTEST_SKIP() << "another account's process needs root to start";
    TempChatRoot chat;
    WriteBytes(chat.data("ANN.CMM"), Record("ann (Win32)") + Record("Ann"));
    namespace fs = std::filesystem;
    const fs::perms everybodyReads = fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec;
    fs::permissions(chat.root(), everybodyReads);
    fs::permissions(chat.dataDir(), everybodyReads);
    fs::permissions(chat.data("ANN.CMM"), fs::perms::owner_read | fs::perms::owner_write |
                                              fs::perms::group_read | fs::perms::others_read);
    const int failed = test::RaceInChildren(1, [&](int) {
        constexpr uid_t kNobody = 65534;
        if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
            setresuid(kNobody, kNobody, kNobody) != 0) {
            return false;
        }
        // A temporary directory inside a private home cannot be reached.
        if (access(chat.dataDir().c_str(), R_OK | X_OK) != 0) return true;
        const EntryStamper data(DataPath{chat.dataDir(), ""});
        const MailboxLook look = LookAtMailbox(data, chat.dataDir(), "ANN.CMM", std::nullopt);
        return !look.missing && look.readable && look.headerRead && look.keep &&
               look.userName == "ann (Win32)" && look.nickname == "Ann";
    });
    EXPECT_EQ(failed, 0);
}

// A mailbox that cannot even be read (no access at all, a refused open) is
// there, but unreadable, and gives no header.
TEST(StoreStatHeader, RefusedOpenIsPresentButUnreadable) {
    TempChatRoot chat;
    WriteBytes(chat.data("ANN.CMM"), Record("ann (Win32)") + Record("Ann"));
    const EntryStamper data(DataPath{chat.dataDir(), ""});
    for (const int refusal : {EROFS, EACCES, EPERM}) {
        SysCallFilter refusing(FailCall(SysCall::OpenAt, 1, refusal));
        MailboxLook look;
        {
            ScopedSysCalls installed(refusing);
            look = LookAtMailbox(data, chat.dataDir(), "ANN.CMM", std::nullopt);
        }
        EXPECT_FALSE(look.missing) << refusal;
        EXPECT_FALSE(look.readable) << refusal;
        EXPECT_FALSE(look.headerRead) << refusal;
        EXPECT_FALSE(look.keep) << refusal;
        EXPECT_TRUE(look.nickname.empty()) << refusal;
    }
}

}  // namespace
}  // namespace quorvel
