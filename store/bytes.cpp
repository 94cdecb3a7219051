/*
 * Moves bytes at given offsets, opens files and asks about lock holders, with each system call
 * going through Sys(). ReadAt and WriteAt hand their own call to one shared loop, and ReadAllAt
 * and WriteAllAt then turn its count and error into a single result. Nothing is kept between
 * calls.
 */
#include "store/bytes.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "store/sys_calls.h"

namespace quorvel::detail {

namespace {

template <typename Buffer, typename Transfer>
Moved TransferAt(int fd, Buffer buffer, std::size_t count, std::int64_t offset, Transfer transfer) {
    Moved moved;
    while (moved.count < count) {
        // With 300 of 1000 bytes moved from offset 50, the next call asks for 700 at 350.
        const ssize_t done = transfer(fd, buffer + moved.count, count - moved.count,
                                      static_cast<off_t>(offset) + static_cast<off_t>(moved.count));
        if (done < 0) {
            if (errno == EINTR) continue;
            // Bytes from earlier rounds stay counted, so a part and an error can come back
            // together.
            moved.error = errno;
            break;
        }
        // Without this, a read at the end of the file would repeat forever.
        if (done == 0) break;
        moved.count += static_cast<std::size_t>(done);
    }
    return moved;
}

StoreResult All(const Moved& moved, std::size_t count) {
    // The call's own error wins; EIO marks only a shortfall without one.
    if (!moved.error.ok()) return moved.error;
    return moved.count == count ? kOk : StoreResult(EIO);
}

}  // namespace

int LockSeen(int fd, short probe, off_t where) {
    // The braces also zero l_pid, which F_OFD_GETLK requires.
    struct flock lock {};
    lock.l_type = probe;
    lock.l_whence = SEEK_SET;
    lock.l_start = where;
    lock.l_len = 1;
    if (Sys().lock(fd, F_OFD_GETLK, &lock) != 0) return -1;
    // The kernel has overwritten the probe type here. A read probe meets only write locks, a write
    // probe either kind.
    return lock.l_type;
}

int OpenAtRetrying(int directory, const char* name, int flags, mode_t mode) {
    int fd = -1;
    do {
        fd = Sys().openAt(directory, name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int OpenSelf(int fd, int flags) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // O_NONBLOCK keeps the open from waiting for the other end of a FIFO.
    const int opened =
        OpenAtRetrying(AT_FDCWD, self.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    return opened < 0 ? -errno : opened;
}

Moved ReadAt(int fd, char* buffer, std::size_t count, std::int64_t offset) {
    return TransferAt(fd, buffer, count, offset,
                      [](int file, char* at, std::size_t size, off_t where) {
                          return Sys().pread(file, at, size, where);
                      });
}

Moved WriteAt(int fd, const char* buffer, std::size_t count, std::int64_t offset) {
    return TransferAt(fd, buffer, count, offset,
                      [](int file, const char* at, std::size_t size, off_t where) {
                          return Sys().pwrite(file, at, size, where);
                      });
}

StoreResult ReadAllAt(int fd, char* buffer, std::size_t count, std::int64_t offset) {
    return All(ReadAt(fd, buffer, count, offset), count);
}

StoreResult WriteAllAt(int fd, std::string_view bytes, std::int64_t offset) {
    return All(WriteAt(fd, bytes.data(), bytes.size(), offset), bytes.size());
}

}  // namespace quorvel::detail
