// Share modes, holds and deletion, within one process and against a second
// process that holds the file.

#include "core/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::ReadBytes;
using test::TempChatRoot;
using test::WriteBytes;

// A store_probe process holding one file. Talks through pipes only, so the
// tests never wait on the clock.
class Probe {
  public:
    // The mode travels to the child as the decimal value of its enumerator, after the path, so
    // store_probe has to be built with the same OpenMode numbering as this test.
    Probe(const std::string& path, OpenMode mode)
        : m_child(test::BinDir() + "/store_probe", {path, std::to_string(static_cast<int>(mode))}) {
    }

    // The probe's first line: "held" once it has the file.
    std::string ReadLine() { return m_child.ReadLine(); }
    // Lets the probe close the file and end.
    void Release() {
        // Closing the input is the signal to finish. Waiting afterwards means the probe's hold is
        // gone by the time this returns, so the caller can test the file at once.
        m_child.CloseInput();
        m_child.Wait();
    }
    void KillHard() {
        // SIGKILL cannot be caught, so no code of the probe gets to release anything: the hold
        // goes because the kernel closes the dead process's descriptors. The wait makes sure that
        // has happened before the test goes on.
        m_child.Kill(SIGKILL);
        m_child.Wait();
    }

  private:
    test::ChildProcess m_child;
};

// The position in this list is the index used for kModeNames and for both dimensions of
// kShareTable. Some tests index kModeNames with the enumerator's own value, so this order must
// also match the numbering of OpenMode.
constexpr std::array<OpenMode, 7> kModes = {
    OpenMode::ReadWriteExclusive, OpenMode::WriteEmptyExclusive, OpenMode::AppendTextExclusive,
    OpenMode::ReadText,           OpenMode::SharedReadWrite,     OpenMode::SharedReadWriteNoCreate,
    OpenMode::SharedRead,
};
// These become parts of test names, where GoogleTest accepts letters, digits and underscores.
constexpr std::array<const char*, 7> kModeNames = {
    "ReadWriteExclusive", "WriteEmptyExclusive",     "AppendTextExclusive", "ReadText",
    "SharedReadWrite",    "SharedReadWriteNoCreate", "SharedRead",
};

// Rows: the mode the file is held in; columns: the mode of the second open,
// in the order of kModes. '+' opens, '-' is a sharing violation.
constexpr std::array<const char*, 7> kShareTable = {
    // RWX WEX ATX RT SRW SRWN SR
    "---+---",  // ReadWriteExclusive
    "---+---",  // WriteEmptyExclusive
    "---+---",  // AppendTextExclusive
    "+++++++",  // ReadText
    "---++++",  // SharedReadWrite
    "---++++",  // SharedReadWriteNoCreate
    "---++++",  // SharedRead
};

// Ten bytes: 1 + 5 for the first counted string and 1 + 3 for the second. It must not be empty, or
// an open that truncates the file could not be told from one that leaves it alone.
const std::string kOldContent = std::string("\x05hello\x03old", 10);

// The parameters are the row of the held mode, the column of the attempted mode, and whether the
// holder is another process.
class ShareModes : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(ShareModes, SecondOpenMeetsTheHold) {
    const auto [held, attempt, crossProcess] = GetParam();
    TempChatRoot root;
    const std::string path = root.data("SHARE.CMM");
    WriteBytes(path, kOldContent);

    // Just one of these two holds the file. Both live until the test ends, so the hold outlasts
    // the second open.
    FileHandle first;
    std::optional<Probe> probe;
    if (crossProcess) {
        probe.emplace(path, kModes[held]);
        // Reading this line is the synchronisation: without it the second open could run before
        // the probe has the file.
        ASSERT_EQ(probe->ReadLine(), "held");
    } else {
        ASSERT_EQ(OpenFile(path, kModes[held], first), kOk);
    }
    // Read after the hold is taken, not before, because a holder in WriteEmptyExclusive has
    // already emptied the file. In that row the content to preserve is "" and not kOldContent.
    const std::string before = ReadBytes(path);

