/*
 * Checks the geometry of the channel list window and the channel window by calling the layout
 * functions with plain numbers, so no real window is created. Tables of named cases feed
 * parameterized tests: a row holds an input and the rectangles expected back, while a minimized
 * window must give no layout. The splitter tests start from one finished design layout and either
 * move its bar with MoveSplitter or turn a pointer position over a control into a window position
 * with SplitterDragPosition. Rectangles read left, top, width, height and are compared exactly, so
 * a changed margin fails many rows at once.
 */
#include "frame/window_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace quorvel {

// GoogleTest finds PrintTo by argument-dependent lookup in the namespace of the printed type, and
// that lookup does not see into an unnamed namespace. So the printers for these two types stand in
// quorvel itself and not further down beside the cases.
void PrintTo(const TwipRect& r, std::ostream* os) {
    *os << "{" << r.left << "," << r.top << "," << r.width << "," << r.height << "}";
}
void PrintTo(const TwipSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

namespace {

// Looks at the size only. A negative left or top is legal: the splitter's top is minus the client
// height, for instance -2760.
bool NoneNegative(const TwipRect& r) { return r.width >= 0 && r.height >= 0; }

// ---- channel list window ----

struct ListCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and made of
    // letters, digits or underscores.
    const char* name;
    // Holds, in order, the client size, the show state, the grid box height, the height the list
    // had, and the width of the name column so far. The old list height counts only where the grid
    // box reaches the input line.
    ListWindowInput input;
    // Differs from the input size where a normal window is widened to 1560 or made taller to hold
    // its controls.
    TwipSize client;
    TwipRect gridBox;
    TwipRect lobbyList;
    TwipRect inputLine;
    // Gives way once the topic would fall under 800: at 2400 wide, 2400 - 180 - 90 - 800 = 1330.
    // It stops at 0, as in the maximized window 1000 wide, where the same sum is -70.
    int nameColumn;
    // Takes what the other columns and a further 90 leave: 5790 - 1500 - 180 - 90 = 4020.
    int topicColumn;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ListWindowLayoutTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListWindowLayoutTest, PlacesEveryControlAndTheColumns) {
    const ListCase& c = GetParam();
    const std::optional<ListWindowLayout> layout = LayoutListWindow(c.input);
    // An ASSERT, since the lines below dereference the optional, which is undefined behaviour on
    // an empty one.
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->client, c.client);
    EXPECT_EQ(layout->gridBox, c.gridBox);
    EXPECT_EQ(layout->lobbyList, c.lobbyList);
    EXPECT_EQ(layout->inputLine, c.inputLine);
    EXPECT_EQ(layout->nameColumnWidth, c.nameColumn);
    // The key column is equally wide in every case, so the table has no field for it.
    EXPECT_EQ(layout->keyColumnWidth, 180);
    EXPECT_EQ(layout->topicColumnWidth, c.topicColumn);
    for (const TwipRect& r : {layout->gridBox, layout->lobbyList, layout->inputLine}) {
        EXPECT_TRUE(NoneNegative(r));
    }
}

constexpr WindowShow kNormal = WindowShow::Normal;
constexpr WindowShow kMaximized = WindowShow::Maximized;

