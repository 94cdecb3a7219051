#pragma once

// For the store's own source files only: where an operation takes place,
// resolved once into a directory held open by descriptor and a name in it.
// Every operation then works relative to that descriptor (openat, unlinkat,
// mkdirat, renameat), so nothing that is renamed or swapped on the share
// after the resolution can carry it anywhere else.

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "core/store.h"

namespace quorvel::detail {

class Location {
  public:
    Location() = default;
    ~Location();
    Location(Location&& other) noexcept;
    Location& operator=(Location&& other) noexcept;
    Location(const Location&) = delete;
    Location& operator=(const Location&) = delete;

    // kOk when the directory is open; otherwise why the path leads nowhere
    // (ELOOP for a link below the data directory, EINVAL for a form that
    // could leave it, ENOENT and the like for what is not there).
    int error() const { return m_error; }
    bool ok() const { return m_error == kOk; }
    int directory() const { return m_directory; }
    const std::string& name() const { return m_name; }
    // Below the data directory nothing is followed, not even the last name.
    bool below() const { return m_below; }

    // The entry's status, not following it; false when it is not there.
    bool Look(struct stat& status) const;
    // A native path of the entry for messages and for the few calls that
    // have no descriptor-relative form.
    std::string Describe() const;

    static Location Plain(const std::string& path);
    static Location Below(const DataPath& place);

  private:
    int m_error = ENOENT;
    int m_directory = -1;
    std::string m_name;
    std::string m_directoryPath;
    bool m_below = false;
};

// The store never throws across its boundary: a failed allocation ends as
// the neutral value of the call's result, with every handle closed.
template <typename Result, typename Work>
Result Guarded(Result failed, Work&& work) {
    try {
        return work();
    } catch (...) {
        return failed;
    }
}

// Gives fd, which the store has just made in the directory held by parent,
// the permission bits that entries made there get.
void TakeParentMode(int fd, int parent, bool directory);

// Holds fd as an exclusive open holds its file, so that DeleteFile leaves it
// alone until fd is closed. Returns an error number.
[[nodiscard]] int HoldExclusively(int fd);

}  // namespace quorvel::detail
