/*
 * Hands out directory entries one at a time from batches fetched with getDents. next() serves the
 * records lying between m_at and m_filled, and asks the kernel for another batch only when they
 * are used up. An entry's name points into the shared buffer, which the following batch
 * overwrites. The directory's end and an error both return false; m_failed tells them apart, and
 * m_finished stops later calls from fetching again.
 */
#include "store/directory_reader.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "store/bytes.h"
#include "store/sys_calls.h"

namespace quorvel::detail {

namespace {

// The batch readdir itself asks for.
constexpr std::size_t kBatch = 32768;

}  // namespace

DirectoryReader::DirectoryReader(int fd) : m_fd(fd) {
    if (m_fd >= 0) m_buffer.resize(kBatch);
}

DirectoryReader::~DirectoryReader() {
    if (m_fd >= 0) Sys().close(m_fd);
}

bool DirectoryReader::next(Entry& entry) {
    if (m_fd < 0) return false;
    for (;;) {
        if (m_at < m_filled) {
            const char* record = m_buffer.data() + m_at;
            unsigned short length = 0;
            // The fields are copied out byte by byte because the buffer is plain char storage with
            // no promised alignment.
            std::memcpy(&length, record + offsetof(struct dirent64, d_reclen), sizeof length);
            // A zero length would never move m_at on, and one reaching past m_filled would leave
            // the batch.
            if (length == 0 || m_at + length > m_filled) {
                m_finished = true;
                m_failed = true;
                return false;
            }
            const char* name = record + offsetof(struct dirent64, d_name);
            const std::size_t room = length - offsetof(struct dirent64, d_name);
            entry.name = std::string_view(name, strnlen(name, room));
            entry.type = static_cast<unsigned char>(record[offsetof(struct dirent64, d_type)]);
            std::uint64_t inode = 0;
            std::memcpy(&inode, record + offsetof(struct dirent64, d_ino), sizeof inode);
            entry.inode = inode;
            m_at += length;
            return true;
        }
        if (m_finished) return false;
        ssize_t got = 0;
        do {
            got = Sys().getDents(m_fd, m_buffer.data(), m_buffer.size());
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            m_finished = true;
            m_failed = got < 0;
            return false;
        }
        m_filled = static_cast<std::size_t>(got);
        m_at = 0;
    }
}

int OpenForListing(int directory, const char* name, int extraFlags) {
    return OpenAtRetrying(directory, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags, 0);
}

}  // namespace quorvel::detail
