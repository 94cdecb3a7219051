#include "core/text/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

struct BoundaryCase {
    const char* name;
    std::string bytes;
    std::size_t limit;
    TextEncoding encoding;
    std::size_t boundary;
};

class CharacterBoundaryTest : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(CharacterBoundaryTest, CutsNoCharacterInTwo) {
    const BoundaryCase& c = GetParam();
    EXPECT_EQ(CharacterBoundary(c.bytes, c.limit, c.encoding), c.boundary);
}

// "α" is CE B1, "日" E6 97 A5, "😀" F0 9F 98 80.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterBoundaryTest,
    ::testing::Values(
        BoundaryCase{"ShortTextIsWhole", "ab", 5, TextEncoding::kUtf8, 2},
        BoundaryCase{"AsciiCutsAtTheLimit", "abcdef", 4, TextEncoding::kUtf8, 4},
        BoundaryCase{"GreekBetweenLetters", "\xCE\xB1\xCE\xB2", 2, TextEncoding::kUtf8, 2},
        BoundaryCase{"GreekInsideALetter", "a\xCE\xB1\xCE\xB2", 2, TextEncoding::kUtf8, 1},
        BoundaryCase{"JapaneseAfterOneByte", "\xE6\x97\xA5\xE6\x97\xA5", 4, TextEncoding::kUtf8, 3},
        BoundaryCase{"JapaneseAfterTwoBytes", "\xE6\x97\xA5\xE6\x97\xA5", 5, TextEncoding::kUtf8,
                     3},
        BoundaryCase{"EmojiInside", "ab\xF0\x9F\x98\x80", 5, TextEncoding::kUtf8, 2},
        BoundaryCase{"EmojiWholeAtTheLimit", "ab\xF0\x9F\x98\x80z", 6, TextEncoding::kUtf8, 6},
        // Windows-1252 has one byte a character: its bytes that look like
        // UTF-8 continuations are letters of their own.
        BoundaryCase{"Windows1252AtTheLimit", "a\xCE\xB1\xCE\xB2", 2, TextEncoding::kWindows1252,
                     2}),
    [](const auto& info) { return std::string(info.param.name); });

// A whole record's worth: 255 bytes of two-byte Greek letters end after 127
// letters (254 bytes), never inside the 128th.
TEST(CharacterBoundaryTest, ARecordOfGreekStopsBeforeTheLetterThatWouldNotFit) {
    std::string greek;
    for (int i = 0; i < 200; ++i) greek += "\xCE\xB1";
    EXPECT_EQ(CharacterBoundary(greek, 255, TextEncoding::kUtf8), 254U);
    EXPECT_EQ(CharacterBoundary(greek, 255, TextEncoding::kWindows1252), 255U);
}

TEST(TextEncodingNamedTest, OnlyUtf8NamesUtf8) {
    EXPECT_EQ(TextEncodingNamed("UTF-8"), TextEncoding::kUtf8);
    EXPECT_EQ(TextEncodingNamed("utf-8"), TextEncoding::kUtf8);
    for (const char* other : {"", "UTF8", "UTF-16", "Windows-1252", " UTF-8x"}) {
        EXPECT_EQ(TextEncodingNamed(other), TextEncoding::kWindows1252) << other;
    }
}

}  // namespace
}  // namespace quorvel
