#pragma once

// The two dialogs a member action opens, as the channel window engine sees
// them: it hands over what the person must see and takes back a plain
// choice. The widgets implement it; tests script it.

#include <optional>
#include <string>

namespace quorvel {

// Kick severities as the KICK record carries them.
inline constexpr int kMildestKick = 1;
inline constexpr int kSeverestKick = 5;

struct KickChoice {
    int severity = kMildestKick;  // 1 warning .. 5 off chat and reboot
    std::string reason;           // as typed, never empty

    bool operator==(const KickChoice&) const = default;
};

// What the HOLD record asks, as its digit says.
enum class WithholdMode { Check = 1, Withhold = 2, Release = 3 };

class MemberDialogs {
  public:
    virtual ~MemberDialogs() = default;

    // The kick dialog, modal, with its caption (already "Kick - " and the
    // member). Only the severities up to kickLevel can be chosen. No value:
    // cancelled, or OK without a reason.
    virtual std::optional<KickChoice> AskKick(const std::string& caption, int kickLevel) = 0;

    // The withhold dialog, modal. No value: cancelled.
    virtual std::optional<WithholdMode> AskWithhold(const std::string& caption) = 0;
};

}  // namespace quorvel
