#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/text_encoding.h"

namespace quorvel {

// The channel password form every copy reads: two key bytes, then the
// password's characters each XORed with (key1 + i * key2) mod 256, in reversed
// order when key1 is above the threshold. The threshold is not stored, so
// every copy must agree on it; the key ranges only matter to the writer.
inline constexpr std::uint8_t kScrambleOrderThreshold = 127;
inline constexpr std::uint8_t kFirstKeyMin = 0;
inline constexpr std::uint8_t kFirstKeyMax = 255;
inline constexpr std::uint8_t kSecondKeyMin = 1;
inline constexpr std::uint8_t kSecondKeyMax = 31;

std::string ScrambleText(std::string_view clear, std::uint8_t firstKey, std::uint8_t secondKey);
// Draws both keys from the system's random source.
std::string ScramblePassword(std::string_view clear);
// The capitals a password is scrambled in: every copy compares passwords in
// capitals. On a Windows-1252 root those of Windows-1252, as always. On a
// UTF-8 root only ASCII letters rise: that keeps an ASCII password's stored
// form byte for byte what it always was, and Windows-1252 capitals would
// rewrite the bytes of a multi-byte character into those of another one.
std::string PasswordCapitals(std::string_view typed, TextEncoding encoding);
// A stored form shorter than two characters admits everybody.
bool PasswordMatches(std::string_view stored, std::string_view typed);

}  // namespace quorvel
