// Share modes, holds and deletion, within one process and against a second
// process that holds the file.

#include "store/store.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/sys_call_filter.h"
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
    Probe(const std::string& path, OpenMode mode)
        : m_child(test::BinDir() + "/store_probe", {path, std::to_string(static_cast<int>(mode))}) {
    }

    // The probe's first line: "held" once it has the file.
    std::string ReadLine() { return m_child.ReadLine(); }
    // Lets the probe close the file and end.
    void Release() {
        m_child.CloseInput();
        m_child.Wait();
    }
    void KillHard() {
        m_child.Kill(SIGKILL);
        m_child.Wait();
    }

  private:
    test::ChildProcess m_child;
};

constexpr std::array<OpenMode, 7> kModes = {
    OpenMode::ReadWriteExclusive, OpenMode::WriteEmptyExclusive, OpenMode::AppendTextExclusive,
    OpenMode::ReadText,           OpenMode::SharedReadWrite,     OpenMode::SharedReadWriteNoCreate,
    OpenMode::SharedRead,
};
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

const std::string kOldContent = std::string("\x05hello\x03old", 10);

class ShareModes : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(ShareModes, SecondOpenMeetsTheHold) {
    const auto [held, attempt, crossProcess] = GetParam();
    TempChatRoot root;
    const std::string path = root.data("SHARE.CMM");
    WriteBytes(path, kOldContent);

    FileHandle first;
    std::optional<Probe> probe;
    if (crossProcess) {
        probe.emplace(path, kModes[held]);
        ASSERT_EQ(probe->ReadLine(), "held");
    } else {
        ASSERT_EQ(OpenFile(path, kModes[held], first), kOk);
    }
    const std::string before = ReadBytes(path);

