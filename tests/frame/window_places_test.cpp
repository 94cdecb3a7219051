// Where the main window and the channel windows open again: the decisions
// on what is kept, the screens and the bounded list, and the file behind them.
#include "frame/window_places.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::ReadBytes;
using test::TempChatRoot;
using test::WriteBytes;

struct MainCase {
    const char* name;
    FrameRect stored;
    std::vector<FrameRect> screens;
    // When true, the place must come back unchanged, with its size and its maximized flag; nothing
    // is moved or shrunk to fit.
    bool restored;
};

class MainWindowTest : public ::testing::TestWithParam<MainCase> {};

// One single screen must hold the whole rectangle. 1100 + 600 = 1700 fits on the second screen,
// which ends at 1824, while 900 + 300 = 1200 crosses the seam at 1024 and is refused, although the
// two screens cover it together. Edges may coincide.
TEST_P(MainWindowTest, ComesBackOnlyWhollyOnAScreenThereIsNow) {
    const MainCase& c = GetParam();
    const MainWindowPlace stored{c.stored, true};
    const std::optional<MainWindowPlace> place = RestoredMainWindow(stored, c.screens);
    if (c.restored) {
        EXPECT_EQ(place, stored);
    } else {
        EXPECT_EQ(place, std::nullopt);
    }
}