    FileHandle second;
    const int error = OpenFile(path, kModes[attempt], second);
    // Held SharedReadWrite is row 4, "---++++": attempting ReadWriteExclusive (column 0) must
    // fail, while ReadText (column 3) must open.
    if (kShareTable[held][attempt] == '+') {
        EXPECT_EQ(error, kOk);
        EXPECT_TRUE(second.isOpen());
        // Column 1 has its single '+' in the ReadText row, so this checks that truncation goes
        // ahead even though a plain reader has the file open.
        if (kModes[attempt] == OpenMode::WriteEmptyExclusive) {
            EXPECT_EQ(ReadBytes(path), "");
        }
    } else {
        EXPECT_EQ(error, kSharingViolation);
        EXPECT_FALSE(second.isOpen());
        // A refused open leaves the file exactly as it was.
        EXPECT_EQ(ReadBytes(path), before);
    }
}

// 7 held modes by 7 attempted modes by 2 kinds of holder make 98 cases, with names such as
// ReadText_then_SharedRead_OtherProcess.
INSTANTIATE_TEST_SUITE_P(AllPairs, ShareModes,
                         ::testing::Combine(::testing::Range(0, 7), ::testing::Range(0, 7),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(kModeNames[std::get<0>(info.param)]) + "_then_" +
                                    kModeNames[std::get<1>(info.param)] +
                                    (std::get<2>(info.param) ? "_OtherProcess" : "_SameProcess");
                         });

TEST(OpenFile, CreatesOnlyInTheCreatingModesAndStartsWhereTheModeSays) {
    struct Case {
        OpenMode mode;
        bool creates;
        std::int64_t positionInExisting;  // the existing file holds 4 bytes
    };
    const Case cases[] = {
        {OpenMode::ReadWriteExclusive, true, 0},  {OpenMode::WriteEmptyExclusive, true, 0},
        {OpenMode::AppendTextExclusive, true, 4}, {OpenMode::ReadText, false, 0},
        {OpenMode::SharedReadWrite, true, 0},     {OpenMode::SharedReadWriteNoCreate, false, 0},
        {OpenMode::SharedRead, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kModeNames[static_cast<int>(c.mode)]);
        TempChatRoot root;
        FileHandle file;
        EXPECT_EQ(OpenFile(root.data("NEW.CMM"), c.mode, file), c.creates ? kOk : ENOENT);
        EXPECT_EQ(FileExists(root.data("NEW.CMM")), c.creates);
        // The handle is reused below. In the modes that do not create, it never opened, so close()
        // is also called on a closed handle here.
        file.close();

        WriteBytes(root.data("OLD.CMM"), "abcd");
        ASSERT_EQ(OpenFile(root.data("OLD.CMM"), c.mode, file), kOk);
        // Append mode starts at 4, the end of "abcd". WriteEmptyExclusive starts at 0 in a file it
        // has emptied, the others at 0 with the content in place.
        EXPECT_EQ(file.position(), c.positionInExisting);
    }
}

TEST(OpenFile, RefusesWhatIsNoPlainFile) {
    TempChatRoot root;
    ASSERT_EQ(MakeDirectory(root.data("TALK.CNL")), kOk);
    // The owner may read and write the FIFO, so a refusal cannot be blamed on its permission bits.
    ASSERT_EQ(mkfifo(root.data("PIPE.CMM").c_str(), 0600), 0);
    FileHandle file;
    EXPECT_EQ(OpenFile(root.data("TALK.CNL"), OpenMode::SharedRead, file), EISDIR);
    // A FIFO would block an open or a read for ever.
    EXPECT_NE(OpenFile(root.data("PIPE.CMM"), OpenMode::SharedRead, file), kOk);
    EXPECT_FALSE(file.isOpen());
}

