/*
 * Sits between code under test and another SysCalls, counting the calls and making chosen ones
 * fail or come up short. Each call first goes through enter, which numbers it and asks the
 * decision for a fault. A fault with an error becomes -1 and errno; one with a transfer limit
 * shrinks the request; otherwise the call passes on unchanged. FailCall and ShortTransfer build
 * the usual decisions. Counters and decision are shared by all threads using the filter, with
 * m_decisionMutex keeping numbering and decision together.
 */
#include "tests/support/sys_call_filter.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace quorvel {

namespace {

int Fail(int error) {
    errno = error;
    return -1;
}

// The limit only ever lowers the count: with a limit of 10, a request for 4096 bytes becomes 10,
// and one for 5 stays 5.
std::size_t Limited(std::size_t count, const std::optional<SysCallFault>& fault) {
    return fault && fault->transferAtMost ? std::min(count, *fault->transferAtMost) : count;
}

// An error of 0 marks a fault that only shortens the transfer, so the call must still go ahead.
bool Fails(const std::optional<SysCallFault>& fault) { return fault && fault->error != 0; }

}  // namespace

// Ordinals start at 1 and run over calls of all kinds: with ordinal 3, two calls pass, the third
// fails, and later ones pass again.
SysCallDecision FailCall(std::uint64_t ordinal, int error) {
    return [ordinal, error](const SysCallEvent& call) -> std::optional<SysCallFault> {
        if (call.ordinal != ordinal) return std::nullopt;
        return SysCallFault{error, std::nullopt};
    };
}

// Counts within one kind, so ordinal 2 of Pwrite hits the second pwrite however many other calls
// come between.
SysCallDecision FailCall(SysCall kind, std::uint64_t ordinalOfKind, int error) {
    return [kind, ordinalOfKind, error](const SysCallEvent& call) -> std::optional<SysCallFault> {
        if (call.kind != kind || call.ordinalOfKind != ordinalOfKind) return std::nullopt;
        return SysCallFault{error, std::nullopt};
    };
}

// Only pread, pwrite and getDents look at the limit; for another kind this fault changes nothing.
SysCallDecision ShortTransfer(SysCall kind, std::uint64_t ordinalOfKind, std::size_t bytes) {
    return [kind, ordinalOfKind, bytes](const SysCallEvent& call) -> std::optional<SysCallFault> {
        if (call.kind != kind || call.ordinalOfKind != ordinalOfKind) return std::nullopt;
        return SysCallFault{0, bytes};
    };
}

SysCallFilter::SysCallFilter(SysCallDecision decision, SysCalls& next)
    : m_next(next), m_decision(std::move(decision)) {}

// Leaves the counters alone, so a new decision sees ordinals that carry on from earlier calls
// unless reset is called too.
void SysCallFilter::setDecision(SysCallDecision decision) {
    std::lock_guard<std::mutex> hold(m_decisionMutex);
    m_decision = std::move(decision);
}

std::uint64_t SysCallFilter::count(SysCall kind) const {
    return m_counts.at(static_cast<std::size_t>(kind)).load();
}

// Each counter is read on its own without the mutex, so a copy taken while other threads make
// calls may mix slightly different moments.
SysCallCounts SysCallFilter::counts() const {
    SysCallCounts counts{};
    for (std::size_t i = 0; i < kSysCallKinds; ++i) counts.at(i) = m_counts.at(i).load();
    return counts;
}

// Holding the mutex keeps a call from being numbered half-way through. The decision stays in
// place, so one tied to an ordinal can strike again.
void SysCallFilter::reset() {
    std::lock_guard<std::mutex> hold(m_decisionMutex);
    for (auto& count : m_counts) count.store(0);
    m_total.store(0);
}

// The decision runs with the mutex held, so decisions never overlap. It must not call setDecision,
// reset or a system call on this same filter, which would lock the mutex twice; count and counts
// take no lock.
std::optional<SysCallFault> SysCallFilter::enter(SysCall kind) {
    std::lock_guard<std::mutex> hold(m_decisionMutex);
    SysCallEvent call;
    call.kind = kind;
    // Incremented before use, so the first call is number 1. Calls that are then made to fail are
    // counted as well.
    call.ordinal = ++m_total;
    call.ordinalOfKind = ++m_counts.at(static_cast<std::size_t>(kind));
    if (!m_decision) return std::nullopt;
    return m_decision(call);
}

// A failed call never reaches m_next, so nothing is opened or created.
int SysCallFilter::openAt(int directory, const char* name, int flags, mode_t mode) {
    if (auto fault = enter(SysCall::OpenAt); Fails(fault)) return Fail(fault->error);
    return m_next.openAt(directory, name, flags, mode);
}

