#pragma once

// For the store's own source files only: where an operation takes place,
// resolved once into a directory held open by descriptor and a name in it.
// Every operation then works relative to that descriptor (openat, unlinkat,
// mkdirat, renameat), so nothing that is renamed or swapped on the share
// after the resolution can carry it anywhere else.

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "store/store.h"

namespace quorvel::detail {

// A directory held open by an O_PATH descriptor, closed when the last
// location using it lets go.
class HeldDirectory {
  public:
    explicit HeldDirectory(int fd) : m_fd(fd) {}
    ~HeldDirectory();
    HeldDirectory(const HeldDirectory&) = delete;
    HeldDirectory& operator=(const HeldDirectory&) = delete;
    HeldDirectory(HeldDirectory&&) = delete;
    HeldDirectory& operator=(HeldDirectory&&) = delete;
    int fd() const { return m_fd; }

  private:
    int m_fd;
};

using DirectoryRef = std::shared_ptr<const HeldDirectory>;

class Location {
  public:
    // kOk when the directory is open; otherwise why the path leads nowhere
    // (ELOOP for a link below the data directory, EINVAL for a form that
    // could leave it, ENOENT and the like for what is not there).
    StoreResult error() const { return m_error; }
    bool ok() const { return m_error.ok(); }
    int directory() const { return m_directory ? m_directory->fd() : -1; }
    // The entry's name in the directory: the exact one when it is there, else
    // the first that matches without regard to case, else the name as given.
    const std::string& name() const;
    // The name as it stands now, not looked up. An open tries it first and
    // asks OtherCase only when it is not there, which spares a look-up on
    // every open of a file that is there.
    const std::string& givenName() const { return m_name; }
    // Once per location: when an entry matching the name without regard to
    // case stands in place of a missing exact one, takes its name and says so.
    bool OtherCase() const;
    // An open just found the entry under givenName: no look-up is needed.
    void NameStands() const { m_caseChecked = true; }
    // Below the data directory nothing is followed, not even the last name.
    bool below() const { return m_below; }
    // The data directory's device: below it, a file the store opens must
    // lie on it, so that nothing mounted on the way takes our writes.
    dev_t dataDevice() const { return m_dataDevice; }

    // The entry's status, not following it; false when it is not there.
    bool Look(struct stat& status) const;
    // A native path of the entry for messages and for the few calls that
    // have no descriptor-relative form.
    std::string Describe() const;

    static Location Plain(const std::string& path);
    static Location Below(const DataPath& place);

  private:
    StoreResult m_error = ENOENT;
    DirectoryRef m_directory;
    mutable std::string m_name;
    mutable bool m_caseChecked = true;
    std::string m_directoryPath;
    bool m_below = false;
    dev_t m_dataDevice = 0;
};

// The directory holding the last component of a place below the data
// directory, reached through directories, each found without regard to case
// and never through a link. Directories resolved once are kept open and only
// checked on each use (one look at the name, which must still stand for the
// held directory), so that an open below the data directory does not walk
// the path again. A directory on another device than the data directory
// (something mounted below it) is refused like a link, ELOOP: whatever is
// mounted there is not the chat root's. error is kOk or why the path leads
// nowhere, as Location::error gives it; path is the native path of the
// directory, dataDevice the data directory's device.
struct ResolvedDirectory {
    StoreResult error = ENOENT;
    DirectoryRef directory;
    std::string path;
    dev_t dataDevice = 0;
};
// dataChecked: the caller resolved the data directory itself a moment ago,
// within the same scan, so its name is not looked at again.
ResolvedDirectory ResolveBelow(const std::string& dataDir,
                               const std::vector<std::string>& directories,
                               bool dataChecked = false);
// A file server that lost track of a directory answers ESTALE even where the
// name still looks the same: every directory kept is then resolved afresh.
void ForgetResolvedDirectories();

// Directories are held by O_PATH descriptors: the walk needs only the right
// to pass through a directory, and every *at call takes them. -1 and errno.
int OpenDirectoryAt(int parent, const char* name, bool followLink);
// See Location::name.
std::string EntryName(int directory, const std::string& name);

// Names on disk are 8.3 ASCII names; case is folded for ASCII letters only,
// so two Windows-1252 names never merge by accident.
inline char FoldCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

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
// the permission bits that entries made there get, less the withheld ones.
// made, when given, is fd's status as it was just made.
void TakeParentMode(int fd, int parent, bool directory, const struct stat* made = nullptr,
                    mode_t withheld = 0);

// Holds fd as an exclusive open holds its file, so that DeleteFile leaves it
// alone until fd is closed.
StoreResult HoldExclusively(int fd);

}  // namespace quorvel::detail
