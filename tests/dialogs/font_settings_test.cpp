// The fonts' stored form and what the font window does with it: reading,
// saving, resetting, choosing, and handing the fonts to every open window.
#include "dialogs/font_settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "core/settings/ini.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;

// The parameters follow the order of the fields in a stored entry, so a row of a table can be
// compared with its string from left to right.
FontAttributes Font(std::string name, float size, bool bold, bool italic, bool underline,
                    bool strikethru, std::int32_t color) {
    return {std::move(name), size, bold, italic, underline, strikethru, color};
}

// One pair serves both directions: the font must produce the entry, and the entry must produce the
// font.
struct RoundTripCase {
    FontAttributes font;
    std::string entry;
};

class FontEntryRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(FontEntryRoundTripTest, WritesTheSevenFieldsAndReadsThemBack) {
    const RoundTripCase& c = GetParam();
    EXPECT_EQ(FontEntry(c.font), c.entry);
    // Read over a font that differs in every attribute, so that nothing
    // passes for having been read when it was only left alone.
    const FontAttributes other = Font("Other", 30, !c.font.FontBold, !c.font.FontItalic,
                                      !c.font.FontUnderline, !c.font.FontStrikethru, 12345);
    EXPECT_EQ(ParseFontEntry(c.entry, other), c.font);
}

// A system colour sets the sign bit, so kSystemColorFlag | 18 is stored as -2147483648 + 18 =
// -2147483630. Sizes are written without an exponent, even 1e-35, because the parser does not
// accept one: see the "1e3" row of the malformed entries.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontEntryRoundTripTest,
    ::testing::Values(RoundTripCase{FontAttributes{}, "MS Sans Serif;8.25;1;0;0;0;-2147483640"},
                      RoundTripCase{Font("DejaVu Sans", 12, false, true, false, false, 255),
                                    "DejaVu Sans;12;0;1;0;0;255"},
                      RoundTripCase{Font("Courier New", 10.5F, true, true, true, true, 0xFF0000),
                                    "Courier New;10.5;1;1;1;1;16711680"},
                      RoundTripCase{Font("Small Fonts", 6.75F, false, false, true, false, 0),
                                    "Small Fonts;6.75;0;0;1;0;0"},
                      // The button-text system colour, and a size a dialog may give.
                      RoundTripCase{
                          Font("Arial", 9.6F, false, false, false, true, kSystemColorFlag | 18),
                          "Arial;9.6;0;0;0;1;-2147483630"},
                      // A hand-edited file may give a size that needs many digits.
                      RoundTripCase{Font("Tiny", 1e-35F, false, false, false, false, 0),
                                    "Tiny;0.00000000000000000000000000000000001;0;0;0;0;0"}));

// The starting font is MS Sans Serif, 8.25, bold, in the window-text colour. Any of these values
// in an expected font may therefore mean that the field was left alone.
struct ParseCase {
    std::string entry;
    FontAttributes expected;  // read over the starting font
};

class FontEntryParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FontEntryParseTest, ABadFieldLeavesItsAttributeAsItWas) {
    EXPECT_EQ(ParseFontEntry(GetParam().entry, FontAttributes{}), GetParam().expected);
}

// Marks the rows in which the colour field is refused and the starting colour stays.
constexpr std::int32_t kText = kWindowTextColor;