int SysCallFilter::close(int fd) {
    const auto fault = enter(SysCall::Close);
    // The real close comes first even when a failure is to be reported, so the descriptor does not
    // leak; errno is set afterwards, where the close cannot overwrite it.
    const int closed = m_next.close(fd);
    return Fails(fault) ? Fail(fault->error) : closed;
}

int SysCallFilter::fstat(int fd, struct stat* status) {
    if (auto fault = enter(SysCall::Fstat); Fails(fault)) return Fail(fault->error);
    return m_next.fstat(fd, status);
}

int SysCallFilter::fstatAt(int directory, const char* name, struct stat* status, int flags) {
    if (auto fault = enter(SysCall::FstatAt); Fails(fault)) return Fail(fault->error);
    return m_next.fstatAt(directory, name, status, flags);
}

int SysCallFilter::lock(int fd, int command, struct flock* lock) {
    if (auto fault = enter(SysCall::Lock); Fails(fault)) return Fail(fault->error);
    return m_next.lock(fd, command, lock);
}

int SysCallFilter::fileFlags(int fd, int command, int flags) {
    if (auto fault = enter(SysCall::Flags); Fails(fault)) return Fail(fault->error);
    return m_next.fileFlags(fd, command, flags);
}

ssize_t SysCallFilter::pread(int fd, void* buffer, std::size_t count, off_t offset) {
    const auto fault = enter(SysCall::Pread);
    if (Fails(fault)) return Fail(fault->error);
    // The shortened count goes to the real call, so the bytes and the result agree.
    return m_next.pread(fd, buffer, Limited(count, fault), offset);
}

ssize_t SysCallFilter::pwrite(int fd, const void* buffer, std::size_t count, off_t offset) {
    const auto fault = enter(SysCall::Pwrite);
    if (Fails(fault)) return Fail(fault->error);
    return m_next.pwrite(fd, buffer, Limited(count, fault), offset);
}

int SysCallFilter::ftruncate(int fd, off_t length) {
    if (auto fault = enter(SysCall::Ftruncate); Fails(fault)) return Fail(fault->error);
    return m_next.ftruncate(fd, length);
}

int SysCallFilter::fdatasync(int fd) {
    if (auto fault = enter(SysCall::Fdatasync); Fails(fault)) return Fail(fault->error);
    return m_next.fdatasync(fd);
}

int SysCallFilter::fsync(int fd) {
    if (auto fault = enter(SysCall::Fsync); Fails(fault)) return Fail(fault->error);
    return m_next.fsync(fd);
}

int SysCallFilter::fstatfs(int fd, struct statfs* info) {
    if (auto fault = enter(SysCall::Fstatfs); Fails(fault)) return Fail(fault->error);
    return m_next.fstatfs(fd, info);
}

int SysCallFilter::unlinkAt(int directory, const char* name, int flags) {
    if (auto fault = enter(SysCall::UnlinkAt); Fails(fault)) return Fail(fault->error);
    return m_next.unlinkAt(directory, name, flags);
}

int SysCallFilter::mkdirAt(int directory, const char* name, mode_t mode) {
    if (auto fault = enter(SysCall::MkdirAt); Fails(fault)) return Fail(fault->error);
    return m_next.mkdirAt(directory, name, mode);
}

int SysCallFilter::renameAt(int fromDirectory, const char* from, int toDirectory, const char* to) {
    if (auto fault = enter(SysCall::RenameAt); Fails(fault)) return Fail(fault->error);
    return m_next.renameAt(fromDirectory, from, toDirectory, to);
}

int SysCallFilter::fchmod(int fd, mode_t mode) {
    if (auto fault = enter(SysCall::Fchmod); Fails(fault)) return Fail(fault->error);
    return m_next.fchmod(fd, mode);
}

ssize_t SysCallFilter::getDents(int fd, void* buffer, std::size_t size) {
    const auto fault = enter(SysCall::GetDents);
    if (Fails(fault)) return Fail(fault->error);
    // Here the limit shrinks the buffer size offered, not the number of entries.
    return m_next.getDents(fd, buffer, Limited(size, fault));
}

int SysCallFilter::statx(int directory, const char* name, int flags, unsigned mask,
                         struct statx* status) {
    if (auto fault = enter(SysCall::Statx); Fails(fault)) return Fail(fault->error);
    return m_next.statx(directory, name, flags, mask, status);
}

}  // namespace quorvel
