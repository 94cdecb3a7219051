/*
 * Checks the conversion between stored bytes and Qt text in both directions, for Windows-1252 and
 * for UTF-8. Calls without an encoding use Windows-1252, where one byte is one character and a
 * character without a byte turns into a question mark. UnsendableCharacters is held against
 * ToBytes, since it has to name just the characters that would be lost that way. The last tests
 * cover UTF-8 input that is broken and a record cut between letters.
 */
#include "core/ui/codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

struct CodecCase {
    std::string bytes;
    char16_t character;
};

class CodecCharacterTest : public ::testing::TestWithParam<CodecCase> {};

TEST_P(CodecCharacterTest, ByteAndCharacterCorrespond) {
    const CodecCase& c = GetParam();
    QString text = FromBytes(c.bytes);
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text.at(0).unicode(), c.character);
    EXPECT_EQ(ToBytes(text), c.bytes);
}

// The rows favour 80 to 9F, where Windows-1252 departs from Latin-1: 80 is the euro sign, U+20AC.
// The bytes it leaves undefined, 81, 8D, 8F, 90 and 9D, map to the control character of the same
// number, so they too can be written back. The zero byte is built with a count because "\0" as a
// literal would give an empty string.
INSTANTIATE_TEST_SUITE_P(Windows1252, CodecCharacterTest,
                         ::testing::Values(CodecCase{"A", u'A'},
                                           CodecCase{std::string(1, '\0'), 0x0000},
                                           CodecCase{"\x1b", 0x001B}, CodecCase{"\x7f", 0x007F},
                                           CodecCase{"\x80", 0x20AC}, CodecCase{"\x81", 0x0081},
                                           CodecCase{"\x85", 0x2026}, CodecCase{"\x8a", 0x0160},
                                           CodecCase{"\x8d", 0x008D}, CodecCase{"\x8f", 0x008F},
                                           CodecCase{"\x90", 0x0090}, CodecCase{"\x91", 0x2018},
                                           CodecCase{"\x96", 0x2013}, CodecCase{"\x99", 0x2122},
                                           CodecCase{"\x9d", 0x009D}, CodecCase{"\x9f", 0x0178},
                                           CodecCase{"\xa0", 0x00A0}, CodecCase{"\xe9", 0x00E9},
                                           CodecCase{"\xff", 0x00FF}));

// Proves that no two bytes share a character, which would lose one of them on the way back. A
// consistent swap of two characters would still pass here; the table above catches that for the
// bytes it lists.
TEST(CodecTest, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int code = 0; code < 256; ++code) all.push_back(static_cast<char>(code));
    QString text = FromBytes(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(ToBytes(text), all);
}

TEST(CodecTest, CharactersWithoutAByteBecomeOneQuestionMarkEach) {
    struct Case {
        QString text;
        std::string bytes;
    };
    const std::vector<Case> cases{
        {QString::fromUtf16(u"\u0100"), "?"},                 // Latin A with macron
        {QString::fromUtf16(u"\u0080"), "?"},                 // a C1 control with a 1252 letter
        {QString::fromUtf16(u"\u0082"), "?"},                 // its byte is the low quote
        {QString::fromUtf16(u"a\u4e2db"), "a?b"},             // a CJK character
        {QString::fromUtf16(u"x\U0001F600y"), "x?y"},         // outside the basic plane
        {QString(QChar(0xD800)) + QString("z"), "?z"},        // a lone surrogate
        {QString::fromUtf16(u"\u20ac \u00e9"), "\x80 \xe9"},  // mapped ones stay
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToBytes(c.text), c.bytes) << c.text.toStdString();
    }
}

struct UnsendableCase {
    const char* name;
    QString text;
    std::vector<char32_t> unsendable;
};

class UnsendableCharactersTest : public ::testing::TestWithParam<UnsendableCase> {};

