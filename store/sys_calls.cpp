#include "store/sys_calls.h"

#include <dirent.h>
#include <unistd.h>

#include <array>
#include <atomic>

namespace quorvel {

namespace {

class KernelCalls final : public SysCalls {
  public:
    int openAt(int directory, const char* name, int flags, mode_t mode) override {
        return ::openat(directory, name, flags, mode);
    }
    int close(int fd) override { return ::close(fd); }
    int fstat(int fd, struct stat* status) override { return ::fstat(fd, status); }
    int fstatAt(int directory, const char* name, struct stat* status, int flags) override {
        return ::fstatat(directory, name, status, flags);
    }
    int lock(int fd, int command, struct flock* lock) override {
        return ::fcntl(fd, command, lock);
    }
    int fileFlags(int fd, int command, int flags) override {
        return command == F_GETFL ? ::fcntl(fd, F_GETFL) : ::fcntl(fd, command, flags);
    }
    ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) override {
        return ::pread(fd, buffer, count, offset);
    }
    ssize_t pwrite(int fd, const void* buffer, std::size_t count, off_t offset) override {
        return ::pwrite(fd, buffer, count, offset);
    }
    int ftruncate(int fd, off_t length) override { return ::ftruncate(fd, length); }
    int fdatasync(int fd) override { return ::fdatasync(fd); }
    int fsync(int fd) override { return ::fsync(fd); }
    int fstatfs(int fd, struct statfs* info) override { return ::fstatfs(fd, info); }
    int unlinkAt(int directory, const char* name, int flags) override {
        return ::unlinkat(directory, name, flags);
    }
    int mkdirAt(int directory, const char* name, mode_t mode) override {
        return ::mkdirat(directory, name, mode);
    }
    int renameAt(int fromDirectory, const char* from, int toDirectory, const char* to) override {
        return ::renameat(fromDirectory, from, toDirectory, to);
    }
    int fchmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
    ssize_t getDents(int fd, void* buffer, std::size_t size) override {
        return ::getdents64(fd, buffer, size);
    }
    int statx(int directory, const char* name, int flags, unsigned mask,
              struct statx* status) override {
        return ::statx(directory, name, flags, mask, status);
    }
};

// Never destroyed: what other statics hold (the store's kept directories)
// is closed through it at exit, whatever the order statics end in.
KernelCalls& Kernel() {
    static auto* const kernel = new KernelCalls();
    return *kernel;
}

// One table for the whole process, by design: what is counted or failed is
// every call the process makes to the file server, whichever copy of the
// program in it makes the call. Atomic because a few tests deliver from
// several threads of one process.
std::atomic<SysCalls*>& Current() {
    static std::atomic<SysCalls*> current{&Kernel()};
    return current;
}

constexpr std::array<std::string_view, kSysCallKinds> kNames = {
    "openat",   "close",   "fstat",     "fstatat",   "fcntl(lock)", "fcntl(flags)",
    "pread",    "pwrite",  "ftruncate", "fdatasync", "fsync",       "fstatfs",
    "unlinkat", "mkdirat", "renameat",  "fchmod",    "getdents64",  "statx",
};

}  // namespace

std::string_view SysCallName(SysCall kind) { return kNames.at(static_cast<std::size_t>(kind)); }

SysCalls& RealSysCalls() { return Kernel(); }

SysCalls& Sys() { return *Current().load(std::memory_order_acquire); }

ScopedSysCalls::ScopedSysCalls(SysCalls& table)
    : m_previous(Current().exchange(&table, std::memory_order_acq_rel)) {}

ScopedSysCalls::~ScopedSysCalls() { Current().store(m_previous, std::memory_order_release); }

}  // namespace quorvel