// Heights add up from the top: 15 margin, grid box, 30 gap, list, 30 gap, 375 input line, 15
// margin. At 2865 high with a 600 grid box the input line starts at 2865 - 15 - 375 = 2475 and the
// list at 645, which leaves the list 2475 - 30 - 645 = 1800. Where the grid box reaches the input
// line, the old list height is used instead: 3045 + 300 + 30 = 3375 for the input line, and 3375 +
// 375 + 15 = 3765 for a normal window's client height.
INSTANTIATE_TEST_SUITE_P(Sizes, ListWindowLayoutTest,
                         ::testing::Values(
                             // The window as drawn: the lobby list takes what the grid leaves.
                             ListCase{"DesignSize",
                                      {{5790, 2865}, kNormal, 600, 0, 1500},
                                      {5790, 2865},
                                      {0, 15, 5790, 600},
                                      {0, 645, 5790, 1800},
                                      {0, 2475, 5790, 375},
                                      1500,
                                      4020},
                             ListCase{"Wide",
                                      {{12000, 4000}, kNormal, 600, 0, 1500},
                                      {12000, 4000},
                                      {0, 15, 12000, 600},
                                      {0, 645, 12000, 2935},
                                      {0, 3610, 12000, 375},
                                      1500,
                                      10230},
                             // Narrower than its minimum it snaps back; the name column gives way.
                             ListCase{"TooNarrow",
                                      {{1000, 2865}, kNormal, 600, 0, 1500},
                                      {1560, 2865},
                                      {0, 15, 1560, 600},
                                      {0, 645, 1560, 1800},
                                      {0, 2475, 1560, 375},
                                      490,
                                      800},
                             ListCase{"NameColumnGivesWay",
                                      {{2400, 2865}, kNormal, 600, 0, 1500},
                                      {2400, 2865},
                                      {0, 15, 2400, 600},
                                      {0, 645, 2400, 1800},
                                      {0, 2475, 2400, 375},
                                      1330,
                                      800},
                             // Widened again, the name column stays as narrow as it became.
                             ListCase{"NameColumnDoesNotGrowBack",
                                      {{5790, 2865}, kNormal, 600, 0, 1330},
                                      {5790, 2865},
                                      {0, 15, 5790, 600},
                                      {0, 645, 5790, 1800},
                                      {0, 2475, 5790, 375},
                                      1330,
                                      4190},
                             // Less than the gap between grid box and input line: no list at all,
                             // never a negative one.
                             ListCase{"GapUnderThirty",
                                      {{5790, 1050}, kNormal, 600, 900, 1500},
                                      {5790, 1065},
                                      {0, 15, 5790, 600},
                                      {0, 645, 5790, 0},
                                      {0, 675, 5790, 375},
                                      1500,
                                      4020},
                             ListCase{"GapOfExactlyThirty",
                                      {{5790, 1065}, kNormal, 600, 900, 1500},
                                      {5790, 1065},
                                      {0, 15, 5790, 600},
                                      {0, 645, 5790, 0},
                                      {0, 675, 5790, 375},
                                      1500,
                                      4020},
                             // A grid box reaching the input line: the list keeps its height and
                             // the window grows under it.
                             ListCase{"GridReachesInputLine",
                                      {{5790, 2865}, kNormal, 3000, 300, 1500},
                                      {5790, 3765},
                                      {0, 15, 5790, 3000},
                                      {0, 3045, 5790, 300},
                                      {0, 3375, 5790, 375},
                                      1500,
                                      4020},
                             // Maximized, the frame is the system's: neither snapped nor fitted.
                             ListCase{"MaximizedKeepsItsHeight",
                                      {{5790, 2865}, kMaximized, 3000, 300, 1500},
                                      {5790, 2865},
                                      {0, 15, 5790, 3000},
                                      {0, 3045, 5790, 300},
                                      {0, 3375, 5790, 375},
                                      1500,
                                      4020},
                             ListCase{"MaximizedTiny",
                                      {{1000, 200}, kMaximized, 600, 300, 1500},
                                      {1000, 200},
                                      {0, 15, 1000, 600},
                                      {0, 645, 1000, 300},
                                      {0, 975, 1000, 375},
                                      0,
                                      800},
                             ListCase{"NoClientAtAll",
                                      {{0, 0}, kNormal, 0, 0, 1500},
                                      {1560, 465},
                                      {0, 15, 1560, 0},
                                      {0, 45, 1560, 0},
                                      {0, 75, 1560, 375},
                                      490,
                                      800}),
                         [](const auto& info) { return std::string(info.param.name); });

