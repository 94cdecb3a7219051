#pragma once

// The program icon's pictures as a window icon is handed to the window
// system: 32-bit ARGB (not premultiplied), one word a pixel, rows without
// padding. Made at build time from icons/quorvel-<size>.png by
// quorvel_icon_pixels, so that a start builds the icon without decoding a
// single picture, and the window system gets them without a conversion.

#include <array>

namespace quorvel {

struct IconPixels {
    int size;                     // width and height
    const unsigned char* pixels;  // size * size words, aligned for them
};

extern const std::array<IconPixels, 6> kProgramIconPixels;

}  // namespace quorvel