// Sizes that are zero, negative, not a number, in exponent form or as large as 5000 keep 8.25. For
// flags, "2" counts as true and "x" leaves the attribute alone. A colour is its leading number, so
// " 77red" gives 77 and "red" gives 0, whereas a number out of range keeps the old colour:
// 16777216 is one more than 0xFFFFFF.
INSTANTIATE_TEST_SUITE_P(
    Malformed, FontEntryParseTest,
    ::testing::Values(
        // Name and size only: the colour is the leading number of the size.
        ParseCase{"Arial;10", Font("Arial", 8.25F, true, false, false, false, 10)},
        ParseCase{"Arial", Font("MS Sans Serif", 8.25F, true, false, false, false, 0)},
        ParseCase{"", Font("MS Sans Serif", 8.25F, true, false, false, false, 0)},
        ParseCase{";12;0;1;0;0;255", Font("MS Sans Serif", 12, false, true, false, false, 255)},
        ParseCase{"Arial;big;0;1;1;0;255", Font("Arial", 8.25F, false, true, true, false, 255)},
        ParseCase{"Arial;0;0;0;0;0;255", Font("Arial", 8.25F, false, false, false, false, 255)},
        ParseCase{"Arial;-4;0;0;0;0;255", Font("Arial", 8.25F, false, false, false, false, 255)},
        ParseCase{"Arial;nan;0;0;0;0;255", Font("Arial", 8.25F, false, false, false, false, 255)},
        ParseCase{"Arial;1e3;0;0;0;0;255", Font("Arial", 8.25F, false, false, false, false, 255)},
        ParseCase{"Arial;5000;0;0;0;0;255", Font("Arial", 8.25F, false, false, false, false, 255)},
        ParseCase{"Arial; 14 ;yes;2;0;x;65280", Font("Arial", 14, true, true, false, false, 65280)},
        ParseCase{"Arial;12;False;TRUE;0;0;0", Font("Arial", 12, false, true, false, false, 0)},
        // Colours beyond what a colour can be leave the colour alone.
        ParseCase{"Arial;12;0;0;0;0;16777216",
                  Font("Arial", 12, false, false, false, false, kText)},
        ParseCase{"Arial;12;0;0;0;0;99999999999999999999",
                  Font("Arial", 12, false, false, false, false, kText)},
        ParseCase{"Arial;12;0;0;0;0;-2147483000",
                  Font("Arial", 12, false, false, false, false, kText)},
        ParseCase{"Arial;12;0;0;0;0;-5", Font("Arial", 12, false, false, false, false, kText)},
        ParseCase{"Arial;12;0;0;0;0;255;junk", Font("Arial", 12, false, false, false, false, 255)},
        ParseCase{"Arial;12;0;0;0;0; 77red", Font("Arial", 12, false, false, false, false, 77)},
        ParseCase{"Arial;12;0;0;0;0;red", Font("Arial", 12, false, false, false, false, 0)}));

// Notes what each window was given, by channel directory.
class RecordingTargets : public FontTargets {
  public:
    // Calls are kept as text in the order they arrive, so a single comparison checks the
    // receivers, their order, their fonts and that nothing else was called.
    std::vector<std::string> calls;

    // The input font comes before the names here, but after them in ApplyToChannelWindow. All
    // three have the same type, so the compiler would not notice a swap.
    void ApplyToChannelList(const FontAttributes& grid, const FontAttributes& input,
                            const FontAttributes& names) override {
        calls.push_back("list " + FontEntry(grid) + " | " + FontEntry(input) + " | " +
                        FontEntry(names));
    }
    void ApplyToChannelWindow(const std::string& channelDir, const FontAttributes& messages,
                              const FontAttributes& names, const FontAttributes& input) override {
        calls.push_back(channelDir + " " + FontEntry(messages) + " | " + FontEntry(names) + " | " +
                        FontEntry(input));
    }
};

// Answers the chooser with a script; no answer is a cancel.
class ScriptedChooser : public FontChooser {
  public:
    // The answer stays in place after use: successive calls to Choose return the same font until a
    // test changes it.
    std::optional<FontAttributes> answer;
    // Records the font the chooser was opened with, even when the answer is a cancel.
    std::vector<FontAttributes> starts;

    std::optional<FontAttributes> Choose(const FontAttributes& start) override {
        starts.push_back(start);
        return answer;
    }
};

class FontSettingsTest : public ChannelTest {
  protected:
    void SetUp() override {
        // The base set-up has to run before anyone can sign on through the fixture.
        ChannelTest::SetUp();
        copy = &SignOnAs("Ann", "ann");
    }
    const std::string& file() const { return copy->state.personalSettingsFile; }
    // A missing key reads as "", so comparing with "" is how the tests show that nothing was
    // written.
    std::string Stored(const char* key) const { return ReadIni("Fonts", key, "", file()); }

    Copy* copy = nullptr;
    RecordingTargets targets;
};

// This is the entry of a default FontAttributes, the same string as in the first round-trip row.
const std::string kStart = "MS Sans Serif;8.25;1;0;0;0;-2147483640";

