/*
 * Tests the profile file code from the inside out: first the lookup and the edit on strings in
 * memory, then ReadIni, ReadIniInt and WriteIni on files in a fresh directory, and last several
 * processes writing one file at once. The string tests are tables of cases that fix the format's
 * rules, and the file tests add what reading and writing put on top, such as defaults, length
 * limits and error results. The concurrent tests have their writers finish before they read the
 * file back, then look for lost keys and doubled sections.
 */
#include "core/settings/ini.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/stress_size.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::ReadBytes;
using test::TempChatRoot;
using test::WriteBytes;

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// ---- The pure lookup -------------------------------------------------------

struct FindCase {
    const char* label;
    std::string content;
    std::string section;
    std::string key;
    // Tells a missing key from an empty value, since the value is empty in both cases.
    bool found;
    std::string value;
};

// googletest finds this by argument-dependent lookup and prints the label in place of the
// contents, which hold control characters and NULs.
void PrintTo(const FindCase& c, std::ostream* out) { *out << c.label; }

class FindIniValueTest : public testing::TestWithParam<FindCase> {};

// A lookup that finds nothing must also leave its value empty, as the rows with found set to false
// expect.
TEST_P(FindIniValueTest, FindsTheStoredValue) {
    const FindCase& c = GetParam();
    const IniLookup lookup = FindIniValue(c.content, c.section, c.key);
    EXPECT_EQ(lookup.found, c.found);
    EXPECT_EQ(lookup.value, c.value);
}

// Names are matched without regard to case and the first match is final. For "[U] A=1 [X] [u] B=2"
// a search for B in U stops at the end of the first [U] and reports nothing, although [u] has the
// key. Blanks are trimmed before a matching pair of quotes is taken off, so blanks inside the
// quotes stay. The NUL row gives its length of 10, because a string built from the bare literal
// would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Lookups, FindIniValueTest,
    testing::Values(
        FindCase{"names ignore case", "[Users]\r\nAnna=1;2;\r\n", "uSERS", "ANNA", true, "1;2;"},
        FindCase{"blanks trimmed", "[ Users ]\r\n  Anna  =  1;2;  \r\n", "Users", "Anna", true,
                 "1;2;"},
        FindCase{"tabs trimmed", "[S]\n\tk\t=\tv w\t\n", "S", "k", true, "v w"},
        FindCase{"requested names trimmed", "[S]\nk=v\n", " S ", " k ", true, "v"},
        FindCase{"comment", "[Users]\r\n;Anna=1;\r\n", "Users", ";Anna", false, ""},
        FindCase{"comment hides key", "[Users]\r\n  ;Anna=1;\r\n", "Users", "Anna", false, ""},
        FindCase{"double quotes", "[S]\nk=\"a b\"\n", "S", "k", true, "a b"},
        FindCase{"single quotes", "[S]\nk='a b'\n", "S", "k", true, "a b"},
        FindCase{"quotes keep inner blanks", "[S]\nk=\" a \"\n", "S", "k", true, " a "},
        FindCase{"unmatched quotes", "[S]\nk=\"a'\n", "S", "k", true, "\"a'"},
        FindCase{"lone quote", "[S]\nk=\"\n", "S", "k", true, "\""},
        FindCase{"empty quotes", "[S]\nk=\"\"\n", "S", "k", true, ""},
        FindCase{"empty value", "[S]\nk=\n", "S", "k", true, ""},
        FindCase{"first equals splits", "[S]\nk=b=c\n", "S", "k", true, "b=c"},
        FindCase{"other section's key", "[Other]\nAnna=1\n[Users]\nBob=2\n", "Users", "Anna", false,
                 ""},
        FindCase{"first of duplicate sections", "[U]\nA=1\n[X]\n[u]\nB=2\n", "U", "B", false, ""},
        FindCase{"first duplicate key", "[S]\nk=1\nK=2\n", "S", "k", true, "1"},
        FindCase{"key before any section", "k=1\n[S]\n", "S", "k", false, ""},
        FindCase{"line without equals", "[S]\nk\n", "S", "k", false, ""},
        FindCase{"unclosed section header", "[S\nk=1\n", "S", "k", false, ""},
        FindCase{"missing section", "[S]\nk=1\n", "T", "k", false, ""},
        FindCase{"no final line break", "[S]\r\nk=v", "S", "k", true, "v"},
        FindCase{"Windows-1252 letters fold", "[Users]\n\xC9mile=5;\n", "users", "\xE9MILE", true,
                 "5;"},
        FindCase{"NUL inside value kept", std::string("[S]\nk=a\0b\n", 10), "S", "k", true,
                 std::string("a\0b", 3)},
        FindCase{"empty content", "", "S", "k", false, ""}));