// Each claim is first shown to be exclusive, then downgraded, then shown to be still a hold:
// shared opens pass, while an exclusive open and a delete are refused.
TEST(FileHandle, DowngradeKeepsTheHoldAndLetsSharedOpensIn) {
    for (OpenMode claimMode : {OpenMode::ReadWriteExclusive, OpenMode::WriteEmptyExclusive}) {
        SCOPED_TRACE(kModeNames[static_cast<int>(claimMode)]);
        TempChatRoot root;
        const std::string path = root.data("JOHN.CMM");
        FileHandle claim;
        ASSERT_EQ(OpenFile(path, claimMode, claim), kOk);
        FileHandle other;
        EXPECT_EQ(OpenFile(path, OpenMode::SharedRead, other), kSharingViolation);

        ASSERT_EQ(claim.downgradeToShared(), kOk);
        EXPECT_EQ(OpenFile(path, OpenMode::SharedReadWriteNoCreate, other), kOk);
        // The second handle has to be closed here, otherwise the refusals below could come from
        // its shared hold instead of from the downgraded claim.
        other.close();
        EXPECT_EQ(OpenFile(path, OpenMode::ReadWriteExclusive, other), kSharingViolation);
        EXPECT_EQ(DeleteFile(path), kSharingViolation);
        EXPECT_TRUE(FileHeld(path));
    }
}

TEST(FileHandle, RewriteFromStartLeavesOlderBytesBehind) {
    TempChatRoot root;
    WriteBytes(root.data("JOHN.CMM"), "0123456789");
    FileHandle file;
    ASSERT_EQ(OpenFile(root.data("JOHN.CMM"), OpenMode::SharedReadWrite, file), kOk);
    // Moving away from the start first is what gives the test its force: a write at the current
    // position would yield "0123456abc" and end at 10, not at 3.
    file.seek(7);
    ASSERT_EQ(file.rewriteFromStart("abc"), kOk);
    EXPECT_EQ(file.position(), 3);
    EXPECT_EQ(ReadBytes(root.data("JOHN.CMM")), "abc3456789");
}

TEST(FileHandle, MovedHandleKeepsTheHold) {
    TempChatRoot root;
    const std::string path = root.data("JOHN.CMM");
    FileHandle moved;
    {
        // The inner scope makes the moved-from handle's destructor run before the check below. If
        // it still owned the descriptor, leaving the scope would end the hold that now belongs to
        // the other handle.
        FileHandle claim;
        ASSERT_EQ(OpenFile(path, OpenMode::ReadWriteExclusive, claim), kOk);
        moved = std::move(claim);
        EXPECT_FALSE(claim.isOpen());
    }
    FileHandle other;
    EXPECT_EQ(OpenFile(path, OpenMode::SharedRead, other), kSharingViolation);
    moved.close();
    EXPECT_EQ(OpenFile(path, OpenMode::SharedRead, other), kOk);
}

// The first three values need no open handle and fall to the default branch of the switch in the
// test. "Own" means this process, "Other" a probe.
enum class Holder {
    Missing,
    Directory,
    Nobody,
    OwnShared,
    OwnExclusive,
    OwnUnlockedReadOtherExclusive,
    OtherShared,
    OtherExclusive,
};

