#pragma once

// Window measures are kept in twips, the unit the program's forms were drawn
// in; the screen has 15 of them to a pixel.

namespace quorvel {

inline constexpr int kTwipsPerPixel = 15;

constexpr int Pixels(int twips) { return twips / kTwipsPerPixel; }
constexpr int Twips(int pixels) { return pixels * kTwipsPerPixel; }

}  // namespace quorvel
