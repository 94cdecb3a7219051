#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// The signed-on user's rights, read once at sign-on from the administration
// file. Every right is granted when its item is above 0.
struct UserRights {
    bool supervisor = false;
    std::int16_t checkUsername = 0;
    std::int16_t kickLevel = 0;
    std::int16_t cantBeKicked = 0;
    std::int16_t manageBots = 0;
    std::int16_t advancedBots = 0;
    std::int16_t pingResponse = 0;
    std::int16_t joinPrivate = 0;
    std::int16_t canWithhold = 0;
    std::int16_t cantBeWithheld = 0;
    std::int16_t canRename = 0;
    std::int16_t cantBeRenamed = 0;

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
