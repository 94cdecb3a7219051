/*
 * Checks a channel's history log from file name to read-back. The first tests cover the pure
 * helpers that turn a channel name into a file name and a shown line into a stamped one. The log
 * tests then append inside a temporary root of their own and compare the exact bytes on disk, or
 * what EarlierHistory and LastLines give back. Those two leave out what a log appended itself, so
 * tests of them write the old content first and construct the reading log afterwards. The last
 * tests cover the folder chosen for a chat root and nickname.
 */
#include "channel/history_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "store/sys_calls.h"
#include "tests/support/sys_call_filter.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::ReadBytes;
using test::TempChatRoot;
using test::WriteBytes;

// Takes the date as people write it and shifts it to what std::tm holds: years count from 1900 and
// months from 0, so 2024 and 5 become 124 and 4. The weekday, day of the year and daylight saving
// fields stay zero.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    return when;
}

struct NameCase {
    std::string channel;
    std::string file;
};

class HistoryFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(HistoryFileNameTest, MakesTheChannelNameSafe) {
    EXPECT_EQ(HistoryFileName(GetParam().channel), GetParam().file);
}

// Letters are lowered, digits, '-' and '_' stay, and other bytes become '%' with two upper-case
// hex digits, so '/' gives %2F and the byte 0xE9 gives %E9. No path separator or dot from the name
// survives. The empty name becomes a lone '%', which cannot clash with an escaped name because a
// real escape has two digits after it.
INSTANTIATE_TEST_SUITE_P(
    Names, HistoryFileNameTest,
    ::testing::Values(NameCase{"Lobby", "lobby.log"}, NameCase{"LOBBY", "lobby.log"},
                      NameCase{"my-chat_2", "my-chat_2.log"},
                      NameCase{"../../etc/passwd", "%2E%2E%2F%2E%2E%2Fetc%2Fpasswd.log"},
                      NameCase{"a b", "a%20b.log"}, NameCase{"caf\xE9", "caf%E9.log"},
                      NameCase{".", "%2E.log"}, NameCase{"", "%.log"},
                      // A name full of escapes stays distinct from the same text typed.
                      NameCase{"%20", "%2520.log"}));

// Uncut, 200 slashes would make 600 characters of escapes. The limit of 130 leaves 126 before
// ".log", which is room for 42 whole escapes.
TEST(HistoryFileNameTest, ALongNameIsCutWithoutSplittingAnEscape) {
    const std::string name = HistoryFileName(std::string(200, '/'));
    EXPECT_LE(name.size(), 130U);
    // ".log" has four characters, remainder 1 by three. An equal remainder for the whole name
    // means the part before it is a multiple of three, so no escape was cut in the middle.
    EXPECT_EQ(name.size() % 3, std::string(".log").size() % 3);
    EXPECT_EQ(name.substr(name.size() - 7), "%2F.log");
}

struct LineCase {
    std::string shown;
    std::string logged;
};

class FormatHistoryLineTest : public ::testing::TestWithParam<LineCase> {};

