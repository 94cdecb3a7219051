// Where the Window menu's arrangements put the child windows.
#include "frame/window_arrangement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

struct TileCase {
    const char* name;
    int count;
    bool stacked;
    std::vector<FrameRect> expected;
};

class TileTest : public ::testing::TestWithParam<TileCase> {};

TEST_P(TileTest, WindowsShareTheAreaWithoutGapOrOverlap) {
    const TileCase& c = GetParam();
    EXPECT_EQ(TileRects(c.count, {10, 20, 300, 200}, c.stacked), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TileTest,
    ::testing::Values(
        TileCase{"None", 0, true, {}}, TileCase{"OneStacked", 1, true, {{10, 20, 300, 200}}},
        TileCase{"OneSideBySide", 1, false, {{10, 20, 300, 200}}},
        TileCase{"ThreeOneAboveTheOther",
                 3,
                 true,
                 {{10, 20, 300, 66}, {10, 86, 300, 66}, {10, 152, 300, 68}}},
        TileCase{"ThreeSideBySide",
                 3,
                 false,
                 {{10, 20, 100, 200}, {110, 20, 100, 200}, {210, 20, 100, 200}}},
        TileCase{"TwoSideBySideOddWidth", 2, false, {{10, 20, 150, 200}, {160, 20, 150, 200}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CascadeCase {
    const char* name;
    int count;
    std::vector<FrameRect> expected;
};

class CascadeTest : public ::testing::TestWithParam<CascadeCase> {};

// An area of 300 by 200 from (10, 20), a title bar 25 high.
TEST_P(CascadeTest, WindowsStepDownAndKeepAUsefulSize) {
    const CascadeCase& c = GetParam();
    EXPECT_EQ(CascadeRects(c.count, {10, 20, 300, 200}, 25), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CascadeTest,
    ::testing::Values(CascadeCase{"None", 0, {}},
                      CascadeCase{"OneTakesTheWholeArea", 1, {{10, 20, 300, 200}}},
                      CascadeCase{"ThreeStepDown",
                                  3,
                                  {{10, 20, 250, 150}, {35, 45, 250, 150}, {60, 70, 250, 150}}},
                      // Half of 200 holds four steps; the sixth starts again.
                      CascadeCase{"SixStartAgainAtTheTop",
                                  6,
                                  {{10, 20, 200, 100},
                                   {35, 45, 200, 100},
                                   {60, 70, 200, 100},
                                   {85, 95, 200, 100},
                                   {110, 120, 200, 100},
                                   {10, 20, 200, 100}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct IconCase {
    const char* name;
    int count;
    int rows;
    std::vector<FrameRect> expected;
};

class IconTest : public ::testing::TestWithParam<IconCase> {};

TEST_P(IconTest, MinimizedWindowsLineUpAlongTheBottom) {
    const IconCase& c = GetParam();
    const FrameRect area{0, 0, 250, 300};
    EXPECT_EQ(IconRects(c.count, area, 100, 30), c.expected);
    EXPECT_EQ(IconRows(c.count, area, 100), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IconTest,
    ::testing::Values(IconCase{"None", 0, 0, {}},
                      IconCase{"OneRow", 2, 1, {{0, 270, 100, 30}, {100, 270, 100, 30}}},
                      // Two fit in 250 pixels; the third starts a row above.
                      IconCase{"SecondRowAbove",
                               3,
                               2,
                               {{0, 270, 100, 30}, {100, 270, 100, 30}, {0, 240, 100, 30}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