// No value at all, instead of a layout made from the 300 by 100 given here, which a normal window
// would have had widened to 1560.
TEST(ListWindowLayout, LeavesAMinimizedWindowAlone) {
    EXPECT_FALSE(LayoutListWindow({{300, 100}, WindowShow::Minimized, 600, 0, 1500}).has_value());
}

// ---- channel window ----

struct ChannelCase {
    const char* name;
    // Client size, show state, bar position and, as a fourth value that may be left out, the
    // client width at the last layout. Without the fourth the bar stays where it is given, apart
    // from its limits.
    ChannelWindowInput input;
    TwipSize client;
    // With an earlier width given, the messages take the whole change: from 7335 to 12000 the bar
    // moves by 4665 from 5040 to 9705, and the member list stays 2250 wide. At 2500 the same sum
    // gives 205, which is raised to 1200. At 1500 the member list's limit wins over that 1200 and
    // puts the bar at 1005.
    TwipRect messageArea;
    // The bar reaches one client height above the window and one below it: at 2760 high its top is
    // -2760 and its height 3 * 2760 = 8280.
    TwipRect splitter;
    // Takes the width right of the bar, 7335 - 5040 - 45 = 2250. A normal window keeps at least
    // 480 for it; a maximized one can go below, as with 255 at a width of 300.
    TwipRect memberList;
    TwipRect inputLine;
};

void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }

class ChannelWindowLayoutTest : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelWindowLayoutTest, PlacesEveryControl) {
    const ChannelCase& c = GetParam();
    const std::optional<ChannelWindowLayout> layout = LayoutChannelWindow(c.input);
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->client, c.client);
    EXPECT_EQ(layout->messageArea, c.messageArea);
    EXPECT_EQ(layout->splitter, c.splitter);
    EXPECT_EQ(layout->memberList, c.memberList);
    EXPECT_EQ(layout->inputLine, c.inputLine);
    // The bar position is returned twice, as a number and inside the rectangle, and the two must
    // agree.
    EXPECT_EQ(layout->splitterLeft, c.splitter.left);
    for (const TwipRect& r :
         {layout->messageArea, layout->splitter, layout->memberList, layout->inputLine}) {
        EXPECT_TRUE(NoneNegative(r));
    }
}

// Rows without an earlier width. The message area gets the client height less 15 above, a 30 gap
// and the 375 input line: 2760 - 420 = 2340. For the maximized window 200 high that would be -220,
// so it gets 0. At 5400 wide the bar is pulled from 5040 to 5400 - 495 = 4905, and the window
// becomes 4905 + 45 + 480 = 5430. Maximized, the width cannot grow, so the bar stops earlier, at
// 6000 - 45 - 480 = 5475.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ChannelWindowLayoutTest,
    ::testing::Values(ChannelCase{"DesignSize",
                                  {{7335, 2760}, kNormal, 5040},
                                  {7335, 2760},
                                  {0, 15, 5040, 2340},
                                  {5040, -2760, 45, 8280},
                                  {5085, 15, 2250, 2340},
                                  {0, 2385, 7335, 375}},
                      ChannelCase{"Large",
                                  {{12000, 6000}, kNormal, 5040},
                                  {12000, 6000},
                                  {0, 15, 5040, 5580},
                                  {5040, -6000, 45, 18000},
                                  {5085, 15, 6915, 5580},
                                  {0, 5625, 12000, 375}},
                      // Lower than its minimum it snaps back.
                      ChannelCase{"TooLow",
                                  {{7335, 600}, kNormal, 5040},
                                  {7335, 1140},
                                  {0, 15, 5040, 720},
                                  {5040, -1140, 45, 3420},
                                  {5085, 15, 2250, 720},
                                  {0, 765, 7335, 375}},
                      // Narrowed past the member list: the bar moves to the limit and the
                      // window grows by the bar's overhang, so the list keeps its minimum.
                      ChannelCase{"NarrowedPastTheMemberList",
                                  {{5400, 2760}, kNormal, 5040},
                                  {5430, 2760},
                                  {0, 15, 4905, 2340},
                                  {4905, -2760, 45, 8280},
                                  {4950, 15, 480, 2340},
                                  {0, 2385, 5430, 375}},
                      ChannelCase{"BarLeftOfTheWindow",
                                  {{7335, 2760}, kNormal, -500},
                                  {7335, 2760},
                                  {0, 15, 0, 2340},
                                  {0, -2760, 45, 8280},
                                  {45, 15, 7290, 2340},
                                  {0, 2385, 7335, 375}},
                      // Maximized: the frame stays; the bar stops where the list keeps 480.
                      ChannelCase{"MaximizedNarrowed",
                                  {{6000, 3000}, kMaximized, 5600},
                                  {6000, 3000},
                                  {0, 15, 5475, 2580},
                                  {5475, -3000, 45, 9000},
                                  {5520, 15, 480, 2580},
                                  {0, 2625, 6000, 375}},
                      ChannelCase{"MaximizedTiny",
                                  {{300, 200}, kMaximized, 5040},
                                  {300, 200},
                                  {0, 15, 0, 0},
                                  {0, -200, 45, 600},
                                  {45, 15, 255, 0},
                                  {0, 45, 300, 375}}),
    [](const auto& info) { return std::string(info.param.name); });

