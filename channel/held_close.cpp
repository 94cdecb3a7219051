/*
 * Several closes arriving during nested calls merge into one, which the outermost Leave reports.
 */
#include "channel/held_close.h"

namespace quorvel {

bool HeldClose::Leave() {
    --m_depth;
    if (m_depth > 0 || !m_held) return false;
    m_held = false;
    return true;
}

bool HeldClose::Arrive() {
    if (m_depth == 0) return true;
    m_held = true;
    return false;
}

}  // namespace quorvel