// A 1024 by 768 screen, and a second one of 800 by 600 to its right.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowTest,
    ::testing::Values(
        MainCase{"InsideTheScreen", {100, 50, 600, 400}, {{0, 0, 1024, 768}}, true},
        MainCase{"FillsTheScreenExactly", {0, 0, 1024, 768}, {{0, 0, 1024, 768}}, true},
        MainCase{"OnTheSecondScreen",
                 {1100, 100, 600, 400},
                 {{0, 0, 1024, 768}, {1024, 0, 800, 600}},
                 true},
        MainCase{"SecondScreenGone", {1100, 100, 600, 400}, {{0, 0, 1024, 768}}, false},
        MainCase{"HangsOverTheRightEdge", {700, 50, 600, 400}, {{0, 0, 1024, 768}}, false},
        MainCase{"AboveTheTop", {100, -10, 600, 400}, {{0, 0, 1024, 768}}, false},
        MainCase{"AcrossTwoScreens",
                 {900, 100, 300, 300},
                 {{0, 0, 1024, 768}, {1024, 0, 800, 600}},
                 false},
        MainCase{"NoScreenAtAll", {100, 50, 600, 400}, {}, false},
        MainCase{"EmptySize", {100, 50, 0, 400}, {{0, 0, 1024, 768}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindowTest, NothingStoredGivesTheDefaultPlace) {
    EXPECT_EQ(RestoredMainWindow(std::nullopt, {{0, 0, 1024, 768}}), std::nullopt);
}

struct ClampCase {
    const char* name;
    FrameRect rect;
    FrameRect expected;
};

class ClampTest : public ::testing::TestWithParam<ClampCase> {};

// A client area of 500 by 300.
TEST_P(ClampTest, ChannelWindowEndsUpWhollyInTheClientArea) {
    const ClampCase& c = GetParam();
    EXPECT_EQ(ClampIntoArea(c.rect, {0, 0, 500, 300}), c.expected);
}

// Unlike the main window, a channel window is made to fit. 400 + 200 passes 500, so left becomes
// 300, and 250 + 100 passes 300, so top becomes 200. The size is kept unless it exceeds the area:
// 800 wide is cut to 500, which leaves only 0 for left.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClampTest,
    ::testing::Values(ClampCase{"AlreadyInside", {20, 30, 200, 100}, {20, 30, 200, 100}},
                      ClampCase{
                          "PastTheRightAndBottom", {400, 250, 200, 100}, {300, 200, 200, 100}},
                      ClampCase{"LeftOfAndAboveTheArea", {-50, -20, 200, 100}, {0, 0, 200, 100}},
                      ClampCase{"WiderThanTheArea", {10, 10, 800, 100}, {0, 10, 500, 100}},
                      ClampCase{"LargerThanTheArea", {60, 70, 900, 700}, {0, 0, 500, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelWindowPlaceTest, SeenChannelGetsItsPlaceClampedOthersNone) {
    WindowPlaces places;
    RememberChannelWindow(places, "General", {400, 250, 200, 100});
    const FrameRect area{0, 0, 500, 300};
    // RememberChannelWindow is given no area, so the fit is worked out at lookup, against the area
    // of that moment.
    EXPECT_EQ(ChannelWindowPlaceIn(places, "General", area), (FrameRect{300, 200, 200, 100}));
    // Names match without regard to case, but only in full: the longer Generals below finds
    // nothing.
    EXPECT_EQ(ChannelWindowPlaceIn(places, "gENERAL", area), (FrameRect{300, 200, 200, 100}));
    EXPECT_EQ(ChannelWindowPlaceIn(places, "Generals", area), std::nullopt);
    // A frame that has no client area yet leaves the window to the default.
    EXPECT_EQ(ChannelWindowPlaceIn(places, "General", {0, 0, 0, 0}), std::nullopt);
}

TEST(ChannelWindowPlaceTest, ClosingAgainMovesTheChannelToTheFrontWithItsNewPlace) {
    WindowPlaces places;
    RememberChannelWindow(places, "One", {1, 1, 10, 10});
    RememberChannelWindow(places, "Two", {2, 2, 20, 20});
    RememberChannelWindow(places, "one", {3, 3, 30, 30});
    // The list runs from the latest closed to the earliest. Saving a channel again replaces its
    // entry, spelling of the name included, so it appears once.
    const std::vector<ChannelWindowPlace> expected{{"one", {3, 3, 30, 30}},
                                                   {"Two", {2, 2, 20, 20}}};
    EXPECT_EQ(places.channels, expected);
}

TEST(ChannelWindowPlaceTest, TheChannelUsedLongestAgoGoesBeyondTheBound) {
    WindowPlaces places;
    // One turn more than the bound allows, so exactly one entry must go, and that is the oldest,
    // Channel 0.
    for (std::size_t i = 0; i <= kRememberedChannelWindows; ++i) {
        RememberChannelWindow(places, "Channel " + std::to_string(i),
                              {static_cast<int>(i), 0, 100, 100});
    }
    ASSERT_EQ(places.channels.size(), kRememberedChannelWindows);
    EXPECT_EQ(places.channels.front().longName,
              "Channel " + std::to_string(kRememberedChannelWindows));
    EXPECT_EQ(places.channels.back().longName, "Channel 1");
    EXPECT_EQ(ChannelWindowPlaceIn(places, "Channel 0", {0, 0, 500, 500}), std::nullopt);
}

TEST(ChannelWindowPlaceTest, UnkeepableEntriesAreNotKept) {
    WindowPlaces places;
    RememberChannelWindow(places, "", {1, 1, 10, 10});
    // One side of zero is enough for the entry to be dropped.
    RememberChannelWindow(places, "Flat", {1, 1, 10, 0});
    // A line break would plant a line of its own in the file.
    RememberChannelWindow(places, "Evil\r\n1=0,0,9,9,Planted", {1, 1, 10, 10});
    EXPECT_TRUE(places.channels.empty());
}

TEST(WindowPlaceTextTest, WhatIsWrittenReadsBackTheSame) {
    WindowPlaces places;
    places.main = MainWindowPlace{{-8, 12, 1200, 700}, true};
    // A name with commas and blanks inside, and accented bytes.
    RememberChannelWindow(places, "Caf\xE9, bar and grill", {5, 6, 300, 200});
    RememberChannelWindow(places, "Quiet", {0, 0, 400, 250});
    const std::string text = FormatWindowPlaces(places);
    // Channels are numbered from 1, the latest first. The name comes last on its line, so its
    // commas need no quoting: whatever follows the fourth number is the name. In the literal, the
    // comma after \xE9 also ends the hex escape.
    EXPECT_EQ(text,
              "[Main]\r\nPlace=-8,12,1200,700\r\nMaximized=True\r\n[Channels]\r\n"
              "1=0,0,400,250,Quiet\r\n2=5,6,300,200,Caf\xE9, bar and grill\r\n");
    EXPECT_EQ(ParseWindowPlaces(text), places);
}

TEST(WindowPlaceTextTest, LinesThatCannotBeReadArePassedOver) {
    const WindowPlaces places = ParseWindowPlaces(
        "[Main]\nPlace=10,20,abc,400\nMaximized=True\n"
        "[Channels]\n1=1,2,3\n2=1,2,30,40,Kept\n3=1,2,30,40,\n4=1,2,-5,40,Flat\n");
    EXPECT_EQ(places.main, std::nullopt);
    // Each entry is judged alone. Entry 1 has three numbers and no name, entry 3 lacks the name
    // and entry 4 has a negative width. The main place has abc for a width, so its Maximized line
    // does not count either. Bare line feeds are accepted as line ends.
    const std::vector<ChannelWindowPlace> expected{{"Kept", {1, 2, 30, 40}}};
    EXPECT_EQ(places.channels, expected);
}

TEST(WindowPlaceFileTest, EachSaveKeepsWhatTheOthersStored) {
    const TempChatRoot dir;
    // The configuration directory may not exist before the first save.
    const WindowPlaceFile file(dir.root() + "config/quorvel/windows.ini");
    // A file that does not exist reads as no places, not as an error.
    EXPECT_EQ(file.Read(), WindowPlaces{});
    file.SaveChannelWindow("Lounge", {10, 20, 300, 200});
    // Another copy of the same person closes its window meanwhile.
    const WindowPlaceFile other(file.file());
    other.SaveChannelWindow("Desk", {30, 40, 350, 250});
    // The other object has saved since this one last did, so the save must start from what the
    // file holds now; written from memory alone, it would lose Desk.
    file.SaveMainWindow({{50, 60, 900, 600}, false});

    WindowPlaces expected;
    expected.main = MainWindowPlace{{50, 60, 900, 600}, false};
    // Desk was closed after Lounge and so stands before it.
    expected.channels = {{"Desk", {30, 40, 350, 250}}, {"Lounge", {10, 20, 300, 200}}};
    EXPECT_EQ(file.Read(), expected);
}

TEST(WindowPlaceFileTest, NoFileNameRemembersNothing) {
    const WindowPlaceFile file("");
    file.SaveMainWindow({{50, 60, 900, 600}, false});
    EXPECT_EQ(file.Read(), WindowPlaces{});
}

TEST(WindowPlaceFileTest, HandEditedFileIsReadAsFarAsItCanBe) {
    const TempChatRoot dir;
    const std::string path = dir.root() + "windows.ini";
    WriteBytes(path, "[channels]\n2 = 7,8,90,60,Hand Made\n");
    const WindowPlaceFile file(path);
    file.SaveChannelWindow("New", {1, 2, 30, 40});
    // A save writes the whole file in its standard form: the spelling of the header, the blanks
    // around the equals sign and the line ends are replaced, and the entries are numbered again.
    // The old entry stays number 2 because New goes before it. With no main window stored, no Main
    // section is written.
    EXPECT_EQ(ReadBytes(path), "[Channels]\r\n1=1,2,30,40,New\r\n2=7,8,90,60,Hand Made\r\n");
}

}  // namespace
}  // namespace quorvel
