#include "dialogs/kick_dialog.h"

#include <algorithm>

namespace quorvel {

int KickDialog::LastEnabled() const { return std::clamp(m_kickLevel, 1, kOptions) - 1; }

void KickDialog::Select(int index) {
    if (optionEnabled(index)) m_selected = index;
}

void KickDialog::KeyUp() { m_selected = m_selected <= 0 ? LastEnabled() : m_selected - 1; }

void KickDialog::KeyDown() { m_selected = m_selected >= LastEnabled() ? 0 : m_selected + 1; }

std::optional<KickChoice> KickDialog::Ok(const std::string& reason) const {
    // Without a level there is nothing the dialog may send, whatever shows.
    if (reason.empty() || !optionEnabled(m_selected)) return std::nullopt;
    return KickChoice{static_cast<KickSeverity>(m_selected + 1), reason};
}

}  // namespace quorvel