// ---- The pure edit ---------------------------------------------------------

struct SetCase {
    const char* label;
    std::string content;
    std::string section;
    std::string key;
    std::string value;
    // The whole content after the edit, not just the changed line.
    std::string expected;
};

void PrintTo(const SetCase& c, std::ostream* out) { *out << c.label; }

class SetIniValueTest : public testing::TestWithParam<SetCase> {};

// Comparing the entire string catches any byte changed outside the edited line, such as a lost
// comment or a converted line end.
TEST_P(SetIniValueTest, EditsOnlyWhatItMust) {
    const SetCase& c = GetParam();
    EXPECT_EQ(SetIniValue(c.content, c.section, c.key, c.value), c.expected);
}

// Has a comment in front of a section, one inside it and a blank line between sections. A new key
// c in S belongs after "a=1" and before the blank line, so that the gap to [T] stays.
const std::string kCommented = "; head\r\n[S]\r\n; note\r\na=1\r\n\r\n[T]\r\nb=2\r\n";

// New lines take the line end the content already uses, and CR LF when it has none. Replacing "K =
// old  " by v gives "K = v": the part up to the value stays as spelled and the old trailing blanks
// go. A value ends at its first line break or NUL and loses the blanks around it. A name that
// could not be read back as written makes the edit return its input unchanged.
INSTANTIATE_TEST_SUITE_P(
    Edits, SetIniValueTest,
    testing::Values(
        SetCase{"new file", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        SetCase{"names trimmed", "", " S ", " k ", "v", "[S]\r\nk=v\r\n"},
        SetCase{"replace", "[S]\r\nk=old\r\n", "S", "k", "v", "[S]\r\nk=v\r\n"},
        SetCase{"replace keeps key spelling", "[S]\r\nK = old  \r\n", "s", "k", "v",
                "[S]\r\nK = v\r\n"},
        SetCase{"replace empty", "[S]\r\nk=\r\n", "S", "k", "v", "[S]\r\nk=v\r\n"},
        SetCase{"write empty", "[S]\r\nk=old\r\n", "S", "k", "", "[S]\r\nk=\r\n"},
        SetCase{"section case", "[users]\r\nanna=1\r\n", "USERS", "ANNA", "2",
                "[users]\r\nanna=2\r\n"},
        SetCase{"line feeds kept", "[S]\nk=1\n", "S", "j", "v", "[S]\nk=1\nj=v\n"},
        SetCase{"line feeds for new section", "[S]\nk=1\n", "T", "j", "v", "[S]\nk=1\n[T]\nj=v\n"},
        SetCase{"comments and blank kept", kCommented, "S", "c", "v",
                "; head\r\n[S]\r\n; note\r\na=1\r\nc=v\r\n\r\n[T]\r\nb=2\r\n"},
        SetCase{"later section edited in place", kCommented, "T", "b", "9",
                "; head\r\n[S]\r\n; note\r\na=1\r\n\r\n[T]\r\nb=9\r\n"},
        SetCase{"commented key is not the key", "[S]\r\n;k=1\r\n", "S", "k", "2",
                "[S]\r\n;k=1\r\nk=2\r\n"},
        SetCase{"empty section", "[S]\r\n\r\n[T]\r\n", "S", "k", "v", "[S]\r\nk=v\r\n\r\n[T]\r\n"},
        SetCase{"last line unterminated, new key", "[S]\r\na=1", "S", "b", "v",
                "[S]\r\na=1\r\nb=v\r\n"},
        SetCase{"last line unterminated, new section", "[S]\r\na=1", "T", "b", "v",
                "[S]\r\na=1\r\n[T]\r\nb=v\r\n"},
        SetCase{"unterminated header", "[S]", "S", "k", "v", "[S]\r\nk=v\r\n"},
        // A bare CR ends no line: the new key would join the last one.
        SetCase{"last line ends in a bare CR, new key", "[S]\r\na=1\r", "S", "b", "v",
                "[S]\r\na=1\r\r\nb=v\r\n"},
        SetCase{"header ends in a bare CR", "[S]\r", "S", "k", "v", "[S]\r\r\nk=v\r\n"},
        SetCase{"first duplicate section", "[S]\r\na=1\r\n[S]\r\nb=2\r\n", "S", "b", "3",
                "[S]\r\na=1\r\nb=3\r\n[S]\r\nb=2\r\n"},
        SetCase{"quotes written as given", "", "S", "k", "\"q\"", "[S]\r\nk=\"q\"\r\n"},
        // A value cannot smuggle in lines of its own.
        SetCase{"line break cut", "", "Users", "bob", "1;\r\n[Users]\r\neve=SUP;",
                "[Users]\r\nbob=1;\r\n"},
        SetCase{"NUL cut", "", "S", "k", std::string("ab\0cd", 5), "[S]\r\nk=ab\r\n"},
        // Blanks round a value are never read back; written, every rewrite
        // of the same value would add them again in front of the old ones.
        SetCase{"blanks round a new value dropped", "", "S", "k", " \tv \f", "[S]\r\nk=v\r\n"},
        SetCase{"blanks round a replacing value dropped", "[S]\r\nk= old\r\n", "S", "k", "\f v ",
                "[S]\r\nk= v\r\n"},
        // Names the format cannot hold leave the content alone.
        SetCase{"key with equals", "[S]\r\n", "S", "a=b", "v", "[S]\r\n"},
        SetCase{"key like a section", "[S]\r\n", "S", "[x", "v", "[S]\r\n"},
        SetCase{"key like a comment", "[S]\r\n", "S", ";x", "v", "[S]\r\n"},
        SetCase{"key with line break", "[S]\r\n", "S", "a\nb", "v", "[S]\r\n"},
        SetCase{"empty key", "[S]\r\n", "S", "  ", "v", "[S]\r\n"},
        SetCase{"section with bracket", "[S]\r\n", "a]b", "k", "v", "[S]\r\n"}));

// Chains edits so that each works on the result of the one before, then reads back through the
// lookup, which ties the two halves to the same rules.
TEST(SetIniValueTest, WhatIsWrittenIsWhatIsFound) {
    std::string content = kCommented;
    // "A" comes after "a" and must replace its value, since names ignore case. The last value has
    // bytes above 127, which must pass through unchanged.
    const std::vector<std::pair<std::string, std::string>> writes = {
        {"a", "first"}, {"new", "x y"}, {"A", "again"}, {"z", "\xE9t\xE9"}};
    for (const auto& [key, value] : writes) content = SetIniValue(content, "s", key, value);
    EXPECT_EQ(FindIniValue(content, "S", "a").value, "again");
    EXPECT_EQ(FindIniValue(content, "S", "new").value, "x y");
    EXPECT_EQ(FindIniValue(content, "S", "z").value, "\xE9t\xE9");
    // The edits name section s only, so the key in T keeps its value.
    EXPECT_EQ(FindIniValue(content, "T", "b").value, "2");
    // A lookup returns the first match and could not show a stale duplicate further down, so the
    // text itself is searched for the old value.
    EXPECT_EQ(content.find("a=first"), std::string::npos);
}

// ---- Lookups through the file --------------------------------------------

struct ReadCase {
    const char* label;
    std::string content;
    std::string section;
    std::string key;
    // Returned when the key is missing and also when its value is too short to count, so a row can
    // tell a default from a stored value only if the two differ.
    std::string defaultValue;
    std::string expected;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.label; }

class ReadIniTest : public testing::TestWithParam<ReadCase> {};

// Goes through a real file, so these rows cover the rules ReadIni adds to the plain lookup.
TEST_P(ReadIniTest, AppliesTheLookupRules) {
    const ReadCase& c = GetParam();
    TempChatRoot chat;
    const std::string file = chat.data("TEST.INI");
    WriteBytes(file, c.content);
    EXPECT_EQ(ReadIni(c.section, c.key, c.defaultValue, file), c.expected);
}

const std::string k300(300, 'x');
// ReadIni hands back at most 254 characters, so the 300 of k300 must come back as exactly this
// string.
const std::string kFirst254(254, 'x');

// A value shorter than two characters counts as missing: "Q" gives the default and "QR" is
// returned. Length is measured after the quotes are off, so a quoted Q is missing too, and 300
// quoted characters are cut to 254 without the opening quote taking up a place.
INSTANTIATE_TEST_SUITE_P(
    Lookups, ReadIniTest,
    testing::Values(
        ReadCase{"stored value", "[Access]\r\nDirectory=/srv/chat/\r\n", "Access", "Directory",
                 "dflt", "/srv/chat/"},
        ReadCase{"any case", "[ACCESS]\r\ndirectory=ab\r\n", "access", "DIRECTORY", "dflt", "ab"},
        ReadCase{"one character is missing", "[S]\r\nk=Q\r\n", "S", "k", "dflt", "dflt"},
        ReadCase{"one quoted character is missing", "[S]\r\nk=\"Q\"\r\n", "S", "k", "dflt", "dflt"},
        ReadCase{"two characters", "[S]\r\nk=QR\r\n", "S", "k", "dflt", "QR"},
        ReadCase{"empty is missing", "[S]\r\nk=\r\n", "S", "k", "dflt", "dflt"},
        ReadCase{"blanks only is missing", "[S]\r\nk=    \r\n", "S", "k", "dflt", "dflt"},
        ReadCase{"300 characters cut", "[S]\r\nk=" + k300 + "\r\n", "S", "k", "", kFirst254},
        ReadCase{"quoted 300 characters cut", "[S]\r\nk=\"" + k300 + "\"\r\n", "S", "k", "",
                 kFirst254},
        ReadCase{"exactly 254", "[S]\r\nk=" + kFirst254 + "\r\n", "S", "k", "", kFirst254},
        ReadCase{"missing key", "[S]\r\nother=xx\r\n", "S", "k", "dflt", "dflt"},
        ReadCase{"missing section", "[T]\r\nk=xx\r\n", "S", "k", "dflt", "dflt"},
        ReadCase{"commented key", "[S]\r\n;k=xx\r\n", "S", "k", "dflt", "dflt"},
        ReadCase{"empty default", "[S]\r\n", "S", "k", "", ""},
        ReadCase{"PingSnd default", "", "Settings", "PingSnd", "False", "False"}));

TEST(ReadIniTest, MissingFileGivesTheDefaultAndCreatesNothing) {
    TempChatRoot chat;
    const std::string file = chat.data("JOHNSMIT.INI");
    EXPECT_EQ(ReadIni("Settings", "PingSnd", "False", file), "False");
    EXPECT_EQ(ReadIniInt("Settings", "PingSnd", 17, file), 17);
    // Here even the directory is missing, which reads the same as a missing file.
    EXPECT_EQ(ReadIni("Access", "Directory", "x", chat.root() + "NODIR/Quorvel.Ini"), "x");
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(chat.root() + "NODIR"));
}

