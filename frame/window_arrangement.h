#pragma once

// Where the Window menu's arrangements put the child windows, in pixels of
// the frame's client area. Plain arithmetic, so that the widgets only move
// windows to the places given here.

#include <vector>

namespace quorvel {

struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const FrameRect&) const = default;
};

// count windows sharing area: one above the other when stacked, otherwise
// side by side. The last one takes what division leaves over, so together
// they fill the area exactly.
std::vector<FrameRect> TileRects(int count, const FrameRect& area, bool stacked);

// count windows cascaded over area, each one step (a title bar's height)
// below and to the right of the one before, so every title bar shows. Each
// window is as large as the area leaves after the steps, and never smaller
// than half of it: when the steps would take more than that, the cascade
// starts again at the top left.
std::vector<FrameRect> CascadeRects(int count, const FrameRect& area, int step);

// count minimized windows lined up along the bottom of area from the left,
// a new row above when one row is full.
std::vector<FrameRect> IconRects(int count, const FrameRect& area, int iconWidth, int iconHeight);

// The rows IconRects needs for count icons.
int IconRows(int count, const FrameRect& area, int iconWidth);

}  // namespace quorvel
