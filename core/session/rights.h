#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// The signed-on user's rights, read once at sign-on from the administration
// file. Every right is granted when its item is above 0.
//
// A rights entry (section "Users", key: the login name) is eleven numbers,
// each ended by ";", as the rights editor writes them: "1;2;0;0;0;1;0;0;0;0;0;".
// The letter groups "BAN" (banned: no sign-on), "DIS" (disabled: the entry
// counts as empty) and "SUP" (supervisor: every item 9) may stand anywhere in
// it. The items, by their place in the row, which the rights editor numbers
// the same way (dialogs/rights_editor.h):
//   1 checkUsername   Whois, in the menu, "/WHOIS " and Shift+Tab
//   2 kickLevel       how hard this user may kick: 0 not at all, 1 to 5 the
//                     highest severity offered (see KickSeverity)
//   3 cantBeKicked    a kick is refused and only its text shown
//   4 manageBots      the Bots submenu: add and delete bots
//   5 advancedBots    the lists also show "<hidden>" and "<orphaned>" entries
//   6 pingResponse    a ping shows who pinged (0: "Ping, Pong!" and a beep)
//   7 joinPrivate     private channels open without their password
//   8 canWithhold     "With&hold..." on a selected member
//   9 cantBeWithheld  a withhold is answered and changes nothing
//  10 canRename       "&Rename..." on a selected member
//  11 cantBeRenamed   a rename is refused
struct UserRights {
    bool supervisor = false;
    std::int16_t checkUsername = 0;   // item 1
    std::int16_t kickLevel = 0;       // item 2
    std::int16_t cantBeKicked = 0;    // item 3
    std::int16_t manageBots = 0;      // item 4
    std::int16_t advancedBots = 0;    // item 5
    std::int16_t pingResponse = 0;    // item 6
    std::int16_t joinPrivate = 0;     // item 7
    std::int16_t canWithhold = 0;     // item 8
    std::int16_t cantBeWithheld = 0;  // item 9
    std::int16_t canRename = 0;       // item 10
    std::int16_t cantBeRenamed = 0;   // item 11

    // Advanced bot management shows the hidden entries: bots without a
    // nickname, in the lobby and in a channel's member list alike.
    [[nodiscard]] bool SeesHidden() const { return advancedBots > 0; }
};

struct RightsReading {
    bool banned = false;
    UserRights rights;
    std::string rightsText;  // the entry after marker handling, for the about box
};

// Turns a rights entry into rights (the markers BAN, DIS and SUP in that order).
RightsReading ParseRightsEntry(std::string_view entry);

// Reads the login name's entry from section "Users" of the administration file.
RightsReading ReadUserRights(const std::string& loginName, const std::string& adminFile);

struct RightsItem {
    std::int16_t item = 0;
    std::string rest;
};
// Reads the leading number before the first ";" and gives the text after it.
RightsItem TakeRightsItem(std::string_view text);

}  // namespace quorvel