TEST_F(FontSettingsTest, ANewUserSavesTheStartingFontUnderEveryKey) {
    FontSettings fonts(file(), copy->host, targets);
    // The cast relies on the FontPanel values running from 0 to kFontPanelCount - 1 without a gap.
    for (int i = 0; i < kFontPanelCount; ++i) {
        EXPECT_EQ(fonts.Panel(static_cast<FontPanel>(i)), FontAttributes{});
    }
    // No panel was changed, yet the four keys must appear: Save writes the panels as they stand,
    // not just the differences.
    EXPECT_EQ(fonts.Save(), 0);
    for (const char* key : {"ChanFont", "TextFont", "MessFont", "NameFont"}) {
        EXPECT_EQ(Stored(key), kStart) << key;
    }
}

TEST_F(FontSettingsTest, LoadingReadsEachPanelsKeyAndKeepsUnsavedChangesForMissingOnes) {
    ASSERT_EQ(WriteIni("Fonts", "MessFont", "Courier New;12;0;1;0;0;255", file()), 0);
    // The constructor already reads the file: the stored font is in its panel below without a call
    // to Load.
    FontSettings fonts(file(), copy->host, targets);
    EXPECT_EQ(fonts.Panel(FontPanel::Mess),
              Font("Courier New", 12, false, true, false, false, 255));
    EXPECT_EQ(fonts.Panel(FontPanel::Chan), FontAttributes{});

    ScriptedChooser chooser;
    chooser.answer = Font("Arial", 20, false, false, true, false, 65280);
    fonts.Choose(FontPanel::Name, chooser);
    // This choice changes the panel in memory and leaves the file alone, which is why Load can
    // bring Courier New back.
    fonts.Choose(FontPanel::Mess, chooser);
    fonts.Load();
    // Name has no key: the choice stays. Mess has one: the stored font is back.
    EXPECT_EQ(fonts.Panel(FontPanel::Name), *chooser.answer);
    EXPECT_EQ(fonts.Panel(FontPanel::Mess),
              Font("Courier New", 12, false, true, false, false, 255));
}

TEST_F(FontSettingsTest, ResetChangesThePanelsButWritesNothing) {
    ASSERT_EQ(WriteIni("Fonts", "ChanFont", "Arial;14;0;1;0;0;255", file()), 0);
    FontSettings fonts(file(), copy->host, targets);
    ASSERT_EQ(fonts.Panel(FontPanel::Chan).FontName, "Arial");
    // Reset works on the panels alone. The stored entry survives until a Save, and a key that was
    // missing before is still missing.
    fonts.Reset();
    EXPECT_EQ(fonts.Panel(FontPanel::Chan), FontAttributes{});
    EXPECT_EQ(Stored("ChanFont"), "Arial;14;0;1;0;0;255");
    EXPECT_EQ(Stored("TextFont"), "");
    // The next sign-on reads what was saved.
    FontSettings next(file(), copy->host, targets);
    EXPECT_EQ(next.Panel(FontPanel::Chan).FontName, "Arial");
}

TEST_F(FontSettingsTest, ACancelledChoiceChangesNothingAndTheChooserStartsFromThePanel) {
    ASSERT_EQ(WriteIni("Fonts", "TextFont", "Arial;11;0;0;1;0;128", file()), 0);
    FontSettings fonts(file(), copy->host, targets);
    ScriptedChooser chooser;
    // The script has no answer, so this is a cancel. The chooser must still have been opened with
    // the stored font and not with the default one.
    fonts.Choose(FontPanel::Text, chooser);
    ASSERT_EQ(chooser.starts.size(), 1U);
    EXPECT_EQ(chooser.starts[0], Font("Arial", 11, false, false, true, false, 128));
    EXPECT_EQ(fonts.Panel(FontPanel::Text), chooser.starts[0]);
}

