#pragma once

// How often a channel window looks for what arrived in its mailbox.
//
// On one machine a change notification wakes the window the moment a line
// lands, but a write made through another mount of the share raises none,
// so there only the receive timer brings the line, half an interval late
// on average. While a conversation goes on the window therefore also looks
// at its mailbox's size every few tens of milliseconds: one look at one
// file, a single round trip to the server (a forced stat, or on a network
// file system a read from where the window has got to that bypasses the
// client's caches), and a receive tick only when the file grew. A window
// that has been quiet for a while stops looking and is left to the timer,
// so an idle copy asks the server no more than before.

#include <chrono>
#include <cstdint>
#include <optional>

namespace quorvel {

// Between two looks while the conversation goes on.
inline constexpr std::chrono::milliseconds kFastLookInterval{20};
// How long after the last line sent or received the window keeps looking.
inline constexpr std::chrono::seconds kConversationQuiet{20};

class ReceivePace {
  public:
    using Clock = std::chrono::steady_clock;

    // A line (or any record) was sent or received at now.
    void NoteTraffic(Clock::time_point now) { m_lastTraffic = now; }

    // The interval of the looks at now; no value once the window has been
    // quiet for kConversationQuiet, or before it has seen any traffic.
    [[nodiscard]] std::optional<std::chrono::milliseconds> LookInterval(
        Clock::time_point now) const;

    // What one look found: the mailbox's size as the server gives it (a
    // negative value when it could not be had), with readTo, where the
    // window's reading has got to. True when a receive tick is due: bytes
    // wait beyond what was read, and they were not there at the last look
    // already. A record still being written, or torn for good, is read by
    // the tick its growth brought or by the timer, so it does not bring a
    // tick on every look.
    [[nodiscard]] bool Looked(std::int64_t size, std::int64_t readTo);

  private:
    std::optional<Clock::time_point> m_lastTraffic;
    std::optional<std::int64_t> m_lastSize;
};

}  // namespace quorvel
