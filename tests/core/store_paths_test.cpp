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

#include "core/store.h"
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
        std::filesystem::path path = base + entry;
        // Entries must not be empty, since back() needs a last character. Missing parents are made
        // on the way, so "data/Talk.cnl/bob.cmm" creates two directories and a file.
        if (entry.back() == '/') {
            std::filesystem::create_directories(path);
        } else {
            std::filesystem::create_directories(path.parent_path());
            WriteBytes(path.string(), "x");
        }
    }
}

// Directory listings come in no fixed order, so both sides of a comparison are sorted. The list is
// taken by value and the caller's own stays as it was.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

struct PathCase {
    const char* name;
    std::vector<std::string> onDisk;
    // Written as the chat writes paths, mostly with backslashes and in capitals; expected is the
    // same path as it is spelled on disk.
    std::string query;
    std::string expected;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class NativePaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(NativePaths, FindsEachComponentWhateverItsCase) {
    const PathCase& c = GetParam();
    TempChatRoot root;
    // A directory of its own keeps the entries apart from the DATA that the temporary root brings
    // along, which would otherwise match first.
    const std::string base = root.root() + "chat/";
    std::filesystem::create_directory(base);
    Lay(base, c.onDisk);
    EXPECT_EQ(NativePath(base + c.query), base + c.expected);
}

// Each component is matched in turn, and one that is not found keeps its spelling, so
// DATA\TALK.CNL\BOB.CMM gives Data/TALK.CNL/BOB.CMM when the mailbox does not exist yet.
// ExactNameWins lays out data and DATA side by side and so needs a file system that honours case.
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
    // Adds directories to the files found; it does not limit the list to directories.
    bool includeDirectories;
    std::vector<std::string> expected;
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class Listings : public ::testing::TestWithParam<ListCase> {};

TEST_P(Listings, ListsBySuffixIgnoringCase) {
    const ListCase& c = GetParam();
    TempChatRoot root;
    // F.CMM is a directory with a mailbox's suffix, so a listing that goes by the name alone would
    // wrongly include it among the mailboxes.
    Lay(root.dataDir(), {"A.CMM", "b.cmm", "C.CNL/", "d.cnl/", "E.INI", "F.CMM/"});
    EXPECT_EQ(Sorted(ListNames(root.dataDir(), c.suffix, c.includeDirectories)),
              Sorted(c.expected));
}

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

// A missing directory gives an empty list and no error, so callers cannot tell it from an empty
// one by the result.
TEST(ListNames, MissingDirectoryListsNothingAndChatFormIsMapped) {
    TempChatRoot root;
    EXPECT_TRUE(ListNames(root.data("NOPE.CNL"), ".CMM", false).empty());
    Lay(root.dataDir(), {"talk.cnl/bob.cmm"});
    EXPECT_EQ(ListNames(root.root() + "DATA\\TALK.CNL\\", ".CMM", false),
              std::vector<std::string>{"bob.cmm"});
}

TEST(Directories, MakeFindAndRemove) {
    TempChatRoot root;
    const std::string dir = root.root() + "DATA\\TALK.CNL";
    EXPECT_FALSE(DirectoryExists(dir));
    EXPECT_EQ(MakeDirectory(dir), kOk);
    // The file system itself would allow a second directory in small letters. EEXIST shows that
    // the name is matched to the existing one before anything is made.
    EXPECT_EQ(MakeDirectory(root.root() + "DATA\\talk.cnl"), EEXIST);
    EXPECT_TRUE(DirectoryExists(root.root() + "data\\Talk.Cnl\\"));
    EXPECT_FALSE(FileExists(dir));

    WriteBytes(root.data("TALK.CNL/BOB.CMM"), "x");
    EXPECT_TRUE(FileExists(dir + "\\bob.cmm"));
    // The two existence checks exclude each other: a directory is no file and a file is no
    // directory.
    EXPECT_FALSE(DirectoryExists(dir + "\\BOB.CMM"));
    // Removal does not reach into the directory, so the mailbox has to be deleted first.
    EXPECT_EQ(RemoveDirectory(dir), ENOTEMPTY);
    ASSERT_EQ(DeleteFile(dir + "\\BOB.CMM"), kOk);
    EXPECT_EQ(RemoveDirectory(dir), kOk);
    EXPECT_EQ(RemoveDirectory(dir), ENOENT);
}

TEST(ReadWholeFile, GivesEveryByteOrFalse) {
    TempChatRoot root;
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end: a, 0, b, 1A, 1B and FF make six.
    const std::string bytes("a\0b\x1a\x1b\xff", 6);
    WriteBytes(root.data("X.ID"), bytes);
    std::string read;
    EXPECT_TRUE(ReadWholeFile(root.root() + "DATA\\x.id", read));
    EXPECT_EQ(read, bytes);
    EXPECT_FALSE(ReadWholeFile(root.data("MISSING.ID"), read));
    // A directory can exist under the name and still not be readable as a file, so it has to give
    // false as well.
    EXPECT_FALSE(ReadWholeFile(root.dataDir(), read));
}

TEST(AtomicRewrite, ReplacesContentKeepsModeAndNameLeavesNoTemporary) {
    TempChatRoot root;
    const std::string dir = root.data("TALK.CNL/");
    Lay(root.dataDir(), {"TALK.CNL/"});
    WriteBytes(dir + "info.id", "a much longer old content");
    // Sets a particular mode, so that the check below shows it was carried over to the new
    // content.
    ASSERT_EQ(chmod((dir + "info.id").c_str(), 0640), 0);

    // The path says INFO.ID while the disk has info.id. The rewrite must replace that file under
    // its old spelling and not add a second one.
    ASSERT_EQ(AtomicRewrite(dir + "INFO.ID", "new"), kOk);
    EXPECT_EQ(ReadBytes(dir + "info.id"), "new");
    struct stat status {};
    ASSERT_EQ(stat((dir + "info.id").c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(ListNames(dir, "", true), std::vector<std::string>{"info.id"});

    ASSERT_EQ(AtomicRewrite(dir + "LONGNAME.ID", std::string("\0", 1)), kOk);
    EXPECT_EQ(ReadBytes(dir + "LONGNAME.ID"), std::string("\0", 1));
    // A missing parent directory is reported and not created.
    EXPECT_EQ(AtomicRewrite(root.data("NOPE.CNL/INFO.ID"), "x"), ENOENT);
}

TEST(AtomicRewrite, ReadersSeeOldOrNewNeverEmptyNorMixed) {
    TempChatRoot root;
    const std::string path = root.data("BOB.CMM");
    // The two contents differ in letter and length, so a partly replaced file matches neither of
    // them.
    const std::string longer(300, 'a');
    const std::string shorter = "bb";
    WriteBytes(path, longer);

    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            // Even rounds write the short text and odd rounds the long one, starting from the long
            // text already in place.
            if (AtomicRewrite(path, i % 2 ? longer : shorter) != kOk) ++failures;
        }
        done = true;
    });
    std::string bad;
    std::string badListing;
    int reads = 0;
    // Reads at least once even if the writer is finished before the loop begins.
    while (!done || reads == 0) {
        std::string seen;
        ReadWholeFile(path, seen);
        // Keeps the first wrong content. An empty one is given a visible name, as the check at the
        // end takes an empty string for success.
        if (seen != longer && seen != shorter && bad.empty()) bad = seen.empty() ? "<empty>" : seen;
        // A temporary file of the rewrite must not look like a mailbox to a copy listing the
        // directory at that moment.
        for (const std::string& name : ListNames(root.dataDir(), ".CMM", true)) {
            if (name != "BOB.CMM") badListing = name;
        }
        ++reads;
    }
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
    // The pipe is a starting gate: a child's read returns when the last write end is closed. That
    // is why each child closes its own copy first, or it would wait for itself.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = fork();
        if (pid == 0) {
            ::close(go[1]);
            char c;
            while (read(go[0], &c, 1) > 0) {
            }
            int failures = 0;
            for (int i = 0; i < kRounds; ++i) {
                // The whole read, add and write runs under the lock. With the read outside it, two
                // writers could both see 7 and both write 8, losing a count.
                failures += WithRewriteLock(path, [&] {
                                std::string text;
                                if (!ReadWholeFile(path, text)) return EIO;
                                return AtomicRewrite(path, std::to_string(std::stoi(text) + 1));
                            }) != kOk;
            }
            // Leaves without running destructors, so a child does not clean up the temporary root
            // that the others still use.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);  // every writer starts now
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Four writers with fifty rounds each must reach 200; a lost update would leave less.
    EXPECT_EQ(ReadBytes(path), std::to_string(kWriters * kRounds));
}

TEST(RewriteLock, NeitherWaitsForReadersNorLooksLikeAHold) {
    TempChatRoot root;
    const std::string path = root.data("TALK.CNL/INFO.ID");
    ASSERT_EQ(MakeDirectory(root.data("TALK.CNL")), kOk);
    int result = WithRewriteLock(path, [&] {
        // Nothing has written the file before, so taking the lock is what creates it. It must
        // still not appear held, or a copy would take the lock for someone using the file.
        EXPECT_TRUE(FileExists(path));
        EXPECT_FALSE(FileHeld(path));
        FileHandle reader;
        EXPECT_EQ(OpenFile(path, OpenMode::SharedReadWrite, reader), kOk);
        // An arbitrary value that shows the result of the body being passed through unchanged.
        return 7;
    });
    EXPECT_EQ(result, 7);

    FileHandle reader;
    // This reader stays open during the rewrite, which has to succeed without waiting for it.
    ASSERT_EQ(OpenFile(path, OpenMode::SharedReadWrite, reader), kOk);
    EXPECT_EQ(WithRewriteLock(path, [&] { return AtomicRewrite(path, "x"); }), kOk);
    EXPECT_EQ(ReadBytes(path), "x");
}

}  // namespace
}  // namespace quorvel