// The window was last laid out 7335 wide with the bar at 5040, the member
// list 2250 wide; then its frame was made wider or narrower.
INSTANTIATE_TEST_SUITE_P(
    Resized, ChannelWindowLayoutTest,
    ::testing::Values(ChannelCase{"WiderGivesTheRoomToTheMessages",
                                  {{12000, 2760}, kNormal, 5040, 7335},
                                  {12000, 2760},
                                  {0, 15, 9705, 2340},
                                  {9705, -2760, 45, 8280},
                                  {9750, 15, 2250, 2340},
                                  {0, 2385, 12000, 375}},
                      ChannelCase{"NarrowerTakesItFromTheMessages",
                                  {{5400, 2760}, kNormal, 5040, 7335},
                                  {5400, 2760},
                                  {0, 15, 3105, 2340},
                                  {3105, -2760, 45, 8280},
                                  {3150, 15, 2250, 2340},
                                  {0, 2385, 5400, 375}},
                      // The messages keep 1200; then the member list gives way.
                      ChannelCase{"NarrowerThanTheMessagesMinimum",
                                  {{2500, 2760}, kNormal, 5040, 7335},
                                  {2500, 2760},
                                  {0, 15, 1200, 2340},
                                  {1200, -2760, 45, 8280},
                                  {1245, 15, 1255, 2340},
                                  {0, 2385, 2500, 375}},
                      // Past both minimums the old rule holds: the window grows back.
                      ChannelCase{"NarrowerThanBothMinimums",
                                  {{1500, 2760}, kNormal, 5040, 7335},
                                  {1530, 2760},
                                  {0, 15, 1005, 2340},
                                  {1005, -2760, 45, 8280},
                                  {1050, 15, 480, 2340},
                                  {0, 2385, 1530, 375}},
                      ChannelCase{"MaximizedGivesTheRoomToTheMessagesToo",
                                  {{12000, 2760}, kMaximized, 5040, 7335},
                                  {12000, 2760},
                                  {0, 15, 9705, 2340},
                                  {9705, -2760, 45, 8280},
                                  {9750, 15, 2250, 2340},
                                  {0, 2385, 12000, 375}}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the design size, so it is the show state and not a small size that yields no layout.
TEST(ChannelWindowLayout, LeavesAMinimizedWindowAlone) {
    EXPECT_FALSE(LayoutChannelWindow({{7335, 2760}, WindowShow::Minimized, 5040}).has_value());
}

// ---- the splitter bar ----

ChannelWindowLayout DesignLayout() {
    // The dereference relies on getting a layout for these numbers, which the DesignSize case
    // checks.
    return *LayoutChannelWindow({{7335, 2760}, WindowShow::Normal, 5040});
}

struct SplitterCase {
    const char* name;
    WindowShow show;
    // The pointer position given to MoveSplitter. The bar goes 15 to the left of it, so 3000 gives
    // 2985, and it is held at 0: a pointer at 10 would otherwise give -5.
    int x;
    // Grows when too little is left on the right: for 7000 the member list starts at 7030 and
    // needs 480, so the width becomes 7510. Maximized it stays 7335, and the bar is held at 7335 -
    // 525 = 6810.
    int clientWidth;
    int splitterLeft;
    TwipRect memberList;
};

void PrintTo(const SplitterCase& c, std::ostream* os) { *os << c.name; }

class MoveSplitterTest : public ::testing::TestWithParam<SplitterCase> {};

TEST_P(MoveSplitterTest, PutsTheBarAndItsNeighbours) {
    const SplitterCase& c = GetParam();
    const ChannelWindowLayout layout = MoveSplitter(DesignLayout(), c.show, c.x);
    EXPECT_EQ(layout.client, (TwipSize{c.clientWidth, 2760}));
    EXPECT_EQ(layout.splitterLeft, c.splitterLeft);
    EXPECT_EQ(layout.splitter, (TwipRect{c.splitterLeft, -2760, 45, 8280}));
    // The move changes only left edges and widths; the 2340 height must carry over from the design
    // layout.
    EXPECT_EQ(layout.messageArea, (TwipRect{0, 15, c.splitterLeft, 2340}));
    EXPECT_EQ(layout.memberList, c.memberList);
    EXPECT_EQ(layout.inputLine, (TwipRect{0, 2385, c.clientWidth, 375}));
}

INSTANTIATE_TEST_SUITE_P(
    Positions, MoveSplitterTest,
    ::testing::Values(
        SplitterCase{"Middle", kNormal, 3000, 7335, 2985, {3030, 15, 4305, 2340}},
        // Within 600 of the outer right edge the window widens, so that the
        // member list starts exactly there.
        SplitterCase{"NearTheRightEdge", kNormal, 7000, 7510, 6985, {7030, 15, 480, 2340}},
        SplitterCase{"PastTheRightEdge", kNormal, 9000, 9510, 8985, {9030, 15, 480, 2340}},
        SplitterCase{"NearTheLeftEdge", kNormal, 10, 7335, 0, {45, 15, 7290, 2340}},
        SplitterCase{"PastTheLeftEdge", kNormal, -200, 7335, 0, {45, 15, 7290, 2340}},
        SplitterCase{
            "MaximizedNearTheRightEdge", kMaximized, 7000, 7335, 6810, {6855, 15, 480, 2340}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DragCase {
    const char* name;
    DragOver over;
    // Counted from the left edge of the control under the pointer. The member list starts at 5085,
    // so 100 there means 5185 in the window, while the input line starts at 0 and its value passes
    // unchanged.
    int x;
    // Empty means that the pointer gives no new position, as over the bar itself.
    std::optional<int> position;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class SplitterDragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(SplitterDragTest, HandsOnThePointerInClientCoordinates) {
    const DragCase& c = GetParam();
    EXPECT_EQ(SplitterDragPosition(DesignLayout(), c.over, c.x), c.position);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, SplitterDragTest,
    ::testing::Values(DragCase{"Window", DragOver::Window, 1000, 1000},
                      DragCase{"InputLine", DragOver::InputLine, 1000, 1000},
                      DragCase{"MemberList", DragOver::MemberList, 100, 5185},
                      // Over the message area the bar lands 45 further right.
                      DragCase{"MessageArea", DragOver::MessageArea, 1000, 1045},
                      DragCase{"TheBarItself", DragOver::Splitter, 20, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
