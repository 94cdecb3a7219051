#pragma once

// What the kick dialog decides: which severities the kicker's level allows,
// where the arrow keys move the selection, and what OK gives. The widget
// shows this state and forwards keys and clicks to it.

#include <optional>
#include <string>

#include "channel/member_dialogs.h"

namespace quorvel {

class KickDialog {
  public:
    // Option i sends severity i + 1.
    static constexpr int kOptions = SeverityNumber(kSeverestKick);

    explicit KickDialog(int kickLevel) : m_kickLevel(kickLevel) {}

    // Option i needs a kick level above i.
    bool optionEnabled(int index) const {
        return index >= 0 && index < kOptions && m_kickLevel > index;
    }
    int selected() const { return m_selected; }
    // A click; a disabled option cannot be chosen.
    void Select(int index);

    // The arrow keys in the reason box move through the enabled options only
    // and wrap around at either end.
    void KeyUp();
    void KeyDown();

    // OK with the reason as typed; no value when there is no reason, which
    // closes the dialog without sending anything.
    std::optional<KickChoice> Ok(const std::string& reason) const;

  private:
    int LastEnabled() const;

    int m_kickLevel;
    int m_selected = 0;
};

}  // namespace quorvel