// Reads as many digits as lead the value, so "12abc" gives 12 and "abc" gives 0. The default of 99
// is for a missing or empty value alone. A single digit is a number here, although ReadIni would
// treat such a value as missing. 4294967297 is 2^32 + 1 and wraps to 1 in 32 bits.
TEST(ReadIniIntTest, ReadsTheLeadingNumber) {
    struct Case {
        std::string stored;
        std::int32_t expected;
    };
    const std::vector<Case> cases{
        {"k=42", 42},
        {"k=-7", -7},
        {"k=+5", 5},
        {"k=7", 7},
        {"k=12abc", 12},
        {"k=abc", 0},
        {"k= 33 ", 33},
        {"k=\"17\"", 17},
        {"k=", 99},
        {"other=1", 99},
        {"k=2147483647", 2147483647},
        {"k=4294967297", 1},
    };
    TempChatRoot chat;
    const std::string file = chat.data("NUMBERS.INI");
    for (const Case& c : cases) {
        // Replaces the file for each case, so no earlier value can answer for a later one.
        WriteBytes(file, "[S]\r\n" + c.stored + "\r\n");
        // Asks for s and K where the file has S and k, so case is ignored for numbers as well.
        EXPECT_EQ(ReadIniInt("s", "K", 99, file), c.expected) << c.stored;
    }
}

