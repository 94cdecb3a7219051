#pragma once

// The records that travel between channel windows: building them, taking them
// apart.

#include <optional>
#include <string>
#include <string_view>

#include "channel/kick_severity.h"

namespace quorvel {

// A record whose first character is ESC, split into its four-letter code and
// the payload after it.
struct ControlMessage {
    std::string code;
    std::string payload;
};

// No value for a plain line and for a control record too short to hold a code.
std::optional<ControlMessage> SplitControlMessage(std::string_view record);

// Control records as the senders form them.
std::string PingRecord(std::string_view replyPath, std::string_view nickname);
std::string KickRecord(KickSeverity severity, std::string_view replyPath,
                       std::string_view kickText);
std::string HoldRecord(char mode, std::string_view replyPath);
std::string NickRecord(std::string_view replyPath, std::string_view newNickname);
std::string AnswerRecord(std::string_view code, std::string_view text);  // KREP, HELD, NREP

// A reply path is outside input: only NAME.CMM or NAME.CNL\NAME.CMM, NAME being
// one to eight upper-case letters and digits, can name a mailbox inside the
// data directory. Everything else would let a peer make this copy write where
// it pleases.
bool IsValidReplyPath(std::string_view path);

// The personal mailbox part (NAME.CMM) of a valid reply path.
std::string PersonalMailboxOf(std::string_view replyPath);

// The network user name in a user-name record such as "anna.smith (Win32)":
// the platform label cut off.
std::string NetworkNameOfUserName(std::string_view userName);

// The login name behind a user-name record: its network user name up to the
// first ".".
std::string LoginNameOfUserName(std::string_view userName);

// A received line made safe to show as one line: every control character
// (codes below 32, and 127) becomes its caret form, so a line can never
// start a new line of its own that looks like somebody else's.
std::string VisibleText(std::string_view text);

}  // namespace quorvel
