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

}  // namespace

char UpperCase1252(char c) {
    const auto code = static_cast<unsigned char>(c);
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
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperCase1252(a[i]) != UpperCase1252(b[i])) return false;
    }
    return true;
}

}  // namespace quorvel
