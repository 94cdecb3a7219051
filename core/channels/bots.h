#pragma once

// Bots: names that the lobby and the member lists show with nobody behind
// them. A bot is nothing but files nobody holds open: a header mailbox in the
// data directory shaped like a signed-on user's, and, when it was added from
// a channel window, an empty member mailbox in that channel, which also keeps
// the channel from being removed when its last person leaves.

#include <optional>
#include <string>

#include "core/session/signon_state.h"
#include "core/user_port.h"
#include "store/result.h"

namespace quorvel {

enum class AddBotOutcome {
    NotAllowed,       // the user may not manage bots
    Cancelled,        // the name prompt was cancelled
    TooLong,          // the name does not fit its record; nothing was touched
    NameTaken,        // a signed-on user (or another copy right now) holds the file
    NotInChannel,     // the bot is in the lobby, but its channel mailbox could not be made
    HeaderUnwritten,  // the header could not be written after the name was taken
    Added,
};

// The bot name as typed: the same form as a nickname, without its question.
[[nodiscard]] std::string BotName(const std::string& typed);

// The bot's header and member mailbox file name: BOT.CMM, NUL0.CMM for the
// empty name.
[[nodiscard]] std::string BotFileName(const std::string& botName);

// "&Add bot...": asks for the name and writes the bot's files. channelDir is
// the channel window's directory (with its trailing backslash), or empty from
// the channel list window. Every refusal and failure has been told to the
// person by the time this returns.
[[nodiscard]] AddBotOutcome AddBot(const SignOnState& signOn, UserPort& port,
                                   const std::string& channelDir);

// "&Delete bot": deletes the selected list entry's file, named relative to
// the data directory (a lobby entry's mailbox, a member's channel mailbox).
// Whatever somebody holds open (a signed-on user, a joined member) cannot be
// deleted, so in effect only bots and what dead copies left go. Nothing is
// asked and nothing is told; the result comes back for whoever wants
// it: EPERM without the right, ENOENT with nothing selected.
StoreResult DeleteBot(const SignOnState& signOn, const std::optional<std::string>& selected);

}  // namespace quorvel