// ---- Writes through the file ----------------------------------------------

TEST(WriteIniTest, CreatesFileAndSectionsOnFirstWriteWithCrLf) {
    TempChatRoot chat;
    const std::string file = chat.data("JOHNSMIT.INI");
    EXPECT_EQ(WriteIni("Settings", "PingSnd", true, file), 0);
    EXPECT_EQ(ReadBytes(file), "[Settings]\r\nPingSnd=True\r\n");
    // A section the file does not have goes to its end and leaves the first one as it was.
    EXPECT_EQ(WriteIni("Fonts", "ChanFont", "Arial;10", file), 0);
    EXPECT_EQ(ReadBytes(file), "[Settings]\r\nPingSnd=True\r\n[Fonts]\r\nChanFont=Arial;10\r\n");
    // Other case, same key: the value changes in place and the file keeps its own spelling of both
    // names.
    EXPECT_EQ(WriteIni("settings", "PINGSND", false, file), 0);
    EXPECT_EQ(ReadBytes(file), "[Settings]\r\nPingSnd=False\r\n[Fonts]\r\nChanFont=Arial;10\r\n");
}

// Covers each kind of value a caller may pass. The writes append in turn, so the final comparison
// also fixes the order of the keys.
TEST(WriteIniTest, WritesEachValueInItsTextForm) {
    TempChatRoot chat;
    const std::string file = chat.data("FORMS.INI");
    const std::string text = "plain text";
    // A string literal converts to bool more readily than to a string class, so without an
    // overload of its own it could end up in the file as True.
    ASSERT_EQ(WriteIni("S", "literal", "1;2;0;", file), kOk);
    ASSERT_EQ(WriteIni("S", "string", text, file), kOk);
    ASSERT_EQ(WriteIni("S", "view", std::string_view("viewed"), file), kOk);
    ASSERT_EQ(WriteIni("S", "long", 123456L, file), kOk);
    ASSERT_EQ(WriteIni("S", "int", -42, file), kOk);
    ASSERT_EQ(WriteIni("S", "zero", 0, file), kOk);
    ASSERT_EQ(WriteIni("S", "yes", true, file), kOk);
    ASSERT_EQ(WriteIni("S", "no", false, file), kOk);
    EXPECT_EQ(ReadBytes(file),
              "[S]\r\nliteral=1;2;0;\r\nstring=plain text\r\nview=viewed\r\nlong=123456\r\n"
              "int=-42\r\nzero=0\r\nyes=True\r\nno=False\r\n");
}

