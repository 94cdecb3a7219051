#pragma once

// Every system call the store makes goes through one table. The program
// always runs through it; the real table, which passes each call straight to
// the kernel, is the one in place unless some other table is installed.
//
// Why a table at all: how many calls an open or a delivery costs is what a
// file server shared by many copies pays for, so it has to be countable, and
// what the store does when any one of its calls fails (a full disk, a server
// gone, a short write) has to be reachable on demand rather than by luck.
//
// Each entry has the shape and the error convention of the call it stands
// for: -1 (or a negative count) with errno set on failure.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvel {

// The kinds of call, for counting and for choosing which one to fail.
enum class SysCall : std::uint8_t {
    OpenAt,     // openat, opendir included
    Close,      // close
    Fstat,      // fstat
    FstatAt,    // fstatat, stat and lstat included
    Lock,       // fcntl with F_OFD_SETLK, F_OFD_SETLKW, F_OFD_GETLK
    Flags,      // fcntl with F_GETFL, F_SETFL
    Pread,      // pread
    Pwrite,     // pwrite
    Ftruncate,  // ftruncate
    Fdatasync,  // fdatasync
    Fsync,      // fsync
    Fstatfs,    // fstatfs
    UnlinkAt,   // unlinkat, rmdir included
    MkdirAt,    // mkdirat
    RenameAt,   // renameat
    Fchmod,     // fchmod
    GetDents,   // getdents64: one batch of directory entries
    Statx,      // statx
};
inline constexpr std::size_t kSysCallKinds = static_cast<std::size_t>(SysCall::Statx) + 1;

// The call's name as the manual pages give it.
std::string_view SysCallName(SysCall kind);

class SysCalls {
  public:
    SysCalls() = default;
    virtual ~SysCalls() = default;
    SysCalls(const SysCalls&) = delete;
    SysCalls& operator=(const SysCalls&) = delete;
    SysCalls(SysCalls&&) = delete;
    SysCalls& operator=(SysCalls&&) = delete;

    virtual int openAt(int directory, const char* name, int flags, mode_t mode) = 0;
    virtual int close(int fd) = 0;
    virtual int fstat(int fd, struct stat* status) = 0;
    virtual int fstatAt(int directory, const char* name, struct stat* status, int flags) = 0;
    // command is F_OFD_SETLK, F_OFD_SETLKW or F_OFD_GETLK.
    virtual int lock(int fd, int command, struct flock* lock) = 0;
    // command is F_GETFL (flags unused) or F_SETFL.
    virtual int fileFlags(int fd, int command, int flags) = 0;
    virtual ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) = 0;
    virtual ssize_t pwrite(int fd, const void* buffer, std::size_t count, off_t offset) = 0;
    virtual int ftruncate(int fd, off_t length) = 0;
    virtual int fdatasync(int fd) = 0;
    virtual int fsync(int fd) = 0;
    virtual int fstatfs(int fd, struct statfs* info) = 0;
    virtual int unlinkAt(int directory, const char* name, int flags) = 0;
    virtual int mkdirAt(int directory, const char* name, mode_t mode) = 0;
    virtual int renameAt(int fromDirectory, const char* from, int toDirectory, const char* to) = 0;
    virtual int fchmod(int fd, mode_t mode) = 0;
    // Fills buffer with whole directory entries in the kernel's dirent64
    // layout; 0 at the end of the directory.
    virtual ssize_t getDents(int fd, void* buffer, std::size_t size) = 0;
    virtual int statx(int directory, const char* name, int flags, unsigned mask,
                      struct statx* status) = 0;
};

// The table that talks to the kernel.
SysCalls& RealSysCalls();

// The table the store uses now.
SysCalls& Sys();

// Puts a table in place for the whole process while it lives and restores
// the one before. Installers nest; each must end before the one made before
// it, and the table must outlive it.
class ScopedSysCalls {
  public:
    explicit ScopedSysCalls(SysCalls& table);
    ~ScopedSysCalls();
    ScopedSysCalls(const ScopedSysCalls&) = delete;
    ScopedSysCalls& operator=(const ScopedSysCalls&) = delete;
    ScopedSysCalls(ScopedSysCalls&&) = delete;
    ScopedSysCalls& operator=(ScopedSysCalls&&) = delete;

  private:
    SysCalls* m_previous;
};

}  // namespace quorvel
