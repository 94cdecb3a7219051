/*
 * Checks the nickname helpers against tables of input and expected output: the short form for file
 * names, the cleaned form of a proposed nickname, and the trimming of outer spaces. The first two
 * run as parameterised suites, so a failing row is reported as a test of its own, while the
 * trimming rows share one loop.
 */
#include "core/text/nickname.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

struct NameCase {
    std::string input;
    std::string expected;
};

// The quotes keep an empty or blank input visible in a failure message.
void PrintTo(const NameCase& c, std::ostream* out) { *out << '"' << c.input << '"'; }

class NickFileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(NickFileNameTest, GivesTheFileNameForm) {
    EXPECT_EQ(NickFileName(GetParam().input), GetParam().expected);
}

// Letters and digits are raised and cut at eight. When none are left, the name is NUL plus the sum
// of the input's bytes: "***" gives 3 * 42 = 126, "- -" gives 45 + 32 + 45 = 122.
INSTANTIATE_TEST_SUITE_P(
    Names, NickFileNameTest,
    testing::Values(NameCase{"Ann-Marie Smith", "ANNMARIE"}, NameCase{"r2d2", "R2D2"},
                    NameCase{"***", "NUL126"}, NameCase{"", "NUL0"}, NameCase{"___", "NUL285"},
                    NameCase{"John_Smith", "JOHNSMIT"}, NameCase{"johnsmithers", "JOHNSMIT"},
                    NameCase{"J.O.H.N.S.M.I.T.H", "JOHNSMIT"}, NameCase{"abcdefgh", "ABCDEFGH"},
                    NameCase{"12345678901", "12345678"},
                    // Accented letters (Windows-1252) are skipped, not folded.
                    NameCase{"Zo\xEB", "ZO"}, NameCase{"\xC9milie", "MILIE"},
                    // Bytes above 127 count as 0..255 in the sum, never negative.
                    NameCase{"\xE9\xE8", "NUL465"}, NameCase{"\xFF", "NUL255"},
                    NameCase{"- -", "NUL122"}));

struct TextCase {
    std::string input;
    std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << '"' << c.input << '"'; }

class SanitiseNickTest : public testing::TestWithParam<TextCase> {};

TEST_P(SanitiseNickTest, GivesTheNicknameForm) {
    EXPECT_EQ(SanitiseNick(GetParam().input), GetParam().expected);
}

// Spaces become underscores and control bytes below 32 vanish, yet 0x7F stays. Of the escape
// sequence only the ESC byte goes, so "[1m" remains.
INSTANTIATE_TEST_SUITE_P(
    Proposals, SanitiseNickTest,
    testing::Values(TextCase{"John Smith", "John_Smith"}, TextCase{"  ", "__"},
                    TextCase{"a\tb\r\nc", "abc"}, TextCase{"\x1b[1mX\x1a", "[1mX"},
                    TextCase{std::string("a\0b", 3), "ab"}, TextCase{"\x7F~", "\x7F~"},
                    // Windows-1252 letters are bytes above 127 and must survive.
                    TextCase{"Ren\xE9 \xC5", "Ren\xE9_\xC5"}, TextCase{"", ""}));

TEST(TrimSpacesTest, RemovesOnlyOuterSpaces) {
    // Only the space character counts: tabs and line ends stay, even at the edge.
    const std::vector<TextCase> cases{
        {"  a b  ", "a b"}, {"   ", ""},         {"", ""},
        {"\ta\t", "\ta\t"}, {" x\r\n", "x\r\n"}, {"nothing", "nothing"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(TrimSpaces(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace quorvel
