// Path mapping, listings, directories and whole-file rewrites.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "store/store.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::ReadBytes;
using test::TempChatRoot;
using test::WriteBytes;

// Lays out entries below base: a name ending in "/" is a directory, any
// other a file.
void Lay(const std::string& base, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        // The entry is put straight behind base, so base has to end in a separator. An entry must
        // not be empty, because its last character is looked at next.
        std::filesystem::path path = base + entry;
        if (entry.back() == '/') {
            std::filesystem::create_directories(path);
        } else {
            // Parents are made on the way, so "TALK.CNL/BOB.CMM" needs no entry of its own for the
            // channel.
            std::filesystem::create_directories(path.parent_path());
            // One known byte in each file lets a test tell an untouched file ("x") from one that
            // was appended to ("xy").
            WriteBytes(path.string(), "x");
        }
    }
}

// Listings are compared without regard to their order. The names are taken by value, so the
// caller's list stays as it was.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// onDisk, query and expected are all relative to the same base directory; the query may use either
// separator.
struct PathCase {
    const char* name;
    std::vector<std::string> onDisk;
    std::string query;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class NativePaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(NativePaths, FindsEachComponentWhateverItsCase) {
    const PathCase& c = GetParam();
    TempChatRoot root;
    // The cases get a directory of their own, because the chat root already holds a DATA
    // directory. Next to that one, "LowerCaseData" would find an exact match and not reach
    // "data/".
    const std::string base = root.root() + "chat/";
    std::filesystem::create_directory(base);
    Lay(base, c.onDisk);
    EXPECT_EQ(NativePath(base + c.query), base + c.expected);
}

// A component that is found takes its name from the disk, and one that is missing stays as asked:
// with "Data/TALK.CNL/" laid out, "DATA\TALK.CNL\BOB.CMM" becomes "Data/TALK.CNL/BOB.CMM".
// Separators are turned even where nothing exists, as "NOPE/X.CMM" shows. ".." is neither folded
// away nor an end to the lookup, since the name behind it still gets its case from the disk.
INSTANTIATE_TEST_SUITE_P(
    Cases, NativePaths,
    ::testing::Values(
        PathCase{"LowerCaseData", {"data/"}, "DATA\\", "data/"},
        PathCase{"CapitalisedData",
                 {"Data/TALK.CNL/"},
                 "DATA\\TALK.CNL\\BOB.CMM",
                 "Data/TALK.CNL/BOB.CMM"},
        PathCase{"EveryComponent",
                 {"data/Talk.cnl/bob.cmm"},
                 "DATA\\TALK.CNL\\BOB.CMM",
                 "data/Talk.cnl/bob.cmm"},
        PathCase{"ExactNameWins", {"data/", "DATA/"}, "DATA\\X.CMM", "DATA/X.CMM"},
        PathCase{
            "DotDotKept", {"data/", "quorvel.ini"}, "DATA\\..\\QUORVEL.INI", "data/../quorvel.ini"},
        PathCase{"MissingParentLeavesTheRest", {}, "NOPE\\X.CMM", "NOPE/X.CMM"},
        PathCase{"NativeSeparators", {"data/x.cmm"}, "DATA/X.CMM", "data/x.cmm"},
        PathCase{
            "TrailingSeparatorKept", {"data/talk.cnl/"}, "DATA\\TALK.CNL\\", "data/talk.cnl/"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ListCase {
    const char* name;
    std::string suffix;
    bool includeDirectories;
    std::vector<std::string> expected;
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class Listings : public ::testing::TestWithParam<ListCase> {};

TEST_P(Listings, ListsBySuffixIgnoringCaseAndNeverALink) {
    const ListCase& c = GetParam();
    TempChatRoot root;
    // F.CMM is a directory with a mailbox's suffix, so leaving directories out has to go by what
    // an entry is, not by its name.
    Lay(root.dataDir(), {"A.CMM", "b.cmm", "C.CNL/", "d.cnl/", "E.INI", "F.CMM/"});
    // Links anybody could have planted, to a directory, to a file and to
    // nothing: no listing may offer one of them.
    for (const auto& [link, target] : {std::pair{"G.CNL", "C.CNL"}, std::pair{"H.CMM", "A.CMM"},
                                       std::pair{"I.CMM", "NOWHERE"}, std::pair{"J.CNL", "/"}}) {
        // A relative target is resolved from the directory the link is in, so "C.CNL" and "A.CMM"
        // are the entries laid out above. The links' own names appear in no expected list, so one
        // that slips through shows up as an extra name.
        ASSERT_EQ(symlink(target, root.data(link).c_str()), 0);
    }
    EXPECT_EQ(Sorted(ListNames(root.dataDir(), c.suffix, c.includeDirectories)),
              Sorted(c.expected));
}

// includeDirectories adds directories to the files and does not restrict the listing to them:
// ".cmm" with it gives F.CMM beside both mailboxes. A leading "*" changes nothing, and an empty
// suffix matches all names.
INSTANTIATE_TEST_SUITE_P(
    Cases, Listings,
    ::testing::Values(
        ListCase{"Mailboxes", ".CMM", false, {"A.CMM", "b.cmm"}},
        ListCase{"Pattern", "*.CMM", false, {"A.CMM", "b.cmm"}},
        ListCase{"ChannelDirectories", ".CNL", true, {"C.CNL", "d.cnl"}},
        ListCase{"DirectoriesLeftOut", ".CNL", false, {}},
        ListCase{"LowerCaseSuffix", ".cmm", true, {"A.CMM", "b.cmm", "F.CMM"}},
        ListCase{"EverythingButDirectories", "", false, {"A.CMM", "b.cmm", "E.INI"}},
        ListCase{"Everything", "", true, {"A.CMM", "b.cmm", "C.CNL", "d.cnl", "E.INI", "F.CMM"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListNames, MissingDirectoryListsNothingAndChatFormIsMapped) {
    TempChatRoot root;
    // A missing directory gives the same empty list as one without a match; the caller gets no
    // error to tell them apart.
    EXPECT_TRUE(ListNames(root.data("NOPE.CNL"), ".CMM", false).empty());
    Lay(root.dataDir(), {"talk.cnl/bob.cmm"});
    // The directory is found whatever its case, but the names come back as they are on disk, here
    // in lower case.
    EXPECT_EQ(ListNames(root.root() + "DATA\\TALK.CNL\\", ".CMM", false),
              std::vector<std::string>{"bob.cmm"});
}

TEST(Directories, MakeDirectoryNeverCountsALinkAsMade) {
    TempChatRoot root;
    TempChatRoot elsewhere;
    // One link leads to a directory that exists and the other to nothing. The name is taken in
    // both cases, so both calls must answer EEXIST.
    ASSERT_EQ(symlink(elsewhere.dataDir().c_str(), root.data("LINK.CNL").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.data("GONE.CNL").c_str(), root.data("GONE.CNL").c_str()), 0);
    EXPECT_EQ(MakeDirectory(root.data("LINK.CNL")), EEXIST);
    EXPECT_EQ(MakeDirectory(root.data("GONE.CNL")), EEXIST);
    // Had the dangling link been followed, the new directory would have appeared at its target.
    EXPECT_FALSE(DirectoryExists(elsewhere.data("GONE.CNL")));
}

TEST(Directories, MakeFindAndRemove) {
    TempChatRoot root;
    const std::string dir = root.root() + "DATA\\TALK.CNL";
    EXPECT_FALSE(DirectoryExists(dir));
    EXPECT_EQ(MakeDirectory(dir), kOk);
    // A name that differs only in case counts as taken, so no second directory is made beside the
    // first.
    EXPECT_EQ(MakeDirectory(root.root() + "DATA\\talk.cnl"), EEXIST);
    EXPECT_TRUE(DirectoryExists(root.root() + "data\\Talk.Cnl\\"));
    // Each of the two questions answers for its own kind: a directory is not a file here, and
    // further down a mailbox is not a directory.
    EXPECT_FALSE(FileExists(dir));

    WriteBytes(root.data("TALK.CNL/BOB.CMM"), "x");
    EXPECT_TRUE(FileExists(dir + "\\bob.cmm"));
    EXPECT_FALSE(DirectoryExists(dir + "\\BOB.CMM"));
    // Removal does not empty a directory first, so the mailbox has to be deleted before the same
    // call can succeed.
    EXPECT_EQ(RemoveDirectory(dir), ENOTEMPTY);
    ASSERT_EQ(DeleteFile(dir + "\\BOB.CMM"), kOk);
    EXPECT_EQ(RemoveDirectory(dir), kOk);
    EXPECT_EQ(RemoveDirectory(dir), ENOENT);
}

struct InsideCase {
    const char* name;
    std::string relative;
    StoreResult expected;  // of a shared-read open of the place below the data directory
};

void PrintTo(const InsideCase& c, std::ostream* out) { *out << c.name; }

class Inside : public ::testing::TestWithParam<InsideCase> {};

// Whatever the name, an open below the data directory either reaches the
// file the name leads to without a link, or fails; a write through it never
// lands outside.
TEST_P(Inside, NoLinkBelowTheDataDirectoryAndNoWayUp) {
    const InsideCase& c = GetParam();
    TempChatRoot root;
    TempChatRoot elsewhere;
    Lay(root.dataDir(), {"TALK.CNL/BOB.CMM", "JOHN.CMM"});
    // This gives the linked channel a real BOB.CMM to lead to. An open that followed the link
    // would succeed, and the append below would change this file.
    Lay(elsewhere.dataDir(), {"BOB.CMM"});
    ASSERT_EQ(symlink(elsewhere.dataDir().c_str(), root.data("LINK.CNL").c_str()), 0);
    // This link stays inside the data directory and is refused all the same; where a link leads
    // makes no difference.
    ASSERT_EQ(symlink(root.data("JOHN.CMM").c_str(), root.data("LINK.CMM").c_str()), 0);
    ASSERT_EQ(symlink("NOWHERE", root.data("TALK.CNL/GONE.CMM").c_str()), 0);
    FileHandle file;
    EXPECT_EQ(OpenFile(DataPath{root.dataDir(), c.relative}, OpenMode::SharedRead, file),
              c.expected);
    // A failed open must leave the handle closed.
    EXPECT_EQ(file.isOpen(), c.expected == kOk);

    FileHandle writer;
    // The result is not held against c.expected, because this mode makes a missing file:
    // NOBODY.CMM gives ENOENT to the reader above but can be opened here.
    const StoreResult opened =
        OpenFile(DataPath{root.dataDir(), c.relative}, OpenMode::SharedReadWrite, writer);
    if (opened == kOk) {
        ASSERT_EQ(writer.appendAtEnd("y"), kOk);
    }
    EXPECT_EQ(ReadBytes(elsewhere.data("BOB.CMM")), "x");
    // JOHN.CMM is also the target of LINK.CMM, so an append through that link would turn "x" into
    // "xy" in a case that expects "x".
    EXPECT_EQ(ReadBytes(root.data("JOHN.CMM")), c.relative == "JOHN.CMM" ? "xy" : "x");
    EXPECT_FALSE(std::filesystem::exists(elsewhere.data("NOWHERE")));
    // The dangling link's relative target would lie here, beside the link, so an open that made
    // the file through the link would leave it in this place.
    EXPECT_FALSE(std::filesystem::exists(root.data("TALK.CNL/NOWHERE")));
}

// The error tells the cause: ENOENT for a missing name, ENOTDIR for a path that goes on below a
// file, ELOOP for a link at any step, EINVAL for a name refused by its form.
// "TALK.CNL\..\JOHN.CMM" would end at a file that exists, yet it gets EINVAL because of its "..".
INSTANTIATE_TEST_SUITE_P(
    Cases, Inside,
    ::testing::Values(InsideCase{"Mailbox", "JOHN.CMM", kOk},
                      InsideCase{"MemberMailbox", "TALK.CNL\\BOB.CMM", kOk},
                      InsideCase{"OtherCase", "talk.cnl\\bob.cmm", kOk},
                      InsideCase{"NativeSeparator", "TALK.CNL/BOB.CMM", kOk},
                      InsideCase{"MissingMailbox", "NOBODY.CMM", ENOENT},
                      InsideCase{"MissingChannel", "GONE.CNL\\BOB.CMM", ENOENT},
                      InsideCase{"BelowAFile", "JOHN.CMM\\X", ENOTDIR},
                      InsideCase{"LinkedMailbox", "LINK.CMM", ELOOP},
                      InsideCase{"DanglingLink", "TALK.CNL\\GONE.CMM", ELOOP},
                      InsideCase{"LinkedChannel", "LINK.CNL\\BOB.CMM", ELOOP},
                      InsideCase{"LinkedChannelOtherCase", "link.cnl\\BOB.CMM", ELOOP},
                      InsideCase{"LinkedChannelNativeSeparator", "LINK.CNL/BOB.CMM", ELOOP},
                      InsideCase{"Up", "..\\X.CMM", EINVAL},
                      InsideCase{"UpThroughAChannel", "TALK.CNL\\..\\..\\X.CMM", EINVAL},
                      InsideCase{"UpAndBackIn", "TALK.CNL\\..\\JOHN.CMM", EINVAL},
                      InsideCase{"Dot", ".\\JOHN.CMM", EINVAL},
                      InsideCase{"Absolute", "\\JOHN.CMM", EINVAL},
                      InsideCase{"AbsoluteNative", "/etc/passwd", EINVAL},
                      InsideCase{"EmptyComponent", "TALK.CNL\\\\BOB.CMM", EINVAL}),
    [](const auto& info) { return std::string(info.param.name); });

// A directory on the way that is swapped for a link after a first open must
// not carry a later operation along: each one resolves the place afresh.
TEST(DataPaths, ChannelSwappedForALinkIsNeverFollowed) {
    TempChatRoot root;
    TempChatRoot elsewhere;
    Lay(root.dataDir(), {"TALK.CNL/BOB.CMM", "TALK.CNL/INFO.ID"});
    Lay(elsewhere.dataDir(), {"BOB.CMM", "INFO.ID"});
    const DataPath bob{root.dataDir(), "TALK.CNL\\BOB.CMM"};
    // The handle stays open to the end of the test, so the first open is still in use while the
    // directory under its name is swapped.
    FileHandle held;
    ASSERT_EQ(OpenFile(bob, OpenMode::SharedRead, held), kOk);

    // Two wrong places are now within reach: the old directory under its new name, for an
    // operation that kept it, and the other root, for one that follows the link.
    std::filesystem::rename(root.data("TALK.CNL"), root.data("AWAY.CNL"));
    ASSERT_EQ(symlink(elsewhere.dataDir().c_str(), root.data("TALK.CNL").c_str()), 0);

    EXPECT_EQ(DeleteFile(bob), ELOOP);
    EXPECT_EQ(DeleteFile(DataPath{root.dataDir(), "TALK.CNL\\INFO.ID"}), ELOOP);
    EXPECT_EQ(AtomicRewrite(DataPath{root.dataDir(), "TALK.CNL\\INFO.ID"}, "z"), ELOOP);
    EXPECT_EQ(MakeDirectory(DataPath{root.dataDir(), "TALK.CNL\\SUB"}), ELOOP);
    // Just the failure is asked for, not a particular error. The questions that follow have no
    // error to give and answer as if nothing were there.
    EXPECT_NE(RemoveDirectory(DataPath{root.dataDir(), "TALK.CNL"}), kOk);
    EXPECT_FALSE(DirectoryExists(DataPath{root.dataDir(), "TALK.CNL"}));
    EXPECT_FALSE(FileExists(bob));
    EXPECT_TRUE(ListNames(DataPath{root.dataDir(), "TALK.CNL"}, ".CMM", false).empty());
    EXPECT_FALSE(DeliverRecord(root.dataDir(), "TALK.CNL\\BOB.CMM", "hi").delivered());

    EXPECT_EQ(ReadBytes(elsewhere.data("BOB.CMM")), "x");
    EXPECT_EQ(ReadBytes(elsewhere.data("INFO.ID")), "x");
    EXPECT_FALSE(std::filesystem::exists(elsewhere.data("SUB")));
    // The link itself must survive as well: neither removing the directory nor rewriting below it
    // may delete or replace it.
    EXPECT_TRUE(std::filesystem::is_symlink(root.data("TALK.CNL")));
}

// An administrator may well reach the share through a link of his own
// (/mnt/chat -> /srv/chat, or DATA kept on another disk): only what lies
// below the data directory is held to having no links.
TEST(ChatRootThroughALink, WorksAsTheRootItself) {
    TempChatRoot real;
    TempChatRoot other;
    Lay(real.dataDir(), {"TALK.CNL/", "JOHN.CMM"});
    const std::string linkedRoot = other.root() + "CHAT";
    ASSERT_EQ(symlink(real.root().c_str(), linkedRoot.c_str()), 0);
    // The real directory has to go before a link can take its name. The link is made under "DATA"
    // without the trailing separator that dataDir() carries, since symlink() cannot create a name
    // ending in one.
    std::filesystem::remove_all(other.dataDir());
    ASSERT_EQ(symlink(real.dataDir().c_str(), (other.root() + "DATA").c_str()), 0);

    // The first path has its link at the chat root, the second at DATA itself. Both lead to the
    // same directory, so the second pass meets what the first one left there.
    for (const std::string& dataDir : {linkedRoot + "/DATA/", other.dataDir()}) {
        SCOPED_TRACE(dataDir);
        // An empty relative name stands for the data directory itself.
        EXPECT_TRUE(DirectoryExists(DataPath{dataDir, ""}));
        FileHandle bob;
        ASSERT_EQ(OpenFile(DataPath{dataDir, "TALK.CNL\\BOB.CMM"}, OpenMode::SharedReadWrite, bob),
                  kOk);
        EXPECT_TRUE(DeliverRecord(dataDir, "TALK.CNL\\BOB.CMM", "hi").delivered());
        EXPECT_TRUE(DeliverRecord(dataDir, "JOHN.CMM", "hi").delivered());
        EXPECT_EQ(Sorted(ListNames(DataPath{dataDir, ""}, "", true)),
                  (std::vector<std::string>{"JOHN.CMM", "TALK.CNL"}));
        EXPECT_EQ(ListNames(DataPath{dataDir, "TALK.CNL"}, ".CMM", false),
                  std::vector<std::string>{"BOB.CMM"});
        ASSERT_EQ(AtomicRewrite(DataPath{dataDir, "TALK.CNL\\INFO.ID"}, "x"), kOk);
        ASSERT_EQ(MakeDirectory(DataPath{dataDir, "NEW.CNL"}), kOk);
        // NEW.CNL has to be gone again before the second pass, which expects just JOHN.CMM and
        // TALK.CNL in its listing and makes NEW.CNL anew.
        ASSERT_EQ(RemoveDirectory(DataPath{dataDir, "NEW.CNL"}), kOk);
    }
    // One record from each pass, the second behind the first, shows that both paths reached the
    // same mailbox.
    EXPECT_EQ(ReadBytes(real.data("TALK.CNL/BOB.CMM")), test::Record("hi") + test::Record("hi"));
}

TEST(ReadWholeFile, GivesEveryByteOrWhyNot) {
    TempChatRoot root;
    // The length is given because a string built from the bare literal would end at the NUL, after
    // one byte instead of six.
    const std::string bytes("a\0b\x1a\x1b\xff", 6);
    WriteBytes(root.data("X.ID"), bytes);
    std::string read;
    EXPECT_EQ(ReadWholeFile(root.root() + "DATA\\x.id", read), kOk);
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(ReadWholeFile(root.data("MISSING.ID"), read), ENOENT);
    // The string still held the six bytes of the read before, so a failed read has to clear it.
    EXPECT_EQ(read, "");
    EXPECT_EQ(ReadWholeFile(root.dataDir(), read), EISDIR);
}

TEST(AtomicRewrite, ReplacesContentKeepsModeAndNameLeavesNoTemporary) {
    TempChatRoot root;
    const std::string dir = root.data("TALK.CNL/");
    Lay(root.dataDir(), {"TALK.CNL/"});
    // The old content is longer than the new, so a rewrite in place that did not cut the file
    // would leave a tail behind "new".
    WriteBytes(dir + "info.id", "a much longer old content");
    ASSERT_EQ(chmod((dir + "info.id").c_str(), 0640), 0);

    ASSERT_EQ(AtomicRewrite(dir + "INFO.ID", "new"), kOk);
    EXPECT_EQ(ReadBytes(dir + "info.id"), "new");
    struct stat status {};
    ASSERT_EQ(stat((dir + "info.id").c_str(), &status), 0);
    // The mask drops the file type and keeps the permission bits together with setuid, setgid and
    // sticky.
    EXPECT_EQ(status.st_mode & 07777, 0640U);
    // With no suffix and directories included, the listing would show a leftover temporary, or a
    // second file named INFO.ID beside info.id.
    EXPECT_EQ(ListNames(dir, "", true), std::vector<std::string>{"info.id"});

    // A file that does not exist yet is made, and a lone NUL byte counts as content. A missing
    // directory, in the last check, is not made.
    ASSERT_EQ(AtomicRewrite(dir + "LONGNAME.ID", std::string("\0", 1)), kOk);
    EXPECT_EQ(ReadBytes(dir + "LONGNAME.ID"), std::string("\0", 1));
    EXPECT_EQ(AtomicRewrite(root.data("NOPE.CNL/INFO.ID"), "x"), ENOENT);
}

TEST(AtomicRewrite, ReadersSeeOldOrNewNeverEmptyNorMixed) {
    TempChatRoot root;
    const std::string path = root.data("BOB.CMM");
    // The two contents share no letter and differ in length, 300 against 2, so a cut, mixed or
    // empty read equals neither.
    const std::string longer(300, 'a');
    const std::string shorter = "bb";
    WriteBytes(path, longer);

    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            if (AtomicRewrite(path, i % 2 ? longer : shorter) != kOk) ++failures;
        }
        done = true;
    });
    std::string bad;
    std::string badListing;
    int reads = 0;
    // The second condition gives at least one look even if the writer is done before this loop
    // starts.
    while (!done || reads == 0) {
        std::string seen;
        // The first problem is the one kept. The error is noted before the content is compared, so
        // a failed read is reported by its name and not as "<empty>".
        if (const StoreResult read = ReadWholeFile(path, seen); !read.ok() && bad.empty()) {
            bad = read.name();
        }
        if (seen != longer && seen != shorter && bad.empty()) bad = seen.empty() ? "<empty>" : seen;
        // A temporary that ended in .CMM would be offered as a mailbox for as long as it exists.
        for (const std::string& name : ListNames(root.dataDir(), ".CMM", true)) {
            if (name != "BOB.CMM") badListing = name;
        }
        ++reads;
    }
    // The loop notes problems in strings and does not leave the test early, so this line is
    // reached; destroying a thread that was not joined would end the process.
    writer.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(bad, "") << "after " << reads << " reads";
    EXPECT_EQ(badListing, "");
}

TEST(RewriteLock, SerialisesReadModifyWriteAcrossProcesses) {
    TempChatRoot root;
    const std::string path = root.data("COUNT.INI");
    WriteBytes(path, "0");
    constexpr int kWriters = 4;
    constexpr int kRounds = 50;
    // Without the lock two children could both read 7 and both write 8, and one step would be
    // lost. With it the count ends at 4 * 50 = 200. The children share no memory with the test, so
    // they report through their return value and the file.
    EXPECT_EQ(test::RaceInChildren(
                  kWriters,
                  [&](int) {
                      int failures = 0;
                      for (int i = 0; i < kRounds; ++i) {
                          // The comparison gives 0 or 1, so this counts the rounds that failed.
                          failures +=
                              WithRewriteLock(path, [&]() -> StoreResult {
                                  std::string text;
                                  if (const StoreResult read = ReadWholeFile(path, text);
                                      !read.ok()) {
                                      return read;
                                  }
                                  return AtomicRewrite(path, std::to_string(std::stoi(text) + 1));
                              }) != kOk;
                      }
                      return failures == 0;
                  }),
              0);
    EXPECT_EQ(ReadBytes(path), std::to_string(kWriters * kRounds));
}

TEST(RewriteLock, NeitherWaitsForReadersNorLooksLikeAHold) {
    TempChatRoot root;
    const std::string path = root.data("TALK.CNL/INFO.ID");
    ASSERT_EQ(MakeDirectory(root.data("TALK.CNL")), kOk);
    const StoreResult result = WithRewriteLock(path, [&] {
        // Just the channel directory was made above, so finding the file here means that taking
        // the lock creates it.
        EXPECT_TRUE(FileExists(path));
        // Whoever asks whether the file is held must not mistake a rewrite in progress for an
        // owner.
        EXPECT_FALSE(FileHeld(path));
        FileHandle reader;
        EXPECT_EQ(OpenFile(path, OpenMode::SharedReadWrite, reader), kOk);
        return 7;
    });
    // The callback's result comes back unchanged, even when it is not kOk.
    EXPECT_EQ(result, 7);

    // Now the other way round: the file is already open when the lock is taken, and the rewrite
    // must go through without waiting for that handle to close.
    FileHandle reader;
    ASSERT_EQ(OpenFile(path, OpenMode::SharedReadWrite, reader), kOk);
    EXPECT_EQ(WithRewriteLock(path, [&] { return AtomicRewrite(path, "x"); }), kOk);
    EXPECT_EQ(ReadBytes(path), "x");
}

}  // namespace
}  // namespace quorvel
