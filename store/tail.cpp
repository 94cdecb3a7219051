#include "store/tail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "store/bytes.h"
#include "store/sys_calls.h"

namespace quorvel::detail {

namespace {

// One read covers what a busy channel brings between two deliveries of one
// copy, so the usual look at a mailbox is one fstat and one pread.
constexpr std::int64_t kChunk = std::int64_t{64} * 1024;

// The mailboxes one copy delivers to are the members of its open channels
// and the reply paths it answers. Past that many, the least recently used
// is forgotten: forgetting costs one walk from the start, never a wrong end.
constexpr std::size_t kRemembered = 64;

using Key = std::pair<std::uint64_t, std::uint64_t>;

// The last whole record written to one file, by its position and its bytes.
// Its bytes must still be there before the end behind it is trusted: a file
// emptied by its owner and filled again, or a new file on a reused inode,
// would otherwise send the walk off in the middle of somebody's record.
struct Known {
    std::int64_t lastStart = 0;
    std::string lastRecord;
    std::uint64_t used = 0;
};

// Delivering threads of one process share it, hence the mutex; it is held
// only to copy an entry in or out, never across a read of the file.
//
// Every copy of the program in one process shares it too. That is harmless
// because what it holds is a fact of the file, keyed by its device and
// inode, not of the copy that noted it: where a whole record lay. Copies in
// other processes append to the same file without telling anyone, so an
// entry is never trusted as it stands (its record's bytes must still be at
// its place), it only says where a walk may start, and the cut of a torn
// tail is decided on a walk from the first byte alone. Another copy's
// entry therefore moves no record of ours, and one pushed out by another
// copy's deliveries costs a walk from the start. Handing each copy a memory
// of its own would run through every delivery and append of the program.
class Memory {
  public:
    std::optional<Known> find(const Key& key) {
        std::lock_guard<std::mutex> hold(m_mutex);
        auto found = m_known.find(key);
        if (found == m_known.end()) return std::nullopt;
        found->second.used = ++m_clock;
        return found->second;
    }

    void remember(const Key& key, std::int64_t lastStart, std::string_view record) {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (m_known.size() >= kRemembered && m_known.find(key) == m_known.end()) {
            auto oldest = std::min_element(
                m_known.begin(), m_known.end(),
                [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
            m_known.erase(oldest);
        }
        Known& known = m_known[key];
        known.lastStart = lastStart;
        known.lastRecord.assign(record);
        known.used = ++m_clock;
    }

    void forget(const Key& key) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_known.erase(key);
    }

  private:
    std::mutex m_mutex;
    std::map<Key, Known> m_known;
    std::uint64_t m_clock = 0;
};

Memory& TheMemory() {
    static Memory memory;
    return memory;
}

Key KeyOf(const RecordTail& tail) { return {tail.device, tail.inode}; }

// Steps over whole records through a window of the file.
class Walk {
  public:
    Walk(int fd, std::int64_t size) : m_fd(fd), m_size(size) {}

    // True when the bytes at start are exactly expected.
    bool holdsAt(std::int64_t start, std::string_view expected) {
        const auto length = static_cast<std::int64_t>(expected.size());
        if (start < 0 || start + length > m_size) return false;
        if (!covers(start, length) && !load(start)) return false;
        return covers(start, length) &&
               std::string_view(m_window).substr(static_cast<std::size_t>(start - m_windowStart),
                                                 expected.size()) == expected;
    }

    // Steps from start, which must be where a record begins, over every
    // whole record; end() is then where the last of them ends.
    bool from(std::int64_t start) {
        std::int64_t at = start;
        while (at < m_size) {
            if (!covers(at, 1) && (!load(at) || !covers(at, 1))) break;
            const auto length = static_cast<unsigned char>(m_window[windowIndex(at)]);
            const std::int64_t next = at + 1 + length;
            if (next > m_size) break;
            if (!covers(at, 1 + length) && (!load(at) || !covers(at, 1 + length))) break;
            at = next;
        }
        m_end = at;
        return m_error.ok();
    }

    std::int64_t end() const { return m_end; }
    std::int64_t size() const { return m_size; }
    StoreResult error() const { return m_error; }

  private:
    std::size_t windowIndex(std::int64_t at) const {
        return static_cast<std::size_t>(at - m_windowStart);
    }

    bool covers(std::int64_t at, std::int64_t count) const {
        return at >= m_windowStart &&
               at + count <= m_windowStart + static_cast<std::int64_t>(m_window.size());
    }

    bool load(std::int64_t at) {
        m_window.resize(static_cast<std::size_t>(std::min(kChunk, m_size - at)));
        m_windowStart = at;
        const Moved moved = ReadAt(m_fd, m_window.data(), m_window.size(), at);
        if (!moved.error.ok()) {
            m_error = moved.error;
            m_window.clear();
            return false;
        }
        const std::size_t got = moved.count;
        // Shorter than fstat said a moment ago: what is not there is not
        // there.
        if (got < m_window.size()) m_size = at + static_cast<std::int64_t>(got);
        m_window.resize(got);
        return true;
    }