// Repeats count once: alpha, beta, alpha yields two entries. The lists are compared in order, so
// the expected characters must stand in the order the function returns them.
TEST_P(UnsendableCharactersTest, NamesEachCharacterThatWouldBecomeAQuestionMarkOnce) {
    const UnsendableCase& c = GetParam();
    EXPECT_EQ(UnsendableCharacters(c.text), c.unsendable);
    // Exactly what ToBytes would turn into "?".
    const std::string bytes = ToBytes(c.text);
    // The case texts must contain no question mark of their own. One would make the left side
    // false although nothing is unsendable, and the comparison would fail.
    EXPECT_EQ(bytes.find('?') == std::string::npos && c.text.indexOf('?') < 0,
              c.unsendable.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnsendableCharactersTest,
    ::testing::Values(
        UnsendableCase{
            "WesternEuropean", QString::fromUtf16(u"caf\u00e9 \u20ac5 \u201cok\u201d"), {}},
        UnsendableCase{"UndefinedBytesOwnCharacters", QString::fromUtf16(u"\u0081\u009d"), {}},
        UnsendableCase{"Greek", QString::fromUtf16(u"\u03b1\u03b2\u03b1"), {0x03B1, 0x03B2}},
        UnsendableCase{
            "JapaneseAmongLatin", QString::fromUtf16(u"hi \u65e5\u672c!"), {0x65E5, 0x672C}},
        UnsendableCase{"EmojiIsOneCharacter", QString::fromUtf16(u"ok \U0001F600"), {0x1F600}},
        UnsendableCase{"C1ControlWithALetterByte", QString::fromUtf16(u"\u0080"), {0x0080}}),
    [](const auto& info) { return std::string(info.param.name); });

struct EncodedCase {
    const char* name;
    std::u16string text;
    std::string windows1252;  // what a Windows-1252 root stores
    std::string utf8;         // what a UTF-8 root stores
};

class EncodedTextTest : public ::testing::TestWithParam<EncodedCase> {};

// Each root keeps its own bytes, and a UTF-8 root carries every script whole.
TEST_P(EncodedTextTest, EachEncodingStoresItsOwnBytesAndReadsThemBack) {
    const EncodedCase& c = GetParam();
    const QString text = QString::fromStdU16String(c.text);
    EXPECT_EQ(ToBytes(text, TextEncoding::kWindows1252), c.windows1252);
    EXPECT_EQ(ToBytes(text, TextEncoding::kUtf8), c.utf8);
    EXPECT_EQ(FromBytes(c.utf8, TextEncoding::kUtf8), text);
    EXPECT_TRUE(UnsendableCharacters(text, TextEncoding::kUtf8).empty());
    // Pins the default: leaving out the encoding must mean Windows-1252.
    EXPECT_EQ(UnsendableCharacters(text, TextEncoding::kWindows1252), UnsendableCharacters(text));
    // A question mark in the expected bytes means a character was lost, so only the rows without
    // one can be read back to the same text.
    if (c.windows1252.find('?') == std::string::npos) {
        EXPECT_EQ(FromBytes(c.windows1252, TextEncoding::kWindows1252), text);
    }
}

// The counts show the difference: eight Greek letters become eight question marks in Windows-1252
// but sixteen bytes in UTF-8, and five Japanese ones become five marks or fifteen bytes.
INSTANTIATE_TEST_SUITE_P(
    Scripts, EncodedTextTest,
    ::testing::Values(
        EncodedCase{"Ascii", u"Hello", "Hello", "Hello"},
        EncodedCase{"Western", u"caf\u00e9 \u20ac", "caf\xe9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
        EncodedCase{"Greek", u"\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1", "????????",
                    "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1"},
        EncodedCase{"Japanese", u"\u3053\u3093\u306b\u3061\u306f", "?????",
                    "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF"},
        EncodedCase{"Emoji", u"ok \U0001F600", "ok ?", "ok \xF0\x9F\x98\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

// A Windows-1252 root's bytes read on a UTF-8 root are not UTF-8: they show
// as replacement characters rather than as some other letter.
TEST(EncodedTextTest, BytesThatAreNoUtf8ShowAsReplacementCharacters) {
    EXPECT_EQ(FromBytes("caf\xe9", TextEncoding::kUtf8), QString::fromUtf16(u"caf\ufffd"));
    EXPECT_EQ(FromBytes("\xCE", TextEncoding::kUtf8), QString::fromUtf16(u"\ufffd"));
}

// The widget text of a whole record: 255 bytes of Greek cut at the last
// letter boundary round-trips to exactly the letters that fit.
TEST(EncodedTextTest, ARecordCutAtACharacterBoundaryReadsBackWhole) {
    QString greek;
    for (int i = 0; i < 200; ++i) greek += QChar(0x03B1);
    const std::string bytes = ToBytes(greek, TextEncoding::kUtf8);
    // Alpha is two bytes in UTF-8, so the 200 letters make 400 bytes and a cut at 255 would split
    // the 128th. The boundary steps back to 254, which is 127 whole letters; a plain cut at 255
    // would leave a stray lead byte that reads as a replacement character.
    const std::string record = bytes.substr(0, CharacterBoundary(bytes, 255, TextEncoding::kUtf8));
    EXPECT_EQ(record.size(), 254U);
    EXPECT_EQ(FromBytes(record, TextEncoding::kUtf8), greek.left(127));
}

}  // namespace
}  // namespace quorvel
