#include "core/text/letter_case.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel {
namespace {

struct LetterPair {
    unsigned char small;
    unsigned char capital;
};

void PrintTo(const LetterPair& pair, std::ostream* out) {
    std::ostringstream text;
    text << std::uppercase << std::hex << std::setfill('0') << std::setw(2) << int{pair.small}
         << "->" << std::setw(2) << int{pair.capital};
    *out << text.str();
}

std::string Byte(unsigned char code) { return std::string(1, static_cast<char>(code)); }

class LetterPairTest : public testing::TestWithParam<LetterPair> {};

TEST_P(LetterPairTest, SmallLetterRisesAndCapitalStays) {
    const LetterPair pair = GetParam();
    EXPECT_EQ(UpperCase1252(static_cast<char>(pair.small)), static_cast<char>(pair.capital));
    EXPECT_EQ(UpperCase1252(static_cast<char>(pair.capital)), static_cast<char>(pair.capital));
    EXPECT_EQ(UpperCase1252(Byte(pair.small) + "x" + Byte(pair.capital)),
              Byte(pair.capital) + "X" + Byte(pair.capital));
    EXPECT_TRUE(EqualsNoCase(Byte(pair.small), Byte(pair.capital)));
    EXPECT_TRUE(EqualsNoCase(Byte(pair.capital), Byte(pair.small)));
}

// Written out letter by letter rather than computed, so a wrong range or a
// forgotten letter shows as a row of its own.
INSTANTIATE_TEST_SUITE_P(
    Windows1252, LetterPairTest,
    testing::Values(LetterPair{'a', 'A'}, LetterPair{'m', 'M'}, LetterPair{'z', 'Z'},
                    LetterPair{0xE0, 0xC0}, LetterPair{0xE1, 0xC1}, LetterPair{0xE2, 0xC2},
                    LetterPair{0xE3, 0xC3}, LetterPair{0xE4, 0xC4}, LetterPair{0xE5, 0xC5},
                    LetterPair{0xE6, 0xC6}, LetterPair{0xE7, 0xC7}, LetterPair{0xE8, 0xC8},
                    LetterPair{0xE9, 0xC9}, LetterPair{0xEA, 0xCA}, LetterPair{0xEB, 0xCB},
                    LetterPair{0xEC, 0xCC}, LetterPair{0xED, 0xCD}, LetterPair{0xEE, 0xCE},
                    LetterPair{0xEF, 0xCF}, LetterPair{0xF0, 0xD0}, LetterPair{0xF1, 0xD1},
                    LetterPair{0xF2, 0xD2}, LetterPair{0xF3, 0xD3}, LetterPair{0xF4, 0xD4},
                    LetterPair{0xF5, 0xD5}, LetterPair{0xF6, 0xD6}, LetterPair{0xF8, 0xD8},
                    LetterPair{0xF9, 0xD9}, LetterPair{0xFA, 0xDA}, LetterPair{0xFB, 0xDB},
                    LetterPair{0xFC, 0xDC}, LetterPair{0xFD, 0xDD}, LetterPair{0xFE, 0xDE},
                    LetterPair{0x9A, 0x8A}, LetterPair{0x9C, 0x8C}, LetterPair{0x9E, 0x8E},
                    LetterPair{0xFF, 0x9F}));

class UnchangedByteTest : public testing::TestWithParam<unsigned char> {};

TEST_P(UnchangedByteTest, HasNoOtherCase) {
    const auto code = static_cast<char>(GetParam());
    EXPECT_EQ(UpperCase1252(code), code);
    // Nothing else folds onto it either.
    for (int other = 0; other < 256; ++other) {
        if (other == GetParam()) continue;
        EXPECT_FALSE(EqualsNoCase(Byte(static_cast<unsigned char>(other)), std::string(1, code)))
            << other;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows1252, UnchangedByteTest,
    testing::Values(0xF7 /* ÷ */, 0xD7 /* × */, 0xDF /* ß */, 0xB5 /* µ */, 0xAA /* ª */,
                    0xBA /* º */, 0x83 /* ƒ */, 0x00, '0', '_',
                    // Neighbours of the letters that a sloppy fold would equate.
                    '@', '`', '[', '{', ']', '}', '~', '^'));

TEST(EqualsNoCaseTest, ComparesWholeTexts) {
    EXPECT_TRUE(EqualsNoCase("\xC9va", "\xE9VA"));
    EXPECT_TRUE(EqualsNoCase("caf\xE9", "CAF\xC9"));
    EXPECT_TRUE(EqualsNoCase("", ""));
    EXPECT_TRUE(EqualsNoCase(std::string("a\0b", 3), std::string("A\0B", 3)));
    EXPECT_FALSE(EqualsNoCase(std::string("a\0b", 3), std::string("A\0C", 3)));
    EXPECT_FALSE(EqualsNoCase("Anna", "Ann"));
    EXPECT_FALSE(EqualsNoCase("ab", "abc"));
    EXPECT_FALSE(
        EqualsNoCase("stra\xDF"
                     "e",
                     "STRASSE"));
}

// On a UTF-8 root two names are one person whatever the case of their
// letters, in every script with capitals; the key is the same whichever side
// is typed, and letters of different scripts never meet.
TEST(Utf8FoldCaseTest, NamesOfEveryScriptCompareWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const std::vector<Case> cases = {
        {"Ann", "aNN", true},
        {"\xC3\x89va", "\xC3\xA9VA", true},  // Éva, éVA
        {"\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xB7", "\xCE\xBD\xCE\xAF\xCE\xBA\xCE\xB7",
         true},  // Νίκη, νίκη
        {"\xCE\x86\xCE\xBD\xCE\xBD\xCE\xB1", "\xCE\xAC\xCE\xBD\xCE\xBD\xCE\xB1",
         true},                          // Άννα, άννα
        {"\xCE\xA3", "\xCF\x82", true},  // Σ, final ς
        {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD",
         true},                                  // Иван, иван
        {"\xD0\x81", "\xD1\x91", true},          // Ё, ё
        {"\xC5\xA0", "\xC5\xA1", true},          // Š, š
        {"\xC5\xB8", "\xC3\xBF", true},          // Ÿ, ÿ
        {"\xEF\xBC\xA1", "\xEF\xBD\x81", true},  // Ａ, ａ
        {"\xE6\x97\xA5", "\xE6\x97\xA5", true},  // 日 has no case
        {"\xE6\x97\xA5", "\xE6\x97\xA6", false},
        {"A", "\xCE\x91", false},         // Latin A, Greek Alpha
        {"\xC3\x97", "\xC3\xB7", false},  // × is no capital of ÷
        {"\xCE\xB1", "\xCE\xB1\xCE\xB1", false},
        {"\xCE", "\xCE", true},  // a torn byte stays itself
        {"\xCE", "\xCF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(EqualsNoCase(c.a, c.b, TextEncoding::kUtf8), c.same);
        EXPECT_EQ(FoldCase(c.a, TextEncoding::kUtf8) == FoldCase(c.b, TextEncoding::kUtf8), c.same);
    }
}

// ASCII rises so that a typed command still meets its capital form, and a
// Windows-1252 root folds exactly as before.
TEST(Utf8FoldCaseTest, AsciiRisesAndWindows1252IsUnchanged) {
    EXPECT_EQ(FoldCase("/msg \xCE\x9D\xCE\xAF\xCE\xBA\xCE\xB7", TextEncoding::kUtf8),
              "/MSG \xCE\xBD\xCE\xAF\xCE\xBA\xCE\xB7");
    // Bytes of UTF-8 letters are letters of their own in Windows-1252.
    EXPECT_EQ(FoldCase("\xE6\x97\xA5"
                       "a",
                       TextEncoding::kWindows1252),
              "\xC6\x97\xA5"
              "A");
    EXPECT_TRUE(EqualsNoCase("\xC9va", "\xE9VA", TextEncoding::kWindows1252));
    EXPECT_FALSE(EqualsNoCase("\xC3\x89", "\xC3\xA9", TextEncoding::kWindows1252));
}

}  // namespace
}  // namespace quorvel
