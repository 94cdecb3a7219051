#pragma once

// For the store's own source files only: a directory read entry by entry,
// as readdir would, but in batches fetched through the system-call table so
// that a listing is counted and can be made to fail like any other call.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvel::detail {

class DirectoryReader {
  public:
    // Takes over fd, a directory open for reading (or -1); closes it.
    explicit DirectoryReader(int fd);
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;
    DirectoryReader(DirectoryReader&&) = delete;
    DirectoryReader& operator=(DirectoryReader&&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    struct Entry {
        std::string_view name;   // valid until the next call of next()
        unsigned char type = 0;  // a DT_ value; DT_UNKNOWN when the file system does not say
        std::uint64_t inode = 0;
    };
    // The next entry, "." and ".." included; false at the end and on an error.
    bool next(Entry& entry);
    // The reading stopped on an error, not at the directory's end.
    bool failed() const { return m_failed; }

  private:
    int m_fd;
    std::vector<char> m_buffer;
    std::size_t m_filled = 0;
    std::size_t m_at = 0;
    bool m_finished = false;
    bool m_failed = false;
};

// Opens name in directory (AT_FDCWD and a path will do) for reading its
// entries; -1 with errno set when it cannot.
int OpenForListing(int directory, const char* name, int extraFlags);

}  // namespace quorvel::detail