// The last two fields are the answers expected from FileReadable and FileHeld while the holder is
// in place.
struct HoldCase {
    const char* name;
    Holder holder;
    bool readable;
    bool held;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
// of a dump of the struct's bytes.
void PrintTo(const HoldCase& c, std::ostream* out) { *out << c.name; }

class Holds : public ::testing::TestWithParam<HoldCase> {};

TEST_P(Holds, ReadableAndHeldAnswerWithoutDisturbingTheHolder) {
    const HoldCase& c = GetParam();
    TempChatRoot root;
    const std::string path = root.data("BOB.CMM");
    if (c.holder == Holder::Directory) {
        ASSERT_EQ(MakeDirectory(path), kOk);
    } else if (c.holder != Holder::Missing) {
        // The literal is split because a hex escape takes as many hex digits as follow: "\x03Bob"
        // would begin with the single byte 0x3B and lose the B.
        WriteBytes(path,
                   "\x03"
                   "Bob");
    }
    FileHandle own;
    FileHandle plainRead;
    std::optional<Probe> probe;
    OpenMode ownMode = OpenMode::SharedReadWrite;
    switch (c.holder) {
        case Holder::OwnShared:
            ASSERT_EQ(OpenFile(path, ownMode, own), kOk);
            break;
        case Holder::OwnExclusive:
            ownMode = OpenMode::ReadWriteExclusive;
            ASSERT_EQ(OpenFile(path, ownMode, own), kOk);
            break;
        // The descriptor opened here takes no share lock, so the probe still gets its exclusive
        // hold. FileHeld must report the other process's hold although this process has the file
        // open too.
        case Holder::OwnUnlockedReadOtherExclusive:
            ASSERT_EQ(OpenFile(path, OpenMode::ReadText, plainRead), kOk);
            probe.emplace(path, OpenMode::ReadWriteExclusive);
            ASSERT_EQ(probe->ReadLine(), "held");
            break;
        case Holder::OtherShared:
            probe.emplace(path, OpenMode::SharedReadWrite);
            ASSERT_EQ(probe->ReadLine(), "held");
            break;
        case Holder::OtherExclusive:
            probe.emplace(path, OpenMode::ReadWriteExclusive);
            ASSERT_EQ(probe->ReadLine(), "held");
            break;
        default:
            break;
    }

    EXPECT_EQ(FileReadable(path), c.readable);
    EXPECT_EQ(FileHeld(path), c.held);

    if (own.isOpen()) {
        // Asking opened and closed descriptors of our own; the hold must
        // still keep every conflicting open out.
        FileHandle intruder;
        EXPECT_EQ(OpenFile(path, OpenMode::ReadWriteExclusive, intruder), kSharingViolation);
        // A shared holder admits SharedRead, so this second attempt is a conflict only when the
        // hold is exclusive.
        if (ownMode == OpenMode::ReadWriteExclusive) {
            EXPECT_EQ(OpenFile(path, OpenMode::SharedRead, intruder), kSharingViolation);
        }
    }
}

// The exclusive rows differ by owner: a file this process holds exclusively still counts as
// readable, one held exclusively by another process does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Holds,
    ::testing::Values(HoldCase{"Missing", Holder::Missing, false, false},
                      HoldCase{"Directory", Holder::Directory, false, false},
                      HoldCase{"Nobody", Holder::Nobody, true, false},
                      HoldCase{"OwnShared", Holder::OwnShared, true, true},
                      HoldCase{"OwnExclusive", Holder::OwnExclusive, true, true},
                      HoldCase{"OwnUnlockedReadOtherExclusive",
                               Holder::OwnUnlockedReadOtherExclusive, false, true},
                      HoldCase{"OtherShared", Holder::OtherShared, true, true},
                      HoldCase{"OtherExclusive", Holder::OtherExclusive, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty holdMode means that nobody opens the file, and otherProcess then has no effect.
struct DeleteCase {
    const char* name;
    std::optional<OpenMode> holdMode;
    bool otherProcess;
    int expected;
};

void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.name; }

class Deleting : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(Deleting, DeletesOnlyWhatNobodyHolds) {
    const DeleteCase& c = GetParam();
    TempChatRoot root;
    const std::string path = root.data("BOB.CMM");
    WriteBytes(path, "x");
    FileHandle own;
    std::optional<Probe> probe;
    if (c.holdMode && c.otherProcess) {
        probe.emplace(path, *c.holdMode);
        ASSERT_EQ(probe->ReadLine(), "held");
    } else if (c.holdMode) {
        ASSERT_EQ(OpenFile(path, *c.holdMode, own), kOk);
    }
    EXPECT_EQ(DeleteFile(path), c.expected);
    // The file's existence is tied to the result, so a delete that reports a violation but removes
    // the file fails here, as does one that reports success and leaves it.
    EXPECT_EQ(FileExists(path), c.expected != kOk);
}

// A ReadText open does not stand in the way of deletion, in line with its all-'+' row in
// kShareTable.
INSTANTIATE_TEST_SUITE_P(
    Cases, Deleting,
    ::testing::Values(
        DeleteCase{"Free", std::nullopt, false, kOk},
        DeleteCase{"OpenWithoutShareLock", OpenMode::ReadText, false, kOk},
        DeleteCase{"OwnShared", OpenMode::SharedReadWrite, false, kSharingViolation},
        DeleteCase{"OwnExclusive", OpenMode::ReadWriteExclusive, false, kSharingViolation},
        DeleteCase{"OtherShared", OpenMode::SharedRead, true, kSharingViolation},
        DeleteCase{"OtherExclusive", OpenMode::ReadWriteExclusive, true, kSharingViolation}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeleteFile, MissingFileIsENOENT) {
    TempChatRoot root;
    EXPECT_EQ(DeleteFile(root.data("NOBODY.CMM")), ENOENT);
}

TEST(DeleteFile, FindsTheFileWhateverItsCase) {
    TempChatRoot root;
    WriteBytes(root.data("bob.cmm"), "x");
    EXPECT_EQ(DeleteFile(root.data("BOB.CMM")), kOk);
    EXPECT_FALSE(FileExists(root.data("bob.cmm")));
}

TEST(Holds, KilledHolderLeavesTheFileFree) {
    TempChatRoot root;
    const std::string path = root.data("JOHN.CMM");
    Probe probe(path, OpenMode::ReadWriteExclusive);
    ASSERT_EQ(probe.ReadLine(), "held");
    FileHandle claim;
    // The refused attempt proves that the probe's hold was real, so the success after the kill can
    // be put down to the kill.
    ASSERT_EQ(OpenFile(path, OpenMode::ReadWriteExclusive, claim), kSharingViolation);

    probe.KillHard();
    EXPECT_FALSE(FileHeld(path));
    EXPECT_EQ(OpenFile(path, OpenMode::ReadWriteExclusive, claim), kOk);
    // The claim must be closed first, since an exclusive hold of this same process also makes
    // DeleteFile report a sharing violation.
    claim.close();
    EXPECT_EQ(DeleteFile(path), kOk);
}

TEST(Holds, ReleasedHolderLeavesTheFileFree) {
    TempChatRoot root;
    const std::string path = root.data("JOHN.CMM");
    Probe probe(path, OpenMode::SharedReadWrite);
    ASSERT_EQ(probe.ReadLine(), "held");
    EXPECT_EQ(DeleteFile(path), kSharingViolation);
    probe.Release();
    EXPECT_EQ(DeleteFile(path), kOk);
}

// Copies claim a name, give it up and delete it, all at once. A claim that
// came through must always hold the file the name stands for, never one that
// was deleted or replaced under it between its open and its lock.
TEST(Holds, RacingClaimsAndDeletesNeverLeaveAClaimOnALostFile) {
    TempChatRoot root;
    const std::string path = root.data("JOHN.CMM");
    constexpr int kCopies = 4;
    constexpr int kRounds = 300;
    // The pipe is a starting gate. The copies block reading it until the last write end is closed,
    // which the parent does after forking them, so that they set off together.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> copies;
    for (int copy = 0; copy < kCopies; ++copy) {
        pid_t pid = fork();
        if (pid == 0) {
            ::close(go[1]);
            char c;
            // Nothing is ever written: read returns 0 once no write end is left. That is why each
            // copy closes its inherited write end first; otherwise it would keep itself waiting
            // for ever.
            while (read(go[0], &c, 1) > 0) {
            }
            int lost = 0;
            for (int round = 0; round < kRounds; ++round) {
                FileHandle claim;
                // Being refused is normal while another copy holds the name; it merely uses up one
                // of the 300 rounds.
                if (OpenFile(path, OpenMode::ReadWriteExclusive, claim) != kOk) continue;
                struct stat held {};
                struct stat named {};
                // The descriptor's inode is the file that was locked, the path's inode is the file
                // now under the name. A name that has vanished makes stat fail and counts as lost
                // too.
                if (fstat(claim.fd(), &held) != 0 || stat(path.c_str(), &named) != 0 ||
                    held.st_ino != named.st_ino) {
                    ++lost;
                }
                // Closing comes first because the claim would block its own delete. Another copy
                // may claim or delete the name in between, so the result of DeleteFile is ignored.
                claim.close();
                DeleteFile(path);
            }
            // _exit skips destructors and exit handlers, so the child does not tear down the root
            // object it shares by copy with the parent. Its verdict travels in the exit status.
            _exit(lost == 0 ? 0 : 1);
        }
        copies.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (pid_t pid : copies) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

}  // namespace
}  // namespace quorvel