// The file ends its lines with a bare LF and must go on doing so. BOB changes bob where it stands,
// and carl goes behind the last key of [Users], in front of the blank line.
TEST(WriteIniTest, KeepsCommentsOrderAndLineEndsOfAnExistingFile) {
    TempChatRoot chat;
    const std::string file = chat.adminFile();
    WriteBytes(file,
               "; rights of everybody\n[Users]\nanna=1;\n; old staff\nbob=2;\n\n[Other]\nx=1\n");
    EXPECT_EQ(WriteIni("Users", "BOB", "3;", file), 0);
    EXPECT_EQ(WriteIni("Users", "carl", "4;", file), 0);
    EXPECT_EQ(ReadBytes(file),
              "; rights of everybody\n[Users]\nanna=1;\n; old staff\nbob=3;\ncarl=4;\n\n"
              "[Other]\nx=1\n");
}

TEST(WriteIniTest, ReachesTheAdministrationFileInBackslashForm) {
    TempChatRoot chat;
    // The backslash has to work as a separator here: the path leads up out of the data directory
    // to the administration file. Taken literally it would name an odd file inside the data
    // directory, and the check on adminFile() would fail.
    const std::string viaData = chat.dataDir() + "..\\QUORVEL.INI";
    EXPECT_EQ(WriteIni("Users", "Anna", "SUP;", viaData), 0);
    EXPECT_EQ(ReadBytes(chat.adminFile()), "[Users]\r\nAnna=SUP;\r\n");
    EXPECT_EQ(ReadIni("users", "anna", "", viaData), "SUP;");
}

