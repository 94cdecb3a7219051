/*
 * Changes letter case in one of two ways, chosen by the encoding argument. Windows-1252 text is
 * mapped byte by byte to capitals; UTF-8 text is decoded, folded and encoded again one character
 * at a time. Two UTF-8 texts count as equal when their folded copies hold the same bytes. No state
 * is kept between calls.
 */
#include "core/text/letter_case.h"

#include <cstddef>

namespace quorvel {

namespace {

// The capitals of the four small letters Windows-1252 keeps apart from the
// Latin-1 block.
constexpr unsigned char kSmallS = 0x9A, kCapitalS = 0x8A;    // š Š
constexpr unsigned char kSmallOe = 0x9C, kCapitalOe = 0x8C;  // œ Œ
constexpr unsigned char kSmallZ = 0x9E, kCapitalZ = 0x8E;    // ž Ž
constexpr unsigned char kSmallY = 0xFF, kCapitalY = 0x9F;    // ÿ Ÿ
constexpr unsigned char kDivision = 0xF7;                    // ÷ sits among the letters
constexpr unsigned char kCaseDistance = 0x20;

// One decoded UTF-8 character and the number of bytes it took; a byte that
// starts no well-formed character comes back as itself, one byte long.
struct Decoded {
    char32_t character;
    std::size_t length;
    bool valid;
};

// Expects at to be below text.size(), as the lead byte is read unchecked. The lead byte gives the
// length and the top bits, and each further byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29
// = 0xE9.
Decoded DecodeUtf8(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t character = 0;
    if (lead < 0x80) return {lead, 1, true};
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        character = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        character = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        character = lead & 0x07;
    } else {
        return {lead, 1, false};
    }
    // A character cut off by the end of the text yields its lead byte alone, so the caller moves
    // on by one byte and never reads past the end.
    if (at + length > text.size()) return {lead, 1, false};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return {lead, 1, false};
        character = (character << 6) | (next & 0x3F);
    }
    return {character, length, true};
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool Between(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// Latin Extended-A pairs a capital with the small letter after it, in two
// runs that start on an even and on an odd code.
char32_t FoldLatinExtended(char32_t c) {
    const bool evenRun = Between(c, 0x100, 0x137) || Between(c, 0x14A, 0x177);
    const bool oddRun = Between(c, 0x139, 0x148) || Between(c, 0x179, 0x17E);
    // Parity spares the small letters: 0x100 becomes 0x101, which stays, and 0x139 becomes 0x13A.
    // 0x138, 0x149 and 0x17F lie in neither run and are kept.
    if ((evenRun && c % 2 == 0) || (oddRun && c % 2 == 1)) return c + 1;
    return c;
}

// Plain capitals lie 0x20 below their small letters, the accented ones at uneven distances: 0x388
// + 37 is 0x3AD, 0x38E + 63 is 0x3CD. 0x3A2 is skipped because no letter has that code.
char32_t FoldGreek(char32_t c) {
    if (Between(c, 0x391, 0x3A9) && c != 0x3A2) return c + 0x20;
    if (c == 0x386) return 0x3AC;
    if (Between(c, 0x388, 0x38A)) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (Between(c, 0x38E, 0x38F)) return c + 63;
    if (c == 0x3C2) return 0x3C3;  // final sigma is the same letter as sigma
    return c;
}

char32_t FoldCharacter(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - kCaseDistance;
    if (c < 0x80) return c;
    if (Between(c, 0xC0, 0xDE) && c != 0xD7) return c + 0x20;
    // The small partner lies back in the Latin-1 block, where the pairing by neighbours below
    // cannot reach it.
    if (c == 0x178) return 0xFF;
    if (Between(c, 0x100, 0x17F)) return FoldLatinExtended(c);
    if (Between(c, 0x386, 0x3C2)) return FoldGreek(c);
    if (Between(c, 0x410, 0x42F)) return c + 0x20;
    if (Between(c, 0x400, 0x40F)) return c + 0x50;
    if (Between(c, 0xFF21, 0xFF3A)) return c + 0x20;
    return c;
}

}  // namespace

char UpperCase1252(char c) {
    const auto code = static_cast<unsigned char>(c);
    // 0xE9 becomes 0xC9. 0xFF stays out of the range because 0xFF - 0x20 is 0xDF, the code of ß;
    // the switch gives it its real capital.
    if ((code >= 'a' && code <= 'z') || (code >= 0xE0 && code <= 0xFE && code != kDivision)) {
        return static_cast<char>(code - kCaseDistance);
    }
    switch (code) {
        case kSmallS:
            return static_cast<char>(kCapitalS);
        case kSmallOe:
            return static_cast<char>(kCapitalOe);
        case kSmallZ:
            return static_cast<char>(kCapitalZ);
        case kSmallY:
            return static_cast<char>(kCapitalY);
        default:
            return c;
    }
}

std::string UpperCase1252(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = UpperCase1252(c);
    return upper;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Each byte maps to exactly one byte, so texts of different length cannot match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperCase1252(a[i]) != UpperCase1252(b[i])) return false;
    }
    return true;
}

std::string FoldCase(std::string_view text, TextEncoding encoding) {
    if (encoding == TextEncoding::kWindows1252) return UpperCase1252(text);
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Decoded d = DecodeUtf8(text, at);
        if (d.valid) {
            AppendUtf8(folded, FoldCharacter(d.character));
        } else {
            // The raw byte is copied, not encoded: a stray 0xE9 put through AppendUtf8 would
            // become C3 A9 and compare equal to a real é.
            folded.push_back(text[at]);
        }
        at += d.length;
    }
    return folded;
}

bool EqualsNoCase(std::string_view a, std::string_view b, TextEncoding encoding) {
    if (encoding == TextEncoding::kWindows1252) return EqualsNoCase(a, b);
    return FoldCase(a, encoding) == FoldCase(b, encoding);
}

}  // namespace quorvel
