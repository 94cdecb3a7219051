/*
 * Computes rectangles for tiled, cascaded and minimized child windows, in window order and without
 * touching a widget. Tiles and cascades start at the area's top left, icons at its bottom left.
 */
#include "frame/window_arrangement.h"

#include <algorithm>

namespace quorvel {

std::vector<FrameRect> TileRects(int count, const FrameRect& area, bool stacked) {
    std::vector<FrameRect> rects;
    if (count <= 0) return rects;
    const int length = stacked ? area.height : area.width;
    const int share = length / count;
    for (int i = 0; i < count; ++i) {
        const int start = i * share;
        // A length of 100 for three windows gives 33, 33 and 34.
        const int size = i == count - 1 ? length - start : share;
        if (stacked) {
            rects.push_back({area.x, area.y + start, area.width, size});
        } else {
            rects.push_back({area.x + start, area.y, size, area.height});
        }
    }
    return rects;
}

std::vector<FrameRect> CascadeRects(int count, const FrameRect& area, int step) {
    std::vector<FrameRect> rects;
    if (count <= 0) return rects;
    step = std::max(1, step);
    // Steps taken within one run, at most what half the shorter side holds.
    const int roomForSteps = std::min(area.width, area.height) / 2;
    // Ten windows in 400 by 300 with step 20: 150 / 20 allows 7 steps, so each is 260 by 160 and
    // the ninth is back at offset 0. The early return for count <= 0 keeps the upper bound from
    // going below 0.
    const int stepsPerRun = std::clamp(roomForSteps / step, 0, count - 1);
    const int width = area.width - stepsPerRun * step;
    const int height = area.height - stepsPerRun * step;
    for (int i = 0; i < count; ++i) {
        const int offset = (i % (stepsPerRun + 1)) * step;
        rects.push_back({area.x + offset, area.y + offset, width, height});
    }
    return rects;
}

int IconRows(int count, const FrameRect& area, int iconWidth) {
    if (count <= 0) return 0;
    const int perRow = std::max(1, area.width / std::max(1, iconWidth));
    // Rounds up: 7 icons at 3 per row need 3 rows.
    return (count + perRow - 1) / perRow;
}

std::vector<FrameRect> IconRects(int count, const FrameRect& area, int iconWidth, int iconHeight) {
    std::vector<FrameRect> rects;
    // Must match IconRows; at least one per row also keeps the divisions below from dividing by
    // zero.
    const int perRow = std::max(1, area.width / std::max(1, iconWidth));
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow;
        const int column = i % perRow;
        rects.push_back({area.x + column * iconWidth, area.y + area.height - (row + 1) * iconHeight,
                         iconWidth, iconHeight});
    }
    return rects;
}

}  // namespace quorvel
