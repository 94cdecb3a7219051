#pragma once

// The one way the engine waits for another copy. A file another copy holds
// for a moment (reading a header, appending a line) is tried again after a
// pause; the pause goes through the user port, so the program lets its
// windows run meanwhile and a test's port passes the time without sleeping.

#include <chrono>

#include "store/store.h"

namespace quorvel {

// Two seconds of retries outlast any short hold without hanging a closing
// program.
inline constexpr int kInUseAttempts = 200;
inline constexpr std::chrono::milliseconds kInUsePause{10};

// Runs attempt until it gives anything but kSharingViolation, at most
// kInUseAttempts times, pausing kInUsePause between tries. Gives the last
// attempt's result.
// port is whatever lets time pass (the user port); the store knows no
// more of it than its Pause.
template <typename Port, typename Attempt>
StoreResult RetryWhileInUse(Port& port, Attempt&& attempt) {
    StoreResult error = attempt();
    for (int tries = 1; error == kSharingViolation && tries < kInUseAttempts; ++tries) {
        port.Pause(kInUsePause);
        error = attempt();
    }
    return error;
}

}  // namespace quorvel