// SetIniValue answers a bad name by returning its input, which a caller cannot tell from an edit
// that changed nothing. WriteIni therefore has to report EINVAL.
TEST(WriteIniTest, RefusedNamesLeaveTheFileAlone) {
    TempChatRoot chat;
    const std::string file = chat.adminFile();
    const std::string before = ReadBytes(file);
    EXPECT_EQ(WriteIni("Users", "eve=x", "SUP;", file), EINVAL);
    // Written as given, this key would start a second [Users] section and put a user line of its
    // own below it.
    EXPECT_EQ(WriteIni("Users", "eve\r\n[Users]\r\nmal", "SUP;", file), EINVAL);
    EXPECT_EQ(WriteIni("Users]", "eve", "SUP;", file), EINVAL);
    EXPECT_EQ(WriteIni("Users", "", "SUP;", file), EINVAL);
    EXPECT_EQ(ReadBytes(file), before);
}

// A write creates a missing file but not a missing directory.
TEST(WriteIniTest, MissingDirectoryFailsAndCreatesNothing) {
    TempChatRoot chat;
    EXPECT_NE(WriteIni("S", "k", "v", chat.root() + "NODIR/X.INI"), 0);
    EXPECT_FALSE(Exists(chat.root() + "NODIR"));
}

TEST(WriteIniTest, FileThatCannotBeWrittenKeepsItsOldContent) {
    TempChatRoot chat;
    const std::string file = chat.data("FULL.INI");
    // These 16 bytes are what the file must still hold after the failed write.
    const std::string before = "[S]\r\nkeep=this\r\n";
    WriteBytes(file, before);

    // A file size limit makes the new content unwritable even for root; the
    // child carries the limit so this process is not hampered by it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Leaves room for 24 bytes in any file the child writes, while the new content needs more
        // than 500. SIGXFSZ is ignored because by default it would kill the child; ignored, it
        // lets the write fail with an error that WriteIni can return.
        const rlimit limit{static_cast<rlim_t>(before.size() + 8),
                           static_cast<rlim_t>(before.size() + 8)};
        // Without the limit the write would succeed and look like a fault in
        // the writer; 2 tells the two apart.
        if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            // _exit ends the child without running exit handlers or flushing buffers copied from
            // the parent, so the child does not report test results of its own.
            _exit(2);
        }
        const StoreResult error = WriteIni("S", "grow", std::string(500, 'g'), file);
        _exit(error.ok() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 0 means the write claimed success, 1 that it reported an error, and 2 that the limit could
    // not be set.
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the failed write must report an error";
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(ReadIni("S", "keep", "", file), "this");

    // Lists the directory to show that the failed write left no other file behind, such as a
    // half-written copy.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(chat.dataDir())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"FULL.INI"});
}

