/*
 * Turns stored bytes into widget text and back. Both directions share one 32-entry table for bytes
 * 0x80 to 0x9F and take other byte values as character codes, so a changed entry changes reading,
 * writing and the unsendable check together. The overloads that take an encoding use this path for
 * Windows-1252 and Qt's UTF-8 conversion otherwise.
 */
#include "core/ui/codec.h"

#include <QList>
#include <algorithm>
#include <array>
#include <cstdint>

namespace quorvel {

namespace {

// The characters of bytes 0x80 to 0x9F. Everywhere else a byte is the
// character of the same code.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr char kUnmappable = '?';

// Must accept exactly the characters for which ByteOf finds a byte. ByteOf's result cannot answer
// this, since "?" is also the proper byte of a typed question mark.
bool HasByte(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return true;
    return std::ranges::find(kHighControls, character) != kHighControls.end();
}

char ByteOf(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return static_cast<char>(static_cast<unsigned char>(character));
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        // The place in the table gives the byte: U+20AC at index 0 becomes 0x80, U+0178 at index
        // 31 becomes 0x9F.
        if (kHighControls[i] == character) return static_cast<char>(0x80 + i);
    }
    return kUnmappable;
}

}  // namespace

QString FromBytes(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char byte : bytes) {
        // Where char is signed, bytes from 0x80 up are negative; without this cast they would miss
        // the range test below and widen to wrong characters.
        auto code = static_cast<unsigned char>(byte);
        if (code >= 0x80 && code <= 0x9F) {
            text.append(QChar(kHighControls[code - 0x80]));
        } else {
            text.append(QChar(static_cast<char16_t>(code)));
        }
    }
    return text;
}

std::string ToBytes(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    // Whole code points, so that a surrogate pair turns into one "?"; a lone
    // surrogate comes out of toUcs4 as the replacement character, also "?".
    for (char32_t character : text.toUcs4()) bytes.push_back(ByteOf(character));
    return bytes;
}

std::string ByteForEachUnit(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar unit : text) {
        // Exactly one byte is added per unit, so offsets in the result stay valid in text.
        bytes.push_back(unit.isSurrogate() ? kUnmappable : ByteOf(unit.unicode()));
    }
    return bytes;
}

std::vector<char32_t> UnsendableCharacters(const QString& text) {
    std::vector<char32_t> unsendable;
    for (char32_t character : text.toUcs4()) {
        if (HasByte(character)) continue;
        // Searching the list itself, rather than sorting or using a set, keeps the order of first
        // appearance.
        if (std::ranges::find(unsendable, character) == unsendable.end()) {
            unsendable.push_back(character);
        }
    }
    return unsendable;
}

QString FromBytes(std::string_view bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::kWindows1252) return FromBytes(bytes);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QString& text, TextEncoding encoding) {
    if (encoding == TextEncoding::kWindows1252) return ToBytes(text);
    return text.toStdString();
}

std::vector<char32_t> UnsendableCharacters(const QString& text, TextEncoding encoding) {
    if (encoding == TextEncoding::kWindows1252) return UnsendableCharacters(text);
    return {};
}

}  // namespace quorvel
