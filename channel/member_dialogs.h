#pragma once

// The dialogs a member action or the Channel menu opens, as the channel
// window engine sees them: it hands over what the person must see and takes
// back a plain choice. The widgets implement it; tests script it.

#include <optional>
#include <string>

#include "channel/kick_severity.h"
#include "core/user_port.h"

namespace quorvel {

struct KickChoice {
    KickSeverity severity = kMildestKick;
    std::string reason;  // as typed, never empty

    bool operator==(const KickChoice&) const = default;
};

// What the HOLD record asks, as its digit says.
enum class WithholdMode { Check = 1, Withhold = 2, Release = 3 };

// What OK in the private channel dialog asks of the channel.
struct PrivateChoice {
    enum class Kind { NewPassword, MakePrivate, MakePublic };
    Kind kind = Kind::MakePrivate;
    std::string scrambledPassword;  // the new password's stored form; NewPassword only

    bool operator==(const PrivateChoice&) const = default;
};

class MemberDialogs {
  public:
    virtual ~MemberDialogs() = default;

    // The kick dialog, modal, with its caption (already "Kick - " and the
    // member). Only the severities up to kickLevel can be chosen. No value:
    // cancelled, or OK without a reason.
    virtual std::optional<KickChoice> AskKick(const std::string& caption, int kickLevel) = 0;

    // The withhold dialog, modal. No value: cancelled.
    virtual std::optional<WithholdMode> AskWithhold(const std::string& caption) = 0;

    // The private channel dialog, modal. Its password prompts and its
    // messages go through port. No value: nothing is to change (cancelled,
    // a cancelled prompt, passwords that did not match).
    virtual std::optional<PrivateChoice> AskPrivate(UserPort& port, TextEncoding encoding) = 0;
};

}  // namespace quorvel
