#include "channel/receive_pace.h"

namespace quorvel {

std::optional<std::chrono::milliseconds> ReceivePace::LookInterval(Clock::time_point now) const {
    if (!m_lastTraffic) return std::nullopt;
    // A clock that went back (or the same instant) still counts as traffic
    // just now, never as a long silence.
    if (now - *m_lastTraffic >= kConversationQuiet) return std::nullopt;
    return kFastLookInterval;
}

bool ReceivePace::Looked(std::int64_t size, std::int64_t readTo) {
    if (size < 0) return false;
    const bool due = size > readTo && (!m_lastSize || size > *m_lastSize);
    m_lastSize = size;
    return due;
}

}  // namespace quorvel