    FileHandle second;
    const StoreResult error = OpenFile(path, kModes[attempt], second);
    if (kShareTable[held][attempt] == '+') {
        EXPECT_EQ(error, kOk);
        EXPECT_TRUE(second.isOpen());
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
    const std::vector<Case> cases{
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
        file.close();

        WriteBytes(root.data("OLD.CMM"), "abcd");
        ASSERT_EQ(OpenFile(root.data("OLD.CMM"), c.mode, file), kOk);
        EXPECT_EQ(file.position(), c.positionInExisting);
    }
}

TEST(OpenFile, RefusesWhatIsNoPlainFile) {
    TempChatRoot root;
    ASSERT_EQ(MakeDirectory(root.data("TALK.CNL")), kOk);
    ASSERT_EQ(mkfifo(root.data("PIPE.CMM").c_str(), 0600), 0);
    FileHandle file;
    EXPECT_EQ(OpenFile(root.data("TALK.CNL"), OpenMode::SharedRead, file), EISDIR);
    // A FIFO would block an open or a read for ever.
    EXPECT_NE(OpenFile(root.data("PIPE.CMM"), OpenMode::SharedRead, file), kOk);
    EXPECT_FALSE(file.isOpen());
}

// Every way the store opens a named file, for the link tests below.
constexpr std::array<const char*, 3> kOtherLinkOpens = {"WithRewriteLock", "AtomicRewrite",
                                                        "DeleteFile"};
constexpr int kLinkOpens = static_cast<int>(kModes.size() + kOtherLinkOpens.size());

std::string LinkOpenName(int open) {
    const int modes = static_cast<int>(kModes.size());
    return open < modes ? kModeNames[open] : kOtherLinkOpens[open - modes];
}

StoreResult OpenThrough(int open, const std::string& path) {
    switch (open - static_cast<int>(kModes.size())) {
        case 0:
            return WithRewriteLock(path, [] { return kOk; });
        case 1:
            return AtomicRewrite(path, "planted");
        case 2:
            return DeleteFile(path);
        default: {
            FileHandle file;
            const StoreResult error = OpenFile(path, kModes[open], file);
            // A handle left open is a followed link, whatever the result says.
            return file.isOpen() ? StoreResult(EEXIST) : error;
        }
    }
}

class LinkAtTheName : public ::testing::TestWithParam<std::tuple<int, bool>> {};

// Somebody else plants a link where a mailbox belongs: whatever the store
// does with the name must not reach the file the link points to, nor make it.
TEST_P(LinkAtTheName, IsNeverFollowed) {
    const auto [open, targetThere] = GetParam();
    TempChatRoot root;
    TempChatRoot elsewhere;
    const std::string target = elsewhere.data("BASHRC");
    if (targetThere) WriteBytes(target, "mine");
    const std::string link = root.data("BOB.CMM");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    EXPECT_EQ(OpenThrough(open, link), ELOOP);
    EXPECT_EQ(FileExists(target), targetThere);
    EXPECT_EQ(ReadBytes(target), targetThere ? "mine" : "");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// The plain reader of settings files is the one open that follows a link; it
// never writes (tested below).
std::vector<int> OpensThatRefuseLinks() {
    std::vector<int> opens;
    for (int open = 0; open < kLinkOpens; ++open) {
        if (open < static_cast<int>(kModes.size()) && kModes[open] == OpenMode::ReadText) continue;
        opens.push_back(open);
    }
    return opens;
}

TEST(LinkAtTheName, PlainReaderOfSettingsFollowsIt) {
    TempChatRoot root;
    TempChatRoot elsewhere;
    WriteBytes(elsewhere.data("SHARED.INI"), "[Access]\r\n");
    const std::string link = root.root() + "Quorvel.Ini";
    ASSERT_EQ(symlink(elsewhere.data("SHARED.INI").c_str(), link.c_str()), 0);
    std::string content;
    ASSERT_EQ(ReadWholeFile(link, content), kOk);
    EXPECT_EQ(content, "[Access]\r\n");
}

INSTANTIATE_TEST_SUITE_P(EveryOpen, LinkAtTheName,
                         ::testing::Combine(::testing::ValuesIn(OpensThatRefuseLinks()),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return LinkOpenName(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_ToAFile" : "_Dangling");
                         });

// Sets the umask for one test and puts the old one back.
class UmaskFor {
  public:
    explicit UmaskFor(mode_t mask) : m_old(umask(mask)) {}
    ~UmaskFor() { umask(m_old); }
    UmaskFor(const UmaskFor&) = delete;
    UmaskFor& operator=(const UmaskFor&) = delete;

  private:
    mode_t m_old;
};

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

struct AccessCase {
    const char* name;
    mode_t dataMode;
    mode_t fileMode;
    mode_t directoryMode;
};

void PrintTo(const AccessCase& c, std::ostream* out) { *out << c.name; }

class CreatedAccess : public ::testing::TestWithParam<AccessCase> {};

TEST_P(CreatedAccess, NewEntriesTakeTheirDirectorysAccessWhateverTheUmask) {
    const AccessCase& c = GetParam();
    UmaskFor mask(022);
    TempChatRoot root;
    ASSERT_EQ(chmod(root.dataDir().c_str(), c.dataMode), 0);
    ASSERT_EQ(MakeDirectory(root.data("TALK.CNL")), kOk);
    EXPECT_EQ(ModeOf(root.data("TALK.CNL")), c.directoryMode);

    // In the data directory and in the channel directory just made: the
    // access carries on down.
    for (const std::string& dir : {root.dataDir(), root.data("TALK.CNL/")}) {
        SCOPED_TRACE(dir);
        for (OpenMode mode : {OpenMode::ReadWriteExclusive, OpenMode::WriteEmptyExclusive,
                              OpenMode::AppendTextExclusive, OpenMode::SharedReadWrite}) {
            const std::string path = dir + "NEW" + std::to_string(static_cast<int>(mode)) + ".CMM";
            FileHandle file;
            ASSERT_EQ(OpenFile(path, mode, file), kOk) << kModeNames[static_cast<int>(mode)];
            EXPECT_EQ(ModeOf(path), c.fileMode) << kModeNames[static_cast<int>(mode)];
        }
        ASSERT_EQ(WithRewriteLock(dir + "INFO.ID", [] { return kOk; }), kOk);
        EXPECT_EQ(ModeOf(dir + "INFO.ID"), c.fileMode);
        ASSERT_EQ(AtomicRewrite(dir + "NAME.ID", "x"), kOk);
        EXPECT_EQ(ModeOf(dir + "NAME.ID"), c.fileMode);

        // What the store finds keeps the access it has.
        WriteBytes(dir + "OLD.CMM", "x");
        ASSERT_EQ(chmod((dir + "OLD.CMM").c_str(), 0600), 0);
        for (OpenMode mode : kModes) {
            FileHandle file;
            ASSERT_EQ(OpenFile(dir + "OLD.CMM", mode, file), kOk);
        }
        ASSERT_EQ(WithRewriteLock(dir + "OLD.CMM", [] { return kOk; }), kOk);
        EXPECT_EQ(ModeOf(dir + "OLD.CMM"), 0600U);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CreatedAccess,
                         ::testing::Values(AccessCase{"OpenToAll", 0777, 0666, 0777},
                                           AccessCase{"Private", 0755, 0644, 0755},
                                           AccessCase{"OwnerOnly", 0700, 0600, 0700},
                                           AccessCase{"GroupShared", 02775, 0664, 02775},
                                           AccessCase{"Sticky", 01777, 0666, 01777}),
                         [](const auto& info) { return std::string(info.param.name); });

// A chat root its administrator opened to everybody: what one account's copy
// made there, a copy under another account must be able to use.
TEST(OtherAccount, UsesWhatAnotherAccountMadeInAnOpenChatRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run a copy under another account";
    constexpr uid_t kNobody = 65534;
    UmaskFor mask(022);
    TempChatRoot root;
    ASSERT_EQ(chmod(root.root().c_str(), 0777), 0);
    ASSERT_EQ(chmod(root.dataDir().c_str(), 0777), 0);
    FileHandle owner;
    ASSERT_EQ(OpenFile(root.data("BOB.CMM"), OpenMode::ReadWriteExclusive, owner), kOk);
    ASSERT_EQ(owner.downgradeToShared(), kOk);
    ASSERT_EQ(MakeDirectory(root.data("TALK.CNL")), kOk);
    ASSERT_EQ(AtomicRewrite(root.data("TALK.CNL/INFO.ID"), "header"), kOk);
    {
        FileHandle log;
        ASSERT_EQ(OpenFile(root.data("TALK.CNL/CHAT.LOG"), OpenMode::AppendTextExclusive, log),
                  kOk);
    }

    std::array<int, 2> report{};
    ASSERT_EQ(pipe(report.data()), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(report[0]);
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
        // A temporary directory inside a private home cannot be reached at all.
        if (access(root.root().c_str(), X_OK) != 0) _exit(77);
        std::string lines;
        auto note = [&](const char* what, StoreResult error) {
            lines += std::string(what) + " " + error.name() + "\n";
        };
        const Delivery delivery = DeliverRecord(root.dataDir(), "BOB.CMM", "<Nobody> hi");
        note("deliver", delivery.mailboxMissing ? StoreResult(ENOENT) : delivery.error);
        FileHandle member;
        note("join",
             OpenFile(root.data("TALK.CNL/NOBODY.CMM"), OpenMode::WriteEmptyExclusive, member));
        FileHandle header;
        note("header", OpenFile(root.data("TALK.CNL/INFO.ID"), OpenMode::SharedReadWrite, header));
        FileHandle log;
        const StoreResult error =
            OpenFile(root.data("TALK.CNL/CHAT.LOG"), OpenMode::AppendTextExclusive, log);
        note("log", error == kOk ? log.appendAtEnd("line\r\n") : error);
        note("rewrite", WithRewriteLock(root.data("TALK.CNL/INFO.ID"), [&] {
                 return AtomicRewrite(root.data("TALK.CNL/INFO.ID"), "new header");
             }));
        const bool sent =
            write(report[1], lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
        _exit(sent ? 0 : 3);
    }
    ASSERT_GT(pid, 0);
    ::close(report[1]);
    std::string lines;
    std::array<char, 256> buffer{};
    for (ssize_t got; (got = read(report[0], buffer.data(), buffer.size())) > 0;) {
        lines.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "the temporary directory is private";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(lines, "deliver ok\njoin ok\nheader ok\nlog ok\nrewrite ok\n");
    EXPECT_EQ(ReadBytes(root.data("BOB.CMM")), test::Record("<Nobody> hi"));
    EXPECT_EQ(ReadBytes(root.data("TALK.CNL/CHAT.LOG")), "line\r\n");
    EXPECT_EQ(ReadBytes(root.data("TALK.CNL/INFO.ID")), "new header");
    // And back again: what the other account made is open to every account.
    EXPECT_EQ(ModeOf(root.data("TALK.CNL/NOBODY.CMM")), 0666U);
    EXPECT_EQ(ModeOf(root.data("TALK.CNL/INFO.ID")), 0666U);
}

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
        FileHandle claim;
        ASSERT_EQ(OpenFile(path, OpenMode::ReadWriteExclusive, claim), kOk);
        moved = std::move(claim);
        // Read after the move on purpose: a moved-from handle is closed, so
        // its end cannot drop the hold the new one carries.
        // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
        EXPECT_FALSE(claim.isOpen());
    }
    FileHandle other;
    EXPECT_EQ(OpenFile(path, OpenMode::SharedRead, other), kSharingViolation);
    moved.close();
    EXPECT_EQ(OpenFile(path, OpenMode::SharedRead, other), kOk);
}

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

struct HoldCase {
    const char* name;
    Holder holder;
    bool readable;
    bool held;
};

void PrintTo(const HoldCase& c, std::ostream* out) { *out << c.name; }

class Holds : public ::testing::TestWithParam<HoldCase> {};

TEST_P(Holds, ReadableAndHeldAnswerWithoutDisturbingTheHolder) {
    const HoldCase& c = GetParam();
    TempChatRoot root;
    const std::string path = root.data("BOB.CMM");
    if (c.holder == Holder::Directory) {
        ASSERT_EQ(MakeDirectory(path), kOk);
    } else if (c.holder != Holder::Missing) {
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
        if (ownMode == OpenMode::ReadWriteExclusive) {
            EXPECT_EQ(OpenFile(path, OpenMode::SharedRead, intruder), kSharingViolation);
        }
    }
}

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

struct DeleteCase {
    const char* name;
    std::optional<OpenMode> holdMode;
    bool otherProcess;
    StoreResult expected;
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
    EXPECT_EQ(FileExists(path), c.expected != kOk);
}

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
    ASSERT_EQ(OpenFile(path, OpenMode::ReadWriteExclusive, claim), kSharingViolation);

    probe.KillHard();
    EXPECT_FALSE(FileHeld(path));
    EXPECT_EQ(OpenFile(path, OpenMode::ReadWriteExclusive, claim), kOk);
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

// What the racing copies tell each other, in memory they all share.
struct ClaimTally {
    std::atomic<int> holding{0};   // copies inside a claim right now
    std::atomic<int> claims{0};    // claims that came through
    std::atomic<int> overlaps{0};  // claims that found another copy holding
};

// Copies claim a name, give it up and delete it, all at once. A claim that
// came through must always hold the file the name stands for, never one that
// was deleted or replaced under it between its open and its lock, and never
// while another copy holds it too: exactly one winner at a time, and winners
// there must be, or the race proved nothing.
TEST(Holds, RacingClaimsAndDeletesNeverLeaveAClaimOnALostFile) {
    TempChatRoot root;
    const std::string path = root.data("JOHN.CMM");
    constexpr int kCopies = 4;
    constexpr int kRounds = 300;
    void* shared = mmap(nullptr, sizeof(ClaimTally), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* tally = new (shared) ClaimTally;
    EXPECT_EQ(test::RaceInChildren(
                  kCopies,
                  [&](int) {
                      int lost = 0;
                      for (int round = 0; round < kRounds; ++round) {
                          FileHandle claim;
                          if (OpenFile(path, OpenMode::ReadWriteExclusive, claim) != kOk) {
                              continue;
                          }
                          if (tally->holding.fetch_add(1) != 0) tally->overlaps.fetch_add(1);
                          tally->claims.fetch_add(1);
                          struct stat held {};
                          struct stat named {};
                          if (fstat(claim.fd(), &held) != 0 || stat(path.c_str(), &named) != 0 ||
                              held.st_ino != named.st_ino) {
                              ++lost;
                          }
                          tally->holding.fetch_sub(1);
                          claim.close();
                          // Another copy may claim or delete the name first.
                          static_cast<void>(DeleteFile(path));
                      }
                      return lost == 0;
                  }),
              0);
    EXPECT_EQ(tally->overlaps.load(), 0);
    EXPECT_GT(tally->claims.load(), 0);
    tally->~ClaimTally();
    munmap(shared, sizeof(ClaimTally));
}

// Another copy that reads the header of a file the moment it appears holds
// it shared for that moment. A claim that made the file itself meets that
// hold at its lock: it must wait for the reader to go, not refuse a name
// nobody has. A hold that does not go is somebody keeping the file, and the
// claim is refused as before, without waiting for good.
struct ReaderAtTheLock {
    const char* name;
    bool readerGoes;  // the reader lets go when the claim tries again
    StoreResult claimed;
};

class FreshClaim : public ::testing::TestWithParam<ReaderAtTheLock> {};

TEST_P(FreshClaim, AReaderAtTheLockMakesTheClaimWaitNotFail) {
    const ReaderAtTheLock& row = GetParam();
    TempChatRoot root;
    std::optional<Probe> reader;
    // The claim's first lock is the one on the file it has just made; the
    // reader takes its hold between that file's making and the lock.
    SysCallFilter filter([&](const SysCallEvent& call) -> std::optional<SysCallFault> {
        if (call.kind != SysCall::Lock) return std::nullopt;
        if (call.ordinalOfKind == 1) {
            reader.emplace(root.data("ANN.CMM"), OpenMode::SharedRead);
            if (reader->ReadLine() != "held") ADD_FAILURE() << "the reader never held the file";
        } else if (call.ordinalOfKind == 2 && row.readerGoes) {
            reader->Release();
        }
        return std::nullopt;
    });
    FileHandle claim;
    StoreResult result;
    {
        ScopedSysCalls installed(filter);
        result = ClaimFreshFile(DataPath{root.dataDir(), "ANN.CMM"}, FreshAccess::OwnerOnly, claim);
    }
    EXPECT_EQ(result, row.claimed);
    EXPECT_EQ(claim.isOpen(), row.claimed == kOk);
    ASSERT_TRUE(reader.has_value());
    if (!row.readerGoes) reader->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Store, FreshClaim,
    ::testing::Values(ReaderAtTheLock{"ReaderGoes", true, kOk},
                      ReaderAtTheLock{"ReaderStays", false, kSharingViolation}),
    [](const ::testing::TestParamInfo<ReaderAtTheLock>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel
