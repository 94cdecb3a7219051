#pragma once

// What a store, settings or channel-store call that can fail hands back. A
// failure must never pass unseen, so the type cannot be dropped: a caller
// acts on it, or says in a cast to void why the failure does not matter
// there.
//
// It holds an errno value (0 is success), or one of two states no errno
// value stands for: another holder has the file in a conflicting mode, which
// callers must tell from "it is not there", and only this process itself
// holds it so.

#include <iosfwd>
#include <string>

namespace quorvel {

class [[nodiscard]] StoreResult {
  public:
    constexpr StoreResult() = default;
    // From the errno value of a failed system call (0: it succeeded). Not
    // explicit, so that the store's code can hand errno straight back.
    constexpr StoreResult(int errorNumber) : m_error(errorNumber) {}  // NOLINT(*-explicit-*)

    static constexpr StoreResult SharingViolation() { return StoreResult(kSharingCode); }
    static constexpr StoreResult AlreadyOpenHere() { return StoreResult(kOpenHereCode); }

    [[nodiscard]] constexpr bool ok() const { return m_error == 0; }
    [[nodiscard]] constexpr bool sharingViolation() const { return m_error == kSharingCode; }
    [[nodiscard]] constexpr bool alreadyOpenHere() const { return m_error == kOpenHereCode; }
    // The errno value; the two named states give negative numbers, which no
    // errno value is.
    [[nodiscard]] constexpr int error() const { return m_error; }

    // For messages and logs: "ok", "sharing violation", "already open here",
    // or the errno name ("ENOSPC"; the number when the name is unknown).
    [[nodiscard]] std::string name() const;

    friend constexpr bool operator==(StoreResult, StoreResult) = default;

  private:
    static constexpr int kSharingCode = -1;
    static constexpr int kOpenHereCode = -2;
    int m_error = 0;
};

std::ostream& operator<<(std::ostream& out, StoreResult result);

inline constexpr StoreResult kOk{};
// Someone holds the file in a conflicting mode.
inline constexpr StoreResult kSharingViolation = StoreResult::SharingViolation();
// Only this process holds it in a conflicting mode.
inline constexpr StoreResult kAlreadyOpenHere = StoreResult::AlreadyOpenHere();

}  // namespace quorvel
