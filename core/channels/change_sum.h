#pragma once

// The change sum of a polled list: the sum of the character codes of what was
// read, reduced modulo 32512 after every addition so it always fits a signed
// 16-bit number. A list is redrawn only when its sum differs from the one of
// its last redraw; -1, which no scan can give, forces the first redraw.

#include <cstdint>
#include <string>

namespace quorvel {

inline constexpr int kChangeSumModulus = 32512;

std::int16_t AddToChangeSum(std::int16_t sum, const std::string& text);
std::int16_t AddToChangeSum(std::int16_t sum, int value);

}  // namespace quorvel
