#pragma once

// What the withhold dialog decides: its three options and what OK gives.

#include <optional>

#include "channel/member_dialogs.h"

namespace quorvel {

class WithholdDialog {
  public:
    // Check status, withhold, release, in the order the dialog shows them.
    static constexpr int kOptions = 3;

    int selected() const { return m_selected; }
    void Select(int index) {
        if (index >= 0 && index < kOptions) m_selected = index;
    }
    // Option i asks with mode i + 1.
    WithholdMode Ok() const { return static_cast<WithholdMode>(m_selected + 1); }

  private:
    int m_selected = 0;
};

}  // namespace quorvel
