#pragma once

// What the private channel dialog decides: a new password (asked twice,
// masked, in capitals, and scrambled into the form every copy reads), or
// the channel private or public again. The widget shows the options and
// forwards the choice and OK here.

#include <optional>

#include "channel/member_dialogs.h"
#include "core/user_port.h"

namespace quorvel {

class PrivateDialog {
  public:
    // Change password, private channel, unprivate channel, in the order the
    // dialog shows them.
    static constexpr int kOptions = 3;
    static constexpr int kChangePassword = 0;
    static constexpr int kMakePrivate = 1;
    static constexpr int kMakePublic = 2;

    int selected() const { return m_selected; }
    void Select(int index) {
        if (index >= 0 && index < kOptions) m_selected = index;
    }

    // OK with the selected option. A new password is asked for through
    // port; no value when a prompt was cancelled or the two entries differ.
    [[nodiscard]] std::optional<PrivateChoice> Ok(
        UserPort& port, TextEncoding encoding = TextEncoding::kWindows1252) const;

  private:
    [[nodiscard]] static std::optional<PrivateChoice> AskNewPassword(UserPort& port,
                                                                     TextEncoding encoding);

    int m_selected = kChangePassword;
};

}  // namespace quorvel
