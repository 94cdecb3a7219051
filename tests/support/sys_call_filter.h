#pragma once

// A table that stands in front of another one (the real one, as a rule):
// it counts every call by kind and may, call by call, make one fail or
// transfer fewer bytes than asked. Installed with ScopedSysCalls, it shows
// what an operation of the store costs in calls, and how the store copes
// when the k-th of them goes wrong.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "store/sys_calls.h"

namespace quorvel {

// One call as a filter sees it.
struct SysCallEvent {
    SysCall kind = SysCall::OpenAt;
    std::uint64_t ordinal = 0;        // 1 for the first call the filter sees, of any kind
    std::uint64_t ordinalOfKind = 0;  // 1 for the first call of this kind
};

// What becomes of one call instead of passing it on unchanged.
struct SysCallFault {
    // Fail with this error number; the call is not made (close is: the
    // kernel lets go of the descriptor whatever close reports).
    int error = 0;
    // With no error: pread, pwrite and getdents64 move at most this many
    // bytes, as a full disk or a signal can make them do.
    std::optional<std::size_t> transferAtMost;
};

// Decides per call; no value passes the call on unchanged. Called on the
// thread that makes the call, one call at a time.
using SysCallDecision = std::function<std::optional<SysCallFault>(const SysCallEvent&)>;

// Fails the ordinal-th call of any kind with error.
SysCallDecision FailCall(std::uint64_t ordinal, int error);
// Fails the ordinal-th call of kind with error.
SysCallDecision FailCall(SysCall kind, std::uint64_t ordinalOfKind, int error);
// Lets the ordinal-th call of kind move at most bytes.
SysCallDecision ShortTransfer(SysCall kind, std::uint64_t ordinalOfKind, std::size_t bytes);

using SysCallCounts = std::array<std::uint64_t, kSysCallKinds>;

class SysCallFilter final : public SysCalls {
  public:
    // Without a decision every call is only counted and passed on.
    explicit SysCallFilter(SysCallDecision decision = {}, SysCalls& next = Sys());

    void setDecision(SysCallDecision decision);

    std::uint64_t count(SysCall kind) const;
    std::uint64_t total() const { return m_total.load(); }
    SysCallCounts counts() const;
    // Counts and ordinals start again from nothing.
    void reset();

    int openAt(int directory, const char* name, int flags, mode_t mode) override;
    int close(int fd) override;
    int fstat(int fd, struct stat* status) override;
    int fstatAt(int directory, const char* name, struct stat* status, int flags) override;
    int lock(int fd, int command, struct flock* lock) override;
    int fileFlags(int fd, int command, int flags) override;
    ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) override;
    ssize_t pwrite(int fd, const void* buffer, std::size_t count, off_t offset) override;
    int ftruncate(int fd, off_t length) override;
    int fdatasync(int fd) override;
    int fsync(int fd) override;
    int fstatfs(int fd, struct statfs* info) override;
    int unlinkAt(int directory, const char* name, int flags) override;
    int mkdirAt(int directory, const char* name, mode_t mode) override;
    int renameAt(int fromDirectory, const char* from, int toDirectory, const char* to) override;
    int fchmod(int fd, mode_t mode) override;
    ssize_t getDents(int fd, void* buffer, std::size_t size) override;
    int statx(int directory, const char* name, int flags, unsigned mask,
              struct statx* status) override;

  private:
    std::optional<SysCallFault> enter(SysCall kind);

    SysCalls& m_next;
    std::array<std::atomic<std::uint64_t>, kSysCallKinds> m_counts{};
    std::atomic<std::uint64_t> m_total{0};
    std::mutex m_decisionMutex;
    SysCallDecision m_decision;
};

}  // namespace quorvel
