#pragma once

// For the store's own source files only: where the share-mode locks sit in
// a file, and the loops that carry a call on past an interrupt: the one
// open, and the one transfer of bytes between a buffer and a file.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/result.h"

namespace quorvel::detail {

// Lock bytes sit far beyond anything a mailbox or settings file will ever
// hold, so a lock never covers a byte that anyone reads or writes. A shared
// open holds a read lock on the mode byte, an exclusive open a write lock;
// every look at a file's holders asks about that byte.
inline constexpr off_t kModeByte = off_t{1} << 62;
inline constexpr off_t kAppendByte = kModeByte + 1;
inline constexpr off_t kRewriteByte = kModeByte + 2;
// Write locks that only a writer of the file can take (see holdPresence).
inline constexpr off_t kPresenceByte = kModeByte + 3;
// One byte for each channel directory name, from a hash of it: the bytes
// from here on are far from the ones above and from the end of the range.
inline constexpr off_t kChannelBytes = kModeByte + (off_t{1} << 48);
inline constexpr std::uint64_t kChannelByteMask = (std::uint64_t{1} << 48) - 1;

// The lock some other open file holds on the byte that would stand in the
// way of a lock of the probe type through fd: F_UNLCK when there is none,
// -1 when the question could not be asked.
int LockSeen(int fd, short probe, off_t where);

// openat through the system-call table, made again while a signal
// interrupts it; -1 with errno set when it fails.
[[nodiscard]] int OpenAtRetrying(int directory, const char* name, int flags, mode_t mode);

// A second descriptor, opened with flags, of the very file open as fd: the
// descriptor's own entry names that file, whatever has become of the name
// it was opened by since, and a fresh open shares nothing the first one
// cached. Minus the error number when it cannot be had.
[[nodiscard]] int OpenSelf(int fd, int flags);

// What one transfer moved: count bytes, and the error of the call that
// stopped it (kOk when it stopped at the end of the file, or had moved all).
struct Moved {
    std::size_t count = 0;
    StoreResult error;
};

// Moves count bytes at offset with pread or pwrite, going on after a short
// transfer or an interrupt, until all have moved, the file ends (a transfer
// of nothing) or a call fails.
[[nodiscard]] Moved ReadAt(int fd, char* buffer, std::size_t count, std::int64_t offset);
[[nodiscard]] Moved WriteAt(int fd, const char* buffer, std::size_t count, std::int64_t offset);

// The same, for callers that need every byte: an end before them is EIO.
[[nodiscard]] StoreResult ReadAllAt(int fd, char* buffer, std::size_t count, std::int64_t offset);
[[nodiscard]] StoreResult WriteAllAt(int fd, std::string_view bytes, std::int64_t offset);

}  // namespace quorvel::detail