// The carriage return and the newline each become one space, hence the two spaces in "a  b". A
// newline left inside the text would make one shown line read back as two, the second without a
// stamp.
TEST_P(FormatHistoryLineTest, StampsTheLineAndKeepsItOneLine) {
    EXPECT_EQ(FormatHistoryLine(At(2024, 5, 1, 9, 5, 7), GetParam().shown), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(Lines, FormatHistoryLineTest,
                         ::testing::Values(LineCase{"<alice> hi",
                                                    "2024-05-01 09:05:07 <alice> hi\n"},
                                           LineCase{"", "2024-05-01 09:05:07 \n"},
                                           LineCase{"a\r\nb", "2024-05-01 09:05:07 a  b\n"}));

TEST(HistoryLogTest, AppendsLinesAndMakesTheMissingDirectories) {
    TempChatRoot place;
    const std::string directory = place.root() + "home/share/Quorvel/history";
    HistoryLog log(directory, "Lobby");
    log.Append(At(2024, 5, 1, 9, 0, 0), "<alice> hi");
    log.Append(At(2024, 5, 1, 9, 0, 1), "> hello");
    EXPECT_EQ(log.path(), directory + "/lobby.log");
    EXPECT_EQ(ReadBytes(log.path()),
              "2024-05-01 09:00:00 <alice> hi\n2024-05-01 09:00:01 > hello\n");
}

// A line that comes while the log is off is dropped, not kept for later: switching it on again
// brings only "open".
TEST(HistoryLogTest, WritesNothingWhileOff) {
    TempChatRoot place;
    HistoryLog log(place.root() + "history", "Lobby");
    log.SetEnabled(false);
    log.Append(At(2024, 5, 1, 9, 0, 0), "secret");
    log.SetEnabled(true);
    log.Append(At(2024, 5, 1, 9, 0, 1), "open");
    EXPECT_EQ(ReadBytes(log.path()), "2024-05-01 09:00:01 open\n");
}

// The second log is opened as "lobby" and still finds what "Lobby" wrote, since both give the same
// file name. By the time of the check "today" is in the file too, so the result depends on where
// the file ended before this log's own lines.
TEST(HistoryLogTest, EarlierHistoryIsWhatStoodBeforeTheWindowOpened) {
    TempChatRoot place;
    const std::string directory = place.root() + "history";
    {
        HistoryLog earlier(directory, "Lobby");
        earlier.Append(At(2024, 5, 1, 9, 0, 0), "yesterday");
    }
    HistoryLog log(directory, "lobby");
    log.Append(At(2024, 5, 2, 9, 0, 0), "today");
    EXPECT_EQ(log.EarlierHistory(), "2024-05-01 09:00:00 yesterday\n");
    EXPECT_EQ(HistoryLog(directory, "Other").EarlierHistory(), "");
}

TEST(HistoryLogTest, ALineTornByAKilledCopyIsCutBeforeTheNext) {
    TempChatRoot place;
    HistoryLog log(place.root() + "history", "Lobby");
    log.Append(At(2024, 5, 1, 9, 0, 0), "whole");
    const std::string whole = ReadBytes(log.path());
    // Puts the front of a line without its newline at the end of the file. Were the next line
    // simply added, the two would run together as one; the expected bytes show the torn part gone
    // and the whole line before it untouched.
    WriteBytes(log.path(), whole + "2024-05-01 09:00:01 to");
    log.Append(At(2024, 5, 1, 9, 0, 2), "next");
    EXPECT_EQ(ReadBytes(log.path()), whole + "2024-05-01 09:00:02 next\n");
}

// Every shown line is logged: after the first, a line costs its append
// under the lock and one look that the name still stands for the file held
// open, not an open and a close of its own.
constexpr std::uint64_t kCallsPerLoggedLine = 8;

TEST(HistoryLogTest, ALineToAnOpenLogCostsItsAppendAndOneLook) {
    TempChatRoot place;
    HistoryLog log(place.root() + "history", "Lobby");
    // The first append has to open the file, so it is made before counting starts; only the second
    // shows what a line costs afterwards.
    log.Append(At(2024, 5, 1, 9, 0, 0), "first");
    SysCallFilter counter;
    {
        ScopedSysCalls counting(counter);
        log.Append(At(2024, 5, 1, 9, 0, 1), "second");
    }
    EXPECT_LE(counter.total(), kCallsPerLoggedLine);
    EXPECT_EQ(counter.count(SysCall::OpenAt), 0U);
    EXPECT_EQ(ReadBytes(log.path()), "2024-05-01 09:00:00 first\n2024-05-01 09:00:01 second\n");
}

// Two copies of one person in one channel each hold the log open: their
// lines stay whole and in order, and a log cleared away meanwhile (deleted,
// or moved aside) is made afresh instead of taking lines nobody sees.
TEST(HistoryLogTest, HeldLogsOfTwoCopiesStayWholeAndFollowTheName) {
    TempChatRoot place;
    const std::string directory = place.root() + "history";
    HistoryLog first(directory, "Lobby");
    HistoryLog second(directory, "Lobby");
    first.Append(At(2024, 5, 1, 9, 0, 0), "one");
    second.Append(At(2024, 5, 1, 9, 0, 1), "two");
    first.Append(At(2024, 5, 1, 9, 0, 2), "three");
    EXPECT_EQ(ReadBytes(first.path()),
              "2024-05-01 09:00:00 one\n2024-05-01 09:00:01 two\n2024-05-01 09:00:02 three\n");

    // Both logs now hold the file that was moved to ".old". The second must see that the name is
    // gone and make a new file for "four". That file is then removed while the first log still
    // holds the moved one, so it too must start afresh, and "five" stands alone.
    std::filesystem::rename(first.path(), first.path() + ".old");
    second.Append(At(2024, 5, 1, 9, 0, 3), "four");
    std::filesystem::remove(first.path());
    first.Append(At(2024, 5, 1, 9, 0, 4), "five");
    EXPECT_EQ(ReadBytes(first.path()), "2024-05-01 09:00:04 five\n");
}

TEST(HistoryLogTest, AFailedWriteIsQuiet) {
    TempChatRoot place;
    // A plain file where the directory should be: nothing can be written.
    WriteBytes(place.root() + "blocked", "x");
    HistoryLog log(place.root() + "blocked", "Lobby");
    // Append gives no result to check: the test is that it returns normally, and that reading
    // afterwards finds an empty history instead of failing.
    log.Append(At(2024, 5, 1, 9, 0, 0), "lost");
    EXPECT_EQ(log.EarlierHistory(), "");
}

struct PrivateLineCase {
    const char* line;
    bool isPrivate;
};

class PrivateLineTest : public ::testing::TestWithParam<PrivateLineCase> {};

TEST_P(PrivateLineTest, TellsPrivateLinesByTheirForm) {
    EXPECT_EQ(IsPrivateLine(GetParam().line), GetParam().isPrivate);
}

// A private line is a name between stars at the very start, or right after "> ", followed by text.
// Stars later in the line do not count, nor does an empty name as in "** hi", nor a name with
// nothing after it.
INSTANTIATE_TEST_SUITE_P(
    Lines, PrivateLineTest,
    ::testing::Values(PrivateLineCase{"*Bob* psst", true}, PrivateLineCase{"> *Bob* psst", true},
                      PrivateLineCase{"<Bob> *nudge* hi", false}, PrivateLineCase{"> hello", false},
                      PrivateLineCase{"Bob waves", false}, PrivateLineCase{"** hi", false},
                      PrivateLineCase{"*Bob*", false}));

// The choice is made as a line is appended: "*Bob* psst" came before private lines were kept and
// stays out of the file for good. Both forms are covered, the one received and the one sent with
// "> ".
TEST(HistoryLogTest, PrivateLinesOnlyWhenKept) {
    TempChatRoot place;
    HistoryLog log(place.root() + "history", "Lobby");
    log.Append(At(2024, 5, 1, 9, 0, 0), "*Bob* psst");
    log.Append(At(2024, 5, 1, 9, 0, 1), "<Bob> hi");
    log.SetPrivateKept(true);
    log.Append(At(2024, 5, 1, 9, 0, 2), "> *Bob* told");
    EXPECT_EQ(ReadBytes(log.path()),
              "2024-05-01 09:00:01 <Bob> hi\n2024-05-01 09:00:02 > *Bob* told\n");
}

// The piece is the end of a log as read so far, and fromStart says that it reaches back to the
// first byte of the file. The flag complete tells the reader that it need not read further back.
struct TailCase {
    const char* name;
    std::string piece;
    bool fromStart;
    std::size_t count;
    bool privateKept;
    std::vector<std::string> lines;
    bool complete;
};

class LastWholeLinesTest : public ::testing::TestWithParam<TailCase> {};

TEST_P(LastWholeLinesTest, ChoosesTheLastWholeLines) {
    const TailCase& c = GetParam();
    const HistoryTail tail = LastWholeLines(c.piece, c.fromStart, c.count, c.privateKept);
    EXPECT_EQ(tail.lines, c.lines);
    EXPECT_EQ(tail.complete, c.complete);
}

// Unless the piece starts the file, all up to its first newline is left out. So "x\na\nb\n" still
// yields the two lines asked for and is complete, while "a\nb\n" yields only "b" and is not. From
// the start of the file, fewer lines than asked are complete as well. Private lines are dropped
// before counting, and are known by their form behind the time stamp.
INSTANTIATE_TEST_SUITE_P(
    Pieces, LastWholeLinesTest,
    ::testing::Values(
        TailCase{"FewerThanAskedFromTheStart", "a\nb\n", true, 3, false, {"a", "b"}, true},
        TailCase{"TheLastOfMany", "a\nb\nc\nd\n", true, 2, false, {"c", "d"}, true},
        TailCase{"ExactlyAsMany", "x\na\nb\n", false, 2, false, {"a", "b"}, true},
        // Its first line may be cut: more has to be read.
        TailCase{"TheFirstLineOfAPieceIsNotWhole", "a\nb\n", false, 2, false, {"b"}, false},
        // Where the reading began cut a line: it is not shown half.
        TailCase{"ACutFirstLineIsLeftOut", "lf\nb\nc\n", false, 5, false, {"b", "c"}, false},
        TailCase{"ACutLineAloneIsNothingYet", "partial", false, 1, false, {}, false},
        // A copy killed in its write left the front of a line.
        TailCase{
            "ATornLastLineIsLeftOut", "a\nb\n2024-05-01 09:0", true, 5, false, {"a", "b"}, true},
        TailCase{"AnEmptyLog", "", true, 20, false, {}, true},
        TailCase{"NoneAskedFor", "a\n", false, 0, false, {}, true},
        TailCase{"AnEmptyLineIsALine", "a\n\nb\n", true, 5, false, {"a", "", "b"}, true},
        TailCase{"APieceStartingAtALineEnd", "\nb\n", false, 5, false, {"b"}, false},
        TailCase{"PrivateLinesLeftOutAndOthersTakeTheirPlace",
                 "2024-05-01 09:00:00 <Bob> one\n2024-05-01 09:00:01 *Bob* psst\n"
                 "2024-05-01 09:00:02 > *Bob* told\n2024-05-01 09:00:03 <Bob> two\n",
                 true,
                 2,
                 false,
                 {"2024-05-01 09:00:00 <Bob> one", "2024-05-01 09:00:03 <Bob> two"},
                 true},
        TailCase{"PrivateLinesWhenKept",
                 "2024-05-01 09:00:00 <Bob> one\n2024-05-01 09:00:01 *Bob* psst\n",
                 true,
                 2,
                 true,
                 {"2024-05-01 09:00:00 <Bob> one", "2024-05-01 09:00:01 *Bob* psst"},
                 true}),
    [](const ::testing::TestParamInfo<TailCase>& info) { return std::string(info.param.name); });

// A log of lines "2024-05-01 09:00:00 line <n>" from first to last.
void WriteNumberedLog(const std::string& path, int first, int last, const std::string& filler) {
    std::string log;
    for (int n = first; n <= last; ++n) {
        log += "2024-05-01 09:00:00 line " + std::to_string(n) + filler + "\n";
    }
    WriteBytes(path, log);
}

// Builds the same text as WriteNumberedLog but without the newlines, as LastLines returns it. The
// two must be changed together.
std::vector<std::string> NumberedLines(int first, int last, const std::string& filler) {
    std::vector<std::string> lines;
    for (int n = first; n <= last; ++n) {
        lines.push_back("2024-05-01 09:00:00 line " + std::to_string(n) + filler);
    }
    return lines;
}

struct LongLogCase {
    const char* name;
    int lines;
    std::size_t fillerLength;
};

class LastLinesOfALogTest : public ::testing::TestWithParam<LongLogCase> {};

// However long the log has grown and wherever its reads fall, the window
// opens with exactly its last lines.
TEST_P(LastLinesOfALogTest, AreTheLastLinesOfTheFile) {
    TempChatRoot place;
    const std::string directory = place.root() + "history";
    const std::string filler(GetParam().fillerLength, 'x');
    // This append makes the directory and the file; the numbered log then replaces its line. Were
    // "made" to remain, the case of three lines would show it, because twenty are asked for.
    HistoryLog(directory, "Lobby").Append(At(2024, 5, 1, 9, 0, 0), "made");
    WriteNumberedLog(directory + "/lobby.log", 1, GetParam().lines, filler);
    const HistoryLog log(directory, "Lobby");
    // Twenty lines ending at the last one start 19 before it: 200000 lines start at 199981. With
    // three lines the difference is negative, so the start is held at 1.
    const int first = std::max(1, GetParam().lines - 19);
    EXPECT_EQ(log.LastLines(20), NumberedLines(first, GetParam().lines, filler));
}

INSTANTIATE_TEST_SUITE_P(Logs, LastLinesOfALogTest,
                         ::testing::Values(LongLogCase{"AFewLines", 3, 0},
                                           LongLogCase{"Huge", 200000, 0},
                                           // Twenty lines of a thousand bytes: more than one read.
                                           LongLogCase{"LongLinesAcrossReads", 500, 1000}),
                         [](const ::testing::TestParamInfo<LongLogCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(HistoryLogTest, LastLinesAreWhatStoodBeforeTheWindowOpened) {
    TempChatRoot place;
    const std::string directory = place.root() + "history";
    {
        HistoryLog earlier(directory, "Lobby");
        earlier.Append(At(2024, 5, 1, 9, 0, 0), "yesterday");
    }
    HistoryLog log(directory, "Lobby");
    log.Append(At(2024, 5, 2, 9, 0, 0), "today");
    EXPECT_EQ(log.LastLines(20), std::vector<std::string>{"2024-05-01 09:00:00 yesterday"});
    EXPECT_EQ(HistoryLog(directory, "Other").LastLines(20), std::vector<std::string>{});
}

TEST(HistoryLogTest, ALineBeyondTheReadingsReachIsNotFound) {
    TempChatRoot place;
    const std::string directory = place.root() + "history";
    HistoryLog(directory, "Lobby").Append(At(2024, 5, 1, 9, 0, 0), "short");
    // This line is longer than the reading goes back. Three lines are asked for but only "last" is
    // returned: the long line is not shown in part, and "short" before it is not reached.
    HistoryLog(directory, "Lobby").Append(At(2024, 5, 1, 9, 0, 1), std::string(100000, 'y'));
    HistoryLog(directory, "Lobby").Append(At(2024, 5, 1, 9, 0, 2), "last");
    EXPECT_EQ(HistoryLog(directory, "Lobby").LastLines(3),
              std::vector<std::string>{"2024-05-01 09:00:02 last"});
}

TEST(HistoryDirectoryTest, EachChatRootAndNicknameHasItsOwnFolder) {
    TempChatRoot first;
    TempChatRoot second;
    const std::string base = "/home/ann/.local/share/Quorvel/history";
    const std::string annFirst = HistoryDirectoryFor(base, first.dataDir(), "Ann");
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // folder lies below base.
    EXPECT_EQ(annFirst.rfind(base + "/", 0), 0U) << annFirst;
    EXPECT_NE(annFirst, HistoryDirectoryFor(base, second.dataDir(), "Ann"));
    EXPECT_NE(annFirst, HistoryDirectoryFor(base, first.dataDir(), "Bob"));
    // The root is named by where it is, however the path to it is spelt.
    std::string dataDir = first.dataDir();
    dataDir.pop_back();
    EXPECT_EQ(annFirst, HistoryDirectoryFor(base + "/", dataDir, "Ann"));
    // Goes up out of the data directory and back into it, so the same place is reached by a
    // different spelling.
    EXPECT_EQ(annFirst, HistoryDirectoryFor(base, first.dataDir() + "../DATA/", "Ann"));
    // The folders say whose they are: the root's folder name and the nickname.
    std::string root = first.root();
    // The root's path ends in a slash. With it left on, the search for the last slash would find
    // that one and the folder name would come out empty.
    root.pop_back();
    std::string rootName = root.substr(root.rfind('/') + 1);
    for (char& c : rootName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(annFirst.find("/" + rootName + "-"), std::string::npos) << annFirst;
    EXPECT_EQ(annFirst.substr(annFirst.size() - 4), "/ann");
}

TEST(HistoryDirectoryTest, ANicknameCannotLeaveItsFolder) {
    TempChatRoot root;
    const std::string directory = HistoryDirectoryFor("/base", root.dataDir(), "../../x");
    // Looks only for "..": without it, a slash left in the nickname could lead deeper below the
    // folder but not out of it.
    EXPECT_EQ(directory.find(".."), std::string::npos) << directory;
}

}  // namespace
}  // namespace quorvel
