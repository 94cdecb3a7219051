#include "store/direct_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "store/sys_calls.h"

namespace quorvel::detail {

namespace {

// The alignment every file system we know asks of such reads is at most a
// page.
constexpr std::int64_t kBlock = 4096;
// What a look reads past the position: a conversation brings less between
// two looks.
constexpr std::int64_t kLookAhead = kBlock;

// One read, made again while a signal interrupts it: the bytes it brought,
// or -1 with errno set.
ssize_t ReadOnce(int direct, char* buffer, std::size_t count, std::int64_t offset) {
    ssize_t got = -1;
    do {
        got = Sys().pread(direct, buffer, count, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return got;
}

// A buffer whose start lies on a block boundary.
class AlignedBuffer {
  public:
    explicit AlignedBuffer(std::size_t size) : m_bytes(size + kBlock) {
        const auto misaligned = reinterpret_cast<std::uintptr_t>(m_bytes.data()) % kBlock;
        m_start = m_bytes.data() + (misaligned == 0 ? 0 : kBlock - misaligned);
    }
    char* data() { return m_start; }

  private:
    std::vector<char> m_bytes;
    char* m_start = nullptr;
};

// What one read brought of the bytes from wanted on, read from a byte
// below the client's size when wanted lies past it.
struct Span {
    bool asked = false;       // false: no read can see past the client
    std::vector<char> bytes;  // all it brought from wanted on
    StoreResult error;
    bool endedShort = false;  // it ended before its length: at the file's end
};

Span ReadFrom(const DirectRead& direct, std::int64_t wanted, std::int64_t length) {
    Span span;
    if (direct.clientSize <= 0 || wanted < 0 || length <= 0) return span;
    for (;;) {
        std::int64_t start = std::min(wanted, direct.clientSize - 1);
        std::int64_t end = wanted + length;
        if (direct.aligned) {
            start = start / kBlock * kBlock;
            end = (end + kBlock - 1) / kBlock * kBlock;
        }
        const auto size = static_cast<std::size_t>(end - start);
        AlignedBuffer buffer(size);
        const ssize_t got = ReadOnce(direct.fd, buffer.data(), size, start);
        if (got < 0 && errno == EINVAL && !direct.aligned) {
            direct.aligned = true;
            continue;
        }
        if (got < 0) {
            span.error = errno;
            return span;
        }
        span.asked = true;
        span.endedShort = static_cast<std::size_t>(got) < size;
        const std::int64_t past = start + got - wanted;
        if (past > 0) {
            const char* from = buffer.data() + (wanted - start);
            span.bytes.assign(from, from + past);
        }
        return span;
    }
}

}  // namespace

int OpenDirectReader(int fd) {
    const int direct = OpenSelf(fd, O_RDONLY | O_DIRECT);
    if (direct < 0) return -1;
    // Some file systems take the flag at the open and refuse every read.
    AlignedBuffer buffer(kBlock);
    if (ReadOnce(direct, buffer.data(), kBlock, 0) < 0) {
        static_cast<void>(Sys().close(direct));
        return -1;
    }
    return direct;
}

Moved ReadDirectAt(const DirectRead& direct, char* buffer, std::size_t count, std::int64_t offset) {
    try {
        const Span span = ReadFrom(direct, offset, static_cast<std::int64_t>(count));
        if (!span.error.ok()) return {0, span.error};
        const std::size_t moved = std::min(count, span.bytes.size());
        std::copy_n(span.bytes.begin(), moved, buffer);
        return {moved, kOk};
    } catch (...) {
        return {0, ENOMEM};
    }
}

DirectLook LookDirect(const DirectRead& direct, std::int64_t position) {
    DirectLook look;
    try {
        const Span span = ReadFrom(direct, position, kLookAhead);
        look.error = span.error;
        if (!span.asked || (span.bytes.empty() && !span.endedShort)) return look;
        look.seen = position + static_cast<std::int64_t>(span.bytes.size());
        look.atEnd = span.endedShort;
    } catch (...) {
        look.error = ENOMEM;
    }
    return look;
}

}  // namespace quorvel::detail
