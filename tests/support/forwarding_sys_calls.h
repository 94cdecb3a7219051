#pragma once

// A table that passes every call on to another one, for stand-ins that
// change only a few calls: they override those and leave the rest here.

#include "store/sys_calls.h"

namespace quorvel::test {

class ForwardingSysCalls : public SysCalls {
  public:
    explicit ForwardingSysCalls(SysCalls& next = RealSysCalls()) : m_next(next) {}

    int openAt(int directory, const char* name, int flags, mode_t mode) override {
        return m_next.openAt(directory, name, flags, mode);
    }
    int close(int fd) override { return m_next.close(fd); }
    int fstat(int fd, struct stat* status) override { return m_next.fstat(fd, status); }
    int fstatAt(int directory, const char* name, struct stat* status, int flags) override {
        return m_next.fstatAt(directory, name, status, flags);
    }
    // The caller's own struct is passed on, so whatever the next table writes into it reaches the
    // caller.
    int lock(int fd, int command, struct flock* lock) override {
        return m_next.lock(fd, command, lock);
    }
    int fileFlags(int fd, int command, int flags) override {
        return m_next.fileFlags(fd, command, flags);
    }
    // A short count is returned as it is, with no retry: if 100 bytes are asked for and 40 come,
    // the caller sees 40.
    ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) override {
        return m_next.pread(fd, buffer, count, offset);
    }
    ssize_t pwrite(int fd, const void* buffer, std::size_t count, off_t offset) override {
        return m_next.pwrite(fd, buffer, count, offset);
    }
    int ftruncate(int fd, off_t length) override { return m_next.ftruncate(fd, length); }
    int fdatasync(int fd) override { return m_next.fdatasync(fd); }
    int fsync(int fd) override { return m_next.fsync(fd); }
    int fstatfs(int fd, struct statfs* info) override { return m_next.fstatfs(fd, info); }
    int unlinkAt(int directory, const char* name, int flags) override {
        return m_next.unlinkAt(directory, name, flags);
    }
    int mkdirAt(int directory, const char* name, mode_t mode) override {
        return m_next.mkdirAt(directory, name, mode);
    }
    int renameAt(int fromDirectory, const char* from, int toDirectory, const char* to) override {
        return m_next.renameAt(fromDirectory, from, toDirectory, to);
    }
    int fchmod(int fd, mode_t mode) override { return m_next.fchmod(fd, mode); }
    ssize_t getDents(int fd, void* buffer, std::size_t size) override {
        return m_next.getDents(fd, buffer, size);
    }
    int statx(int directory, const char* name, int flags, unsigned mask,
              struct statx* status) override {
        return m_next.statx(directory, name, flags, mask, status);
    }

  protected:
    // An override must go through this to let a call pass; calling its own method again would
    // recurse without end.
    SysCalls& next() { return m_next; }

  private:
    // Not owned: the table must outlive this object.
    SysCalls& m_next;
};

}  // namespace quorvel::test
