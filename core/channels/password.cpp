#include "core/channels/password.h"

#include "core/text/letter_case.h"

#include <random>

namespace quorvel {

std::string ScrambleText(std::string_view clear, std::uint8_t firstKey, std::uint8_t secondKey) {
    const std::size_t length = clear.size();
    std::string scrambled;
    scrambled.reserve(length + 2);
    scrambled += static_cast<char>(firstKey);
    scrambled += static_cast<char>(secondKey);

    // The mask follows a character's place in the clear text, not where it
    // lands, so the reversed form is the forward form read backwards.
    auto transformed = [&](std::size_t position) {
        const auto mask = static_cast<std::uint8_t>(firstKey + position * secondKey);
        const auto code = static_cast<std::uint8_t>(clear[position - 1]);
        return static_cast<char>(mask ^ code);
    };
    if (firstKey <= kScrambleOrderThreshold) {
        for (std::size_t i = 1; i <= length; ++i) scrambled += transformed(i);
    } else {
        for (std::size_t i = length; i >= 1; --i) scrambled += transformed(i);
    }
    return scrambled;
}

std::string ScramblePassword(std::string_view clear) {
    // Fresh keys for every password set, so one password never gets the same
    // stored form twice.
    std::random_device source;
    std::uniform_int_distribution<unsigned> firstKey(kFirstKeyMin, kFirstKeyMax);
    std::uniform_int_distribution<unsigned> secondKey(kSecondKeyMin, kSecondKeyMax);
    const auto first = static_cast<std::uint8_t>(firstKey(source));
    const auto second = static_cast<std::uint8_t>(secondKey(source));
    return ScrambleText(clear, first, second);
}

std::string PasswordCapitals(std::string_view typed, TextEncoding encoding) {
    if (encoding != TextEncoding::kUtf8) return UpperCase1252(typed);
    std::string capitals(typed);
    for (char& c : capitals) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return capitals;
}

bool PasswordMatches(std::string_view stored, std::string_view typed) {
    if (stored.size() < 2) return true;
    const auto firstKey = static_cast<std::uint8_t>(stored[0]);
    const auto secondKey = static_cast<std::uint8_t>(stored[1]);
    return ScrambleText(typed, firstKey, secondKey) == stored;
}

}  // namespace quorvel
