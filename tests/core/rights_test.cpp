/*
 * Checks how an administration entry, a text of items closed by semicolons, turns into a user's
 * rights, from the single item up to the lookup in a file. Two tables of cases drive
 * ParseRightsEntry and TakeRightsItem directly, while the later tests set rights on a UserRights
 * by hand or store entries in a temporary chat root and read them back by login name. ItemsOf
 * flattens the parsed rights into an array, so that one comparison covers the eleven numbers. An
 * absent, disabled or banned entry has to come out with no rights at all.
 */
#include "core/session/rights.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using Items = std::array<std::int16_t, 11>;

// The order is that of the items in the entry text: "1;2;" gives checkUsername 1 and kickLevel 2.
// The supervisor flag is not part of the array, so tests have to check it separately.
Items ItemsOf(const UserRights& r) {
    return {r.checkUsername,  r.kickLevel,    r.cantBeKicked, r.manageBots,
            r.advancedBots,   r.pingResponse, r.joinPrivate,  r.canWithhold,
            r.cantBeWithheld, r.canRename,    r.cantBeRenamed};
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

constexpr Items kNone = {};
// What a supervisor entry yields: its rights text becomes twenty times "9;", and the first eleven
// fill the items.
constexpr Items kAllNine = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};

// For a banned or disabled entry, rightsText is expected empty even when numbers stood before the
// marker. Otherwise it is the entry unchanged, except for a supervisor.
struct EntryCase {
    const char* label;
    std::string entry;
    bool banned;
    bool supervisor;
    std::string rightsText;
    Items items;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside EntryCase.
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.label; }

class ParseRightsEntryTest : public testing::TestWithParam<EntryCase> {};

TEST_P(ParseRightsEntryTest, ReadsMarkersAndItems) {
    const EntryCase& c = GetParam();
    const RightsReading reading = ParseRightsEntry(c.entry);
    EXPECT_EQ(reading.banned, c.banned);
    EXPECT_EQ(reading.rights.supervisor, c.supervisor);
    EXPECT_EQ(reading.rightsText, c.rightsText);
    EXPECT_EQ(ItemsOf(reading.rights), c.items);
}

const std::string kOrdinary = "1;2;0;0;0;1;0;0;0;0;0;";