// ---- Two copies writing at once -----------------------------------------

pid_t StartWriter(const std::string& file, const std::string& prefix, int count, int gate,
                  int gateWriteEnd) {
    // Runs ini_probe with the file, the key prefix, the number of keys and the descriptor of the
    // gate, in the order it reads them. The numbers travel as text.
    const std::string probe = std::string(QUORVEL_PROBE_DIR) + "/ini_probe";
    const std::string countText = std::to_string(count);
    const std::string gateText = std::to_string(gate);
    // posix_spawn wants pointers to non-const characters, hence the casts. They point into the
    // strings above, which must live until the call returns, and the null pointer ends the list.
    std::vector<char*> argv = {
        const_cast<char*>(probe.c_str()),    const_cast<char*>(file.c_str()),
        const_cast<char*>(prefix.c_str()),   const_cast<char*>(countText.c_str()),
        const_cast<char*>(gateText.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A writer holding the gate's write end open would never see it open.
    posix_spawn_file_actions_addclose(&actions, gateWriteEnd);
    pid_t pid = -1;
    // posix_spawn returns the error number itself. The read end of the gate keeps its number in
    // the child, because pipe() does not mark it to be closed on exec.
    const int error = posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // -1 stands for a writer that did not start, which the caller's check for a positive pid
    // catches.
    return error == 0 ? pid : -1;
}

TEST(WriteIniTest, TwoProcessesWritingDifferentKeysLoseNeither) {
    TempChatRoot chat;
    const std::string file = chat.data("SHARED.INI");
    // Each writer puts 75 keys into Alpha and 75 into Beta, so both keep editing the same two
    // sections.
    constexpr int kCount = 150;
    const std::vector<std::string> prefixes = {"first", "second"};

    std::array<int, 2> gate{};
    // The writers block reading this pipe. They see its end only when the last write end is
    // closed, so the one held by this process keeps them all waiting.
    ASSERT_EQ(pipe(gate.data()), 0);
    std::vector<pid_t> writers;
    writers.reserve(prefixes.size());
    for (const std::string& prefix : prefixes) {
        writers.push_back(StartWriter(file, prefix, kCount, gate[0], gate[1]));
    }
    // The children have their own copies of the read end, so this one is no longer needed.
    close(gate[0]);
    close(gate[1]);  // opens the gate for both at once
    for (pid_t pid : writers) {
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // False when a signal ended the writer, in which case there is no exit status to look at.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a writer saw a write fail";
    }

    int missing = 0;
    for (const std::string& prefix : prefixes) {
        for (int i = 0; i < kCount; ++i) {
            const std::string key = prefix + std::to_string(i);
            // Has to choose sections and build keys exactly as ini_probe does, or keys that are
            // there would count as missing.
            const char* section = (i % 2 == 0) ? "Alpha" : "Beta";
            // With an empty default a lost key cannot match, since no expected value is empty.
            if (ReadIni(section, key, "", file) != "value of " + key) ++missing;
        }
    }
    EXPECT_EQ(missing, 0);

    // Both writers raced to create the two sections; each must exist once.
    const std::string content = ReadBytes(file);
    for (const std::string header : {"[Alpha]", "[Beta]"}) {
        const std::size_t first = content.find(header);
        ASSERT_NE(first, std::string::npos) << header;
        // Searching on from just behind the first match finds a second header if both writers
        // added the section.
        EXPECT_EQ(content.find(header, first + 1), std::string::npos) << header;
    }
}

// Every line a section or a key, each section once, every line ended, and
// keyCount keys in all.
void ExpectWholeIniFile(const std::string& content, int keyCount) {
    EXPECT_TRUE(content.ends_with("\r\n"));
    std::vector<std::string> sections;
    int keys = 0;
    // The step is taken inside the loop: start moves behind each CR LF, and the loop ends when
    // that is the end of the content.
    for (std::size_t start = 0; start < content.size();) {
        const std::size_t end = content.find("\r\n", start);
        // Without a line end start could not move on. ASSERT leaves this function but not the test
        // that called it.
        ASSERT_NE(end, std::string::npos);
        const std::string line = content.substr(start, end - start);
        start = end + 2;
        if (line.starts_with("[") && line.ends_with("]")) {
            // Counted before the header is added, so a second one finds the first and fails.
            EXPECT_EQ(std::count(sections.begin(), sections.end(), line), 0) << line;
            sections.push_back(line);
        } else {
            // Anything that is not a header must be a key, so a blank or torn line fails here.
            EXPECT_NE(line.find('='), std::string::npos) << line;
            ++keys;
        }
    }
    EXPECT_EQ(keys, keyCount);
}

// Many copies at once, each writing keys of its own and one key they all
// share: no key of anybody's is lost, the shared key holds one writer's
// last value, and the file stays one well-formed file.
TEST(WriteIniTest, ManyProcessesWritingAtOnceLoseNoKeyAndKeepTheFileWhole) {
    TempChatRoot chat;
    const std::string file = chat.data("SHARED.INI");
    constexpr int writers = 8;
    const int writes = test::StressSize(200, 1000);
    auto section = [](int i) { return i % 2 == 0 ? "Alpha" : "Beta"; };
    // The writer's number is part of the name, as in "w3k17", so no two writers share a key and
    // each missing one is a lost write.
    auto key = [](int writer, int i) {
        return "w" + std::to_string(writer) + "k" + std::to_string(i);
    };
    // Names both writer and round, so the value that survives tells whose write it was.
    auto shared = [](int writer, int i) {
        return "writer " + std::to_string(writer) + " write " + std::to_string(i);
    };

    // Runs the lambda in 8 processes, each with its own writer number. A writer gives up at its
    // first failed write and returns false.
    EXPECT_EQ(
        test::RaceInChildren(writers,
                             [&](int writer) {
                                 for (int i = 0; i < writes; ++i) {
                                     // Each round writes a key of its own and then the shared one,
                                     // so the writers constantly replace the same line while
                                     // others add lines to the file.
                                     if (WriteIni(section(i), key(writer, i),
                                                  "value " + key(writer, i), file) != 0 ||
                                         WriteIni("Shared", "Last", shared(writer, i), file) != 0) {
                                         return false;
                                     }
                                 }
                                 return true;
                             }),
        0);

    int missing = 0;
    for (int writer = 0; writer < writers; ++writer) {
        for (int i = 0; i < writes; ++i) {
            if (ReadIni(section(i), key(writer, i), "", file) != "value " + key(writer, i)) {
                ++missing;
            }
        }
    }
    EXPECT_EQ(missing, 0);
    // The last write of all is some writer's final one, so the value must carry the round writes -
    // 1. An earlier round would mean that a later write was undone.
    const std::string last = ReadIni("Shared", "Last", "", file);
    bool someonesLast = false;
    for (int writer = 0; writer < writers; ++writer) {
        someonesLast = someonesLast || last == shared(writer, writes - 1);
    }
    EXPECT_TRUE(someonesLast) << last;

    // One key for each writer and round plus the single shared key: with 200 writes that is 8 *
    // 200 + 1 = 1601. A greater count would point to a key written twice.
    ExpectWholeIniFile(ReadBytes(file), writers * writes + 1);
}

}  // namespace
}  // namespace quorvel