    int m_fd;
    std::int64_t m_size;
    std::string m_window;
    std::int64_t m_windowStart = 0;
    std::int64_t m_end = 0;
    StoreResult m_error;
};

}  // namespace

std::int64_t ServerSize(int fd, StoreResult& error) {
    struct statx status {};
    if (Sys().statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &status) != 0) {
        error = errno;
        return -1;
    }
    error = kOk;
    return static_cast<std::int64_t>(status.stx_size);
}

int ReopenForAppend(int fd) {
    const int appender = OpenSelf(fd, O_RDWR | O_APPEND | O_DSYNC);
    if (appender < 0) return appender;
    // A client sends a write that crosses into a new page of the file as
    // one request per page when the page it starts in is not in its cache;
    // with the page the file ends in read first, the write goes as one. A
    // read that fails costs only that.
    constexpr std::int64_t kPage = 4096;
    struct stat status {};
    if (Sys().fstat(appender, &status) == 0 && status.st_size % kPage != 0) {
        const std::int64_t inPage = status.st_size % kPage;
        std::array<char, kPage> page{};
        static_cast<void>(ReadAllAt(appender, page.data(), static_cast<std::size_t>(inPage),
                                    status.st_size - inPage));
    }
    return appender;
}

namespace {

RecordTail LookAtTail(int fd, SizeFrom sizeFrom, bool remembered) {
    RecordTail tail;
    try {
        struct stat status {};
        if (Sys().fstat(fd, &status) != 0) {
            tail.error = errno;
            return tail;
        }
        tail.device = static_cast<std::uint64_t>(status.st_dev);
        tail.inode = static_cast<std::uint64_t>(status.st_ino);
        tail.size = status.st_size;
        if (sizeFrom == SizeFrom::Server) {
            tail.size = ServerSize(fd, tail.error);
            if (!tail.error.ok()) return tail;
        }

        Walk walk(fd, tail.size);
        const std::optional<Known> known =
            remembered ? TheMemory().find(KeyOf(tail)) : std::nullopt;
        const bool trusted = known && walk.holdsAt(known->lastStart, known->lastRecord);
        if (trusted) walk.from(known->lastStart);
        // The cut a torn tail calls for takes bytes away, so it is only ever
        // decided on a walk from the first byte: every record file is records
        // from its start, and a wrong remembered end must not cost anyone a
        // record. A tear is rare, and after it the end is known again.
        if (!trusted || (walk.error().ok() && walk.end() < walk.size())) walk.from(0);
        tail.error = walk.error();
        tail.size = walk.size();
        tail.wholeEnd = walk.end();
    } catch (...) {
        tail.error = ENOMEM;
    }
    return tail;
}

}  // namespace

RecordTail FindRecordTail(int fd, SizeFrom sizeFrom) { return LookAtTail(fd, sizeFrom, true); }

bool TearConfirmed(int fd, const RecordTail& seen) {
    if (!seen.error.ok() || seen.wholeEnd >= seen.size) return false;
    const int fresh = OpenSelf(fd, O_RDONLY);
    if (fresh < 0) return false;
    const RecordTail again = LookAtTail(fresh, SizeFrom::Server, false);
    Sys().close(fresh);
    return again.error.ok() && again.device == seen.device && again.inode == seen.inode &&
           again.size == seen.size && again.wholeEnd == seen.wholeEnd;
}

bool LineTearConfirmed(int fd, std::int64_t size, std::int64_t whole) {
    const int fresh = OpenSelf(fd, O_RDONLY);
    if (fresh < 0) return false;
    StoreResult error = kOk;
    const std::int64_t again = ServerSize(fresh, error);
    const std::int64_t wholeAgain = error.ok() ? FindLineTail(fresh, again, error) : -1;
    Sys().close(fresh);
    return error.ok() && again == size && wholeAgain == whole;
}

void NoteRecordWritten(const RecordTail& tail, std::int64_t start, std::string_view record) {
    try {
        TheMemory().remember(KeyOf(tail), start, record);
    } catch (...) {
        ForgetRecordTail(tail);
    }
}

void ForgetRecordTail(const RecordTail& tail) { TheMemory().forget(KeyOf(tail)); }

std::int64_t FindLineTail(int fd, std::int64_t size, StoreResult& error) {
    // Lines are short; a torn one is found within a read or two from the end.
    constexpr std::int64_t kLineChunk = 256;
    std::array<char, kLineChunk> buffer{};
    error = kOk;
    for (std::int64_t end = size; end > 0;) {
        const std::int64_t start = std::max<std::int64_t>(0, end - kLineChunk);
        const auto count = static_cast<std::size_t>(end - start);
        error = ReadAllAt(fd, buffer.data(), count, start);
        if (!error.ok()) return size;
        for (std::size_t at = count; at > 0; --at) {
            if (buffer.at(at - 1) == '\n') return start + static_cast<std::int64_t>(at);
        }
        end = start;
    }
    return 0;
}

}  // namespace quorvel::detail
