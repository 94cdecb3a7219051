#pragma once

// The program icon's pictures as the toolkit keeps a window icon's pixels:
// 32-bit premultiplied ARGB, one word a pixel, rows without padding. Made at
// build time from icons/quorvel-<size>.png by quorvel_icon_pixels, so that a
// start builds the icon without decoding a single picture.

#include <array>

namespace quorvel {

struct IconPixels {
    int size;                     // width and height
    const unsigned char* pixels;  // size * size words, aligned for them
};

extern const std::array<IconPixels, 6> kProgramIconPixels;

}  // namespace quorvel
