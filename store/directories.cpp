// The directories below the data directory, resolved once and kept open.
//
// Every open, delivery and listing below the data directory used to walk
// its path again, three calls per directory on the way, and an idle copy
// makes hundreds of them a second against a file server that all copies
// share. The descriptors of the directories are kept instead. A kept one is
// trusted only while its name still stands for it: each use looks at every
// name on the way (one fstatat each, never following a link) and resolves
// afresh from the first that changed. So a directory swapped for a link, or
// removed and made again, is never used in place of what its name holds now.
//
// Every copy of the program in one process (the end-to-end tests run
// several) shares what is kept, keyed by the path asked for. That is
// harmless because a kept directory is only ever used when a fresh walk
// would reach the very same one: the name on the way still stands for the
// kept device and inode, and where the kept one was found under another
// case, the exact name is still not there (a fresh walk would take it).
// So what one copy resolved before never changes where another copy's
// operation takes place; it only spares the walk. Handing each copy a kept
// set of its own would run through every call that takes a DataPath.

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "store/location.h"
#include "store/store.h"
#include "store/sys_calls.h"

namespace quorvel::detail {

namespace {

// One copy uses the data directory and its open channels' directories, and
// scans every channel's; past that many, the least recently used goes.
constexpr std::size_t kKept = 256;

struct Kept {
    DirectoryRef directory;
    dev_t device = 0;
    ino_t inode = 0;
    // How the directory is reached from its parent (the data directory: its
    // native path, followed as an administrator may have linked it).
    std::string name;
    // Below the data directory: the name as it was asked for, which a
    // case-blind look-up may have found under another case.
    std::string wanted;
    std::string path;  // native, ends with a separator
    std::uint64_t used = 0;
};

bool Same(const struct stat& status, const Kept& kept) {
    return S_ISDIR(status.st_mode) && status.st_dev == kept.device && status.st_ino == kept.inode;
}

// A directory kept under another case than it was asked for stands only
// while nothing takes the exact name: a fresh walk prefers that, as
// EntryName does. Asked only of such directories, so a name found as asked
// costs nothing more.
bool NoExactName(int parent, const Kept& kept) {
    if (kept.wanted.empty() || kept.wanted == kept.name) return true;
    struct stat status {};
    return Sys().fstatAt(parent, kept.wanted.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 &&
           errno == ENOENT;
}

class Directories {
  public:
    ResolvedDirectory resolve(const std::string& dataDir,
                              const std::vector<std::string>& directories, bool dataChecked) {
        std::lock_guard<std::mutex> hold(m_mutex);
        ResolvedDirectory result;
        std::string key = dataDir;
        const Kept* at = dataChecked ? kept(key) : nullptr;
        if (at == nullptr) {
            at = find(
                key, [&](Kept& made) { return openData(dataDir, made); }, AT_FDCWD, 0,
                result.error);
        }
        if (at == nullptr) return result;
        const dev_t dataDevice = at->device;
        for (const std::string& name : directories) {
            if (at == nullptr) return result;
            // Held here: making room for the next one must not close it.
            const DirectoryRef held = at->directory;
            const int parent = held->fd();
            const std::string parentPath = at->path;
            key.append(1, '\0').append(name);
            at = find(
                key,
                [&](Kept& made) { return openBelow(parent, parentPath, name, dataDevice, made); },
                parent, AT_SYMLINK_NOFOLLOW, result.error);
        }
        if (at == nullptr) return result;
        result.error = kOk;
        result.directory = at->directory;
        result.path = at->path;
        result.dataDevice = dataDevice;
        return result;
    }

    void forget() {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_kept.clear();
    }

  private:
    // The kept directory under key, taken without a look: its caller looked
    // a moment ago. Null when none is kept.
    const Kept* kept(const std::string& key) {
        auto found = m_kept.find(key);
        if (found == m_kept.end()) return nullptr;
        found->second.used = ++m_clock;
        return &found->second;
    }

    // The kept directory under key when its name still stands for it, else
    // one made afresh by open; null with error set when there is none.
    template <typename Open>
    const Kept* find(const std::string& key, Open&& open, int parent, int lookFlags,
                     StoreResult& error) {
        auto found = m_kept.find(key);
        if (found != m_kept.end()) {
            struct stat status {};
            if (Sys().fstatAt(parent, found->second.name.c_str(), &status, lookFlags) == 0 &&
                Same(status, found->second) && NoExactName(parent, found->second)) {
                found->second.used = ++m_clock;
                return &found->second;
            }
            m_kept.erase(found);
        }
        Kept made;
        error = open(made);
        if (error != kOk) return nullptr;
        made.used = ++m_clock;
        if (m_kept.size() >= kKept) forgetOldest();
        return &m_kept.insert_or_assign(key, std::move(made)).first->second;
    }

    void forgetOldest() {
        auto oldest = m_kept.begin();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (it->second.used < oldest->second.used) oldest = it;
        }
        m_kept.erase(oldest);
    }

    static StoreResult identify(int fd, Kept& made) {
        made.directory = std::make_shared<const HeldDirectory>(fd);
        struct stat status {};
        if (Sys().fstat(fd, &status) != 0) return errno;
        made.device = status.st_dev;
        made.inode = status.st_ino;
        return kOk;
    }

    static StoreResult openData(const std::string& dataDir, Kept& made) {
        std::string base = NativePath(dataDir);
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        const char* const opened = base.empty() ? "." : base.c_str();
        const int fd = OpenDirectoryAt(AT_FDCWD, opened, true);
        if (fd < 0) return errno;
        made.name = opened;
        made.path = base + "/";
        return identify(fd, made);
    }

    static StoreResult openBelow(int parent, const std::string& parentPath,
                                 const std::string& wanted, dev_t dataDevice, Kept& made) {
        const std::string name = EntryName(parent, wanted);
        const int fd = OpenDirectoryAt(parent, name.c_str(), false);
        if (fd < 0) {
            const int failure = errno;
            struct stat status {};
            // O_NOFOLLOW with O_PATH opens a link itself and then fails on
            // O_DIRECTORY: look at what stands there to say why.
            const bool link =
                Sys().fstatAt(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(status.st_mode);
            return link || failure == ELOOP ? ELOOP : failure;
        }
        made.name = name;
        made.wanted = wanted;
        made.path = parentPath + name + "/";
        const StoreResult identified = identify(fd, made);
        // A mount point below the data directory (a bind mount, say) would
        // carry creates and deletes into whatever is mounted there.
        if (identified == kOk && (made.device != dataDevice || MountRoot(fd))) return ELOOP;
        return identified;
    }

    // A directory bound from elsewhere on the same file system has the data
    // directory's device; only the kernel's mark of a mount's root tells.
    // Where it cannot be asked, the device is all there is to go by.
    static bool MountRoot(int fd) {
        struct statx status {};
        if (Sys().statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_TYPE, &status) != 0) {
            return false;
        }
        return (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
               (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    }

    std::mutex m_mutex;
    std::map<std::string, Kept> m_kept;
    std::uint64_t m_clock = 0;
};

// Never destroyed: the kernel lets go of the descriptors at exit anyway,
// and a static destroyed late could still meet a last store call.
Directories& TheDirectories() {
    static auto* const directories = new Directories();
    return *directories;
}

}  // namespace

ResolvedDirectory ResolveBelow(const std::string& dataDir,
                               const std::vector<std::string>& directories, bool dataChecked) {
    return TheDirectories().resolve(dataDir, directories, dataChecked);
}

void ForgetResolvedDirectories() { TheDirectories().forget(); }

}  // namespace quorvel::detail