TEST_F(FontSettingsTest, EveryOpenChannelWindowGetsTheFontsByItsDirectory) {
    const std::string general = MakeChannel("General");
    const std::string games = MakeChannel("Games");
    const std::string quiet = MakeChannel("Quiet");
    copy->Open(general);
    copy->Open(games);
    ChannelWindow& gone = copy->Open(quiet);
    // A window that has been left must get no fonts, so its channel is absent from the expected
    // calls.
    gone.Leave();

    FontSettings fonts(file(), copy->host, targets);
    ScriptedChooser chooser;
    chooser.answer = Font("Arial", 12, false, true, false, false, 255);
    // A confirmed choice hands the fonts out at once, before any Save. The constructor hands out
    // nothing, or the list below would be longer.
    fonts.Choose(FontPanel::Mess, chooser);

    const std::string mess = "Arial;12;0;1;0;0;255";
    // The channel list gets three starting fonts, as the panel changed here is not one it uses. In
    // the windows the new font comes first, in the place of the messages. The windows follow in
    // the order they were opened, each named by its directory with a trailing backslash.
    EXPECT_EQ(targets.calls,
              (std::vector<std::string>{"list " + kStart + " | " + kStart + " | " + kStart,
                                        general + "\\ " + mess + " | " + kStart + " | " + kStart,
                                        games + "\\ " + mess + " | " + kStart + " | " + kStart}));
    EXPECT_EQ(fonts.Save(), 0);
    EXPECT_EQ(Stored("MessFont"), mess);
}

// The panel holds MS Sans Serif 8.25 bold in the window-text colour; the
// dialogs came up showing it as DejaVu Sans 8 bold in black.
struct MergeCase {
    const char* name;
    // An empty function stands for a person who changed nothing.
    std::function<void(FontAttributes&)> change;  // what the person did in the dialogs
    // Tells a person who picked the size already shown from one who left it alone; comparing the
    // sizes could not, because they are equal in both cases.
    bool sizePicked;
    std::function<void(FontAttributes&)> expected;  // applied to the panel's font
};

class MergeFontChoiceTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeFontChoiceTest, WhatThePersonLeftAsShownKeepsThePanelsValue) {
    const FontAttributes start;
    FontAttributes shown;
    // Face, size and colour differ from the panel's font, while bold is the same in both. A merge
    // that simply took the dialog's values would therefore be caught even when nothing was
    // changed.
    shown.FontName = "DejaVu Sans";
    shown.FontSize = 8;
    shown.ForeColor = 0;
    FontAttributes chosen = shown;
    // Calling an empty std::function throws, hence the test before the call here and below.
    if (GetParam().change) GetParam().change(chosen);
    FontAttributes expected = start;
    if (GetParam().expected) GetParam().expected(expected);
    EXPECT_EQ(MergeFontChoice(start, shown, chosen, GetParam().sizePicked), expected);
}

// With nothing changed the size stays 8.25, although the dialog showed 8. If the person picks that
// 8, the panel becomes 8 while its face and colour stay. In the other rows just the attribute that
// was touched moves.
INSTANTIATE_TEST_SUITE_P(
    Choices, MergeFontChoiceTest,
    ::testing::Values(MergeCase{"NothingChangedKeepsEverything", nullptr, false, nullptr},
                      MergeCase{"BoldTurnedOff", [](FontAttributes& f) { f.FontBold = false; },
                                false, [](FontAttributes& f) { f.FontBold = false; }},
                      MergeCase{"ItalicUnderlineStrikeOut",
                                [](FontAttributes& f) {
                                    f.FontItalic = true;
                                    f.FontUnderline = true;
                                    f.FontStrikethru = true;
                                },
                                false,
                                [](FontAttributes& f) {
                                    f.FontItalic = true;
                                    f.FontUnderline = true;
                                    f.FontStrikethru = true;
                                }},
                      MergeCase{"ShownSizePickedIsChosen", nullptr, true,
                                [](FontAttributes& f) { f.FontSize = 8; }},
                      MergeCase{"OtherSizeIsChosenHoweverClose",
                                [](FontAttributes& f) { f.FontSize = 9; }, false,
                                [](FontAttributes& f) { f.FontSize = 9; }},
                      MergeCase{"OtherFace", [](FontAttributes& f) { f.FontName = "DejaVu Serif"; },
                                false, [](FontAttributes& f) { f.FontName = "DejaVu Serif"; }},
                      MergeCase{"OtherColour", [](FontAttributes& f) { f.ForeColor = 255; }, false,
                                [](FontAttributes& f) { f.ForeColor = 255; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The save result decides the wording: kOk confirms, and EROFS, the error of a read-only file
// system, names the settings file as the obstacle.
TEST(SaveFeedbackTest, SaysWhetherTheFontsWereKept) {
    EXPECT_EQ(SaveFeedback(kOk), "Saved: every window opened from now on takes these fonts.");
    EXPECT_EQ(SaveFeedback(EROFS),
              "The fonts could not be saved: your settings file cannot be written.");
}

}  // namespace
}  // namespace quorvel
