#include "core/channels/password.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {
namespace {

std::uint8_t Mask(std::uint8_t firstKey, std::uint8_t secondKey, std::size_t position) {
    return static_cast<std::uint8_t>(firstKey + position * secondKey);
}

char Byte(int code) { return static_cast<char>(static_cast<unsigned char>(code)); }

TEST(ScrambleTextTest, KnownVectorsKeepTheStoredFormat) {
    // Forward: A at position 1 with mask 10+3, B at position 2 with mask 10+6.
    const std::string forward = {Byte(10), Byte(3), Byte('A' ^ 13), Byte('B' ^ 16)};
    EXPECT_EQ(ScrambleText("AB", 10, 3), forward);

    // Reversed: the same per-position masks, emitted from the last character.
    const std::string reversed = {Byte(200), Byte(5), Byte('B' ^ 210), Byte('A' ^ 205)};
    EXPECT_EQ(ScrambleText("AB", 200, 5), reversed);

    // The mask wraps at one byte: 250 + 1*31 = 281 -> 25, 250 + 2*31 = 312 -> 56.
    const std::string wrapped = {Byte(250), Byte(31), Byte('Y' ^ 56), Byte('X' ^ 25)};
    EXPECT_EQ(ScrambleText("XY", 250, 31), wrapped);
}

struct KeyCase {
    std::uint8_t firstKey;
    std::uint8_t secondKey;
};

class ScrambleKeysTest : public testing::TestWithParam<KeyCase> {};

TEST_P(ScrambleKeysTest, OrderFollowsTheThresholdAndRoundTrips) {
    const auto [firstKey, secondKey] = GetParam();
    const std::string clear = "SECRET";
    const std::string stored = ScrambleText(clear, firstKey, secondKey);

    ASSERT_EQ(stored.size(), clear.size() + 2);
    EXPECT_EQ(static_cast<std::uint8_t>(stored[0]), firstKey);
    EXPECT_EQ(static_cast<std::uint8_t>(stored[1]), secondKey);
    const bool reversed = firstKey > kScrambleOrderThreshold;
    for (std::size_t j = 0; j < clear.size(); ++j) {
        const std::size_t position = reversed ? clear.size() - j : j + 1;
        const auto expected = static_cast<std::uint8_t>(
            Mask(firstKey, secondKey, position) ^ static_cast<std::uint8_t>(clear[position - 1]));
        EXPECT_EQ(static_cast<std::uint8_t>(stored[2 + j]), expected) << "stored byte " << j;
    }

    EXPECT_TRUE(PasswordMatches(stored, clear));
    for (const char* wrong : {"SECRES", "SECRE", "SECRETS", "", "secret", "TERCES"}) {
        EXPECT_FALSE(PasswordMatches(stored, wrong)) << wrong;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AroundTheThreshold, ScrambleKeysTest,
    testing::Values(KeyCase{0, 1}, KeyCase{126, 31}, KeyCase{kScrambleOrderThreshold, 7},
                    KeyCase{static_cast<std::uint8_t>(kScrambleOrderThreshold + 1), 7},
                    KeyCase{200, 17}, KeyCase{255, 31}));

TEST(ScramblePasswordTest, FreshKeysInRangeAndEveryFormMatches) {
    bool sawForward = false;
    bool sawReversed = false;
    std::vector<std::string> forms;
    for (int i = 0; i < 200; ++i) {
        const std::string stored = ScramblePassword("ALPHA");
        ASSERT_EQ(stored.size(), 7U);
        const auto firstKey = static_cast<std::uint8_t>(stored[0]);
        const auto secondKey = static_cast<std::uint8_t>(stored[1]);
        EXPECT_GE(firstKey, kFirstKeyMin);
        EXPECT_LE(firstKey, kFirstKeyMax);
        EXPECT_GE(secondKey, kSecondKeyMin);
        EXPECT_LE(secondKey, kSecondKeyMax);
        (firstKey > kScrambleOrderThreshold ? sawReversed : sawForward) = true;
        EXPECT_TRUE(PasswordMatches(stored, "ALPHA"));
        EXPECT_FALSE(PasswordMatches(stored, "ALPHB"));
        forms.push_back(stored);
    }
    // 200 draws that never leave one side of the threshold, or never differ,
    // mean the keys are not being drawn from their whole ranges.
    EXPECT_TRUE(sawForward);
    EXPECT_TRUE(sawReversed);
    bool twoDiffer = false;
    for (const std::string& form : forms) twoDiffer = twoDiffer || form != forms.front();
    EXPECT_TRUE(twoDiffer);
}

TEST(PasswordMatchesTest, ShortStoredFormAdmitsEverybody) {
    for (const std::string& stored : {std::string(), std::string("X"), std::string(1, '\0')}) {
        EXPECT_TRUE(PasswordMatches(stored, ""));
        EXPECT_TRUE(PasswordMatches(stored, "ANYTHING"));
    }
}

TEST(PasswordMatchesTest, EmptyPasswordIsTheTwoKeysAloneAndMatchesOnlyEmpty) {
    const std::string stored = ScrambleText("", 77, 9);
    EXPECT_EQ(stored, std::string({Byte(77), Byte(9)}));
    EXPECT_TRUE(PasswordMatches(stored, ""));
    EXPECT_FALSE(PasswordMatches(stored, "A"));
    EXPECT_FALSE(PasswordMatches(ScramblePassword(""), " "));
    EXPECT_EQ(ScramblePassword("").size(), 2U);
}

TEST(PasswordMatchesTest, KeyZeroPutsNulIntoTheStoredForm) {
    const std::string stored = ScrambleText("A", 0, 1);
    ASSERT_EQ(stored.size(), 3U);
    EXPECT_EQ(stored[0], '\0');
    EXPECT_EQ(stored[2], Byte('A' ^ 1));
    EXPECT_TRUE(PasswordMatches(stored, "A"));
    EXPECT_FALSE(PasswordMatches(stored, "B"));

    // A clear character equal to its mask also turns into NUL, mid-string.
    const std::string nulInside = ScrambleText(std::string(1, Byte(11)), 10, 1);
    EXPECT_EQ(nulInside, std::string({Byte(10), Byte(1), '\0'}));
    EXPECT_TRUE(PasswordMatches(nulInside, std::string(1, Byte(11))));
}

struct CapitalsCase {
    TextEncoding encoding;
    std::string typed;
    std::string capitals;
};

class PasswordCapitalsTest : public ::testing::TestWithParam<CapitalsCase> {};

// A Windows-1252 root raises its accented letters as it always did; a UTF-8
// root raises ASCII only, so an ASCII password is stored as before and no
// byte of a multi-byte character turns into another character's.
TEST_P(PasswordCapitalsTest, RaisesTheLettersTheRootAllows) {
    const CapitalsCase& c = GetParam();
    EXPECT_EQ(PasswordCapitals(c.typed, c.encoding), c.capitals) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, PasswordCapitalsTest,
    ::testing::Values(CapitalsCase{TextEncoding::kWindows1252, "caf\xE9", "CAF\xC9"},
                      CapitalsCase{TextEncoding::kUtf8, "Secret9", "SECRET9"},
                      // "あa": a Windows-1252 capital would make E3 into C3
                      CapitalsCase{TextEncoding::kUtf8,
                                   "\xE3\x81\x82"
                                   "a",
                                   "\xE3\x81\x82"
                                   "A"},
                      // "Úx": ... and the 9A of "Ú" into the 8A of "Ê"
                      CapitalsCase{TextEncoding::kUtf8, "\xC3\x9Ax", "\xC3\x9AX"},
                      // "éa" keeps its small é: other copies type it as they like
                      CapitalsCase{TextEncoding::kUtf8,
                                   "\xC3\xA9"
                                   "a",
                                   "\xC3\xA9"
                                   "A"}));

}  // namespace
}  // namespace quorvel