// Markers match in either case and inside longer words, so "urbane" bans and "superb" makes a
// supervisor. BAN and DIS both win over SUP, and DIS does so in either order. Items left out of a
// short list are zero, as in {1, 2}. Surplus items stay in the text but reach no right.
INSTANTIATE_TEST_SUITE_P(
    Entries, ParseRightsEntryTest,
    testing::Values(
        EntryCase{"missing", "", false, false, "", kNone},
        EntryCase{
            "ordinary", kOrdinary, false, false, kOrdinary, {1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        EntryCase{"fewer items", "1;2;", false, false, "1;2;", {1, 2}},
        EntryCase{"last item unterminated", "1;2", false, false, "1;2", {1, 2}},
        EntryCase{"surplus items",
                  "1;2;3;4;5;6;7;8;9;10;11;12;13;",
                  false,
                  false,
                  "1;2;3;4;5;6;7;8;9;10;11;12;13;",
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        EntryCase{"not a number", "x;3;", false, false, "x;3;", {0, 3}},
        EntryCase{"spaces and signs", " 4;  -2;+1;", false, false, " 4;  -2;+1;", {4, -2, 1}},
        EntryCase{"banned", kOrdinary + "BAN;", true, false, "", kNone},
        EntryCase{"banned lower case", "1;ban;3;", true, false, "", kNone},
        EntryCase{"banned inside a word", "urbane", true, false, "", kNone},
        EntryCase{"banned beats supervisor", "SUP;BAN;", true, false, "", kNone},
        EntryCase{"disabled", "1;1;1;1;1;1;1;1;1;1;1;DIS;", false, false, "", kNone},
        EntryCase{"disabled inside a word", "5;Disco;5;", false, false, "", kNone},
        EntryCase{"supervisor", "SUP;", false, true, Repeat("9;", 20), kAllNine},
        EntryCase{"supervisor mixed case", "sUp;", false, true, Repeat("9;", 20), kAllNine},
        EntryCase{"supervisor inside a word", "1;superb;", false, true, Repeat("9;", 20), kAllNine},
        EntryCase{"disabled beats supervisor", "DIS;SUP;", false, false, "", kNone},
        EntryCase{"supervisor then disabled", "SUP;DIS;", false, false, "", kNone}));

// The rest begins behind the first semicolon and is empty when there is none. "3;;" therefore
// leaves ";", the next item being an empty one.
struct ItemCase {
    std::string text;
    std::int16_t item;
    std::string rest;
};

// The quotes keep an empty text and leading spaces visible in a failure message.
void PrintTo(const ItemCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class TakeRightsItemTest : public testing::TestWithParam<ItemCase> {};

TEST_P(TakeRightsItemTest, ReadsTheLeadingNumberAndTheRest) {
    const RightsItem taken = TakeRightsItem(GetParam().text);
    EXPECT_EQ(taken.item, GetParam().item);
    EXPECT_EQ(taken.rest, GetParam().rest);
}

// Reading stops at the first character that cannot continue the number, and what remains before
// the semicolon is dropped: "12abc;r" gives 12 and "r". The exponent applies before rounding, so
// "25E-1" is 2.5 and becomes 2.
INSTANTIATE_TEST_SUITE_P(
    Items, TakeRightsItemTest,
    testing::Values(
        ItemCase{"5;rest;", 5, "rest;"}, ItemCase{"  7;x", 7, "x"}, ItemCase{";r", 0, "r"},
        ItemCase{"abc;r", 0, "r"}, ItemCase{"12abc;r", 12, "r"}, ItemCase{"+3;", 3, ""},
        ItemCase{"-4;", -4, ""}, ItemCase{"5", 5, ""}, ItemCase{"", 0, ""}, ItemCase{"BAN;", 0, ""},
        ItemCase{"3;;", 3, ";"},
        // Halves go to the even neighbour.
        ItemCase{"2.5;", 2, ""}, ItemCase{"3.5;", 4, ""}, ItemCase{"0.5;", 0, ""},
        ItemCase{"1.5;", 2, ""}, ItemCase{"-2.5;", -2, ""}, ItemCase{"2.51;", 3, ""},
        ItemCase{".5;", 0, ""}, ItemCase{"5.;", 5, ""}, ItemCase{".;", 0, ""},
        ItemCase{"-;", 0, ""},
        // Exponents, either letter; an exponent without digits is not part of the number.
        ItemCase{"1e3;", 1000, ""}, ItemCase{"2D2;", 200, ""}, ItemCase{"25E-1;", 2, ""},
        ItemCase{"1e;", 1, ""}, ItemCase{"4e+;", 4, ""},
        // Beyond 16 bits the item clamps instead of wrapping.
        ItemCase{"32767;", 32767, ""}, ItemCase{"32768;", 32767, ""},
        ItemCase{"32767.5;", 32767, ""}, ItemCase{"-32768;", -32768, ""},
        ItemCase{"-99999;", -32768, ""}, ItemCase{"70000;", 32767, ""},
        ItemCase{"1e999;", 32767, ""}, ItemCase{"-1e999;", -32768, ""}, ItemCase{"1e-999;", 0, ""},
        ItemCase{"99999999999999999999999999;", 32767, ""}));

TEST(UserRightsTest, AdvancedBotManagementAboveZeroSeesHiddenEntries) {
    // 0 and 1 stand on either side of the threshold; -1 shows that a nonzero value alone is not
    // enough.
    for (const auto& [advancedBots, sees] :
         {std::pair<std::int16_t, bool>{-1, false}, {0, false}, {1, true}, {255, true}}) {
        UserRights rights;
        rights.advancedBots = advancedBots;
        EXPECT_EQ(rights.SeesHidden(), sees) << advancedBots;
    }
    // No other right lets hidden entries show.
    UserRights others;
    others.manageBots = 1;
    // The flag by itself does not count here. A parsed supervisor entry differs, since it also
    // carries 9 in advancedBots.
    others.supervisor = true;
    EXPECT_FALSE(others.SeesHidden());
}

TEST(ReadUserRightsTest, ReadsTheLoginNamesEntryWhateverItsCase) {
    test::TempChatRoot chat;
    chat.SetRights("Anna", kOrdinary);
    chat.SetRights("boss", "SUP;");
    chat.SetRights("tiny", "5");

    const RightsReading anna = ReadUserRights("ANNA", chat.adminFile());
    EXPECT_FALSE(anna.banned);
    EXPECT_EQ(anna.rightsText, kOrdinary);
    // The parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(ItemsOf(anna.rights), (Items{1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0}));

    EXPECT_TRUE(ReadUserRights("Boss", chat.adminFile()).rights.supervisor);

    // A one-character entry reads as missing, so "5" grants nothing.
    const RightsReading tiny = ReadUserRights("tiny", chat.adminFile());
    // TakeRightsItem does read "5" as 5, so the zeros here are not the item parser's doing.
    EXPECT_EQ(tiny.rightsText, "");
    EXPECT_EQ(ItemsOf(tiny.rights), kNone);

    // A name without an entry is not banned; it merely has no rights.
    const RightsReading nobody = ReadUserRights("nobody", chat.adminFile());
    EXPECT_FALSE(nobody.banned);
    EXPECT_FALSE(nobody.rights.supervisor);
    EXPECT_EQ(ItemsOf(nobody.rights), kNone);
}

TEST(ReadUserRightsTest, MissingAdministrationFileGrantsNothing) {
    test::TempChatRoot chat;
    // An absent file gives the same result as an absent entry, not a ban.
    const RightsReading reading = ReadUserRights("Anna", chat.root() + "NOFILE.INI");
    EXPECT_FALSE(reading.banned);
    EXPECT_EQ(reading.rightsText, "");
    EXPECT_EQ(ItemsOf(reading.rights), kNone);
}

}  // namespace
}  // namespace quorvel
