#include "store/store.h"

#include "store/location.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "store/bytes.h"
#include "store/direct_read.h"
#include "store/directory_reader.h"
#include "store/sys_calls.h"
#include "store/tail.h"

namespace quorvel {

using detail::Guarded;
using detail::kAppendByte;
using detail::kChannelByteMask;
using detail::kChannelBytes;
using detail::kModeByte;
using detail::kPresenceByte;
using detail::kRewriteByte;
using detail::Location;
using detail::LockSeen;
using detail::WriteAllAt;

namespace {

// The byte for a channel: the directory's name without regard to ASCII case
// or a trailing separator, so that every copy finds the same byte whatever
// case its listing gave. Two names sharing a byte would only let a holder of
// one channel's byte stand for the other; among 2^48 bytes no chat root has
// names enough for that to matter.
off_t ChannelByte(std::string_view channelDir) {
    while (!channelDir.empty() && (channelDir.back() == '\\' || channelDir.back() == '/')) {
        channelDir.remove_suffix(1);
    }
    std::uint64_t hash = 14695981039346656037ULL;
    for (char c : channelDir) {
        hash ^= static_cast<unsigned char>(detail::FoldCase(c));
        hash *= 1099511628211ULL;
    }
    return kChannelBytes + static_cast<off_t>(hash & kChannelByteMask);
}

// A file deleted or replaced between our open and our lock is opened again.
// More than a handful of such races in a row means the name is being churned
// faster than we can hold it, and the caller hears about it.
constexpr int kReopenAttempts = 8;
// Every time a rewrite lock turns out to sit on a replaced file, another
// writer has finished a rewrite, so the waiter only goes round again while
// others make progress. Writers are not served in turn (the one that just
// renamed its file in is often first on the new one), and under a burst of
// writes a waiter may lose many rounds; the bound only stops a file being
// replaced without end by writers that take no lock at all.
constexpr int kRewriteAttempts = 100000;

StoreResult SetLock(int fd, short type, off_t where, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = where;
    lock.l_len = 1;
    for (;;) {
        if (Sys().lock(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return kOk;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return kSharingViolation;
        return errno;
    }
}

// Letting go of a lock of our own fails only for a bad descriptor, and the
// lock goes with the descriptor anyway.
void Unlock(int fd, off_t where) { static_cast<void>(SetLock(fd, F_UNLCK, where, false)); }

bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A lock taken on a file that was unlinked or renamed over meanwhile holds
// nothing anybody else will ever look at, so it must not count as a claim.
// The name is looked at without following it, as it was opened.
bool StillNamed(const struct stat& opened, const Location& where) {
    struct stat named {};
    return where.Look(named) && SameInode(opened, named);
}

void CloseQuietly(int fd) {
    if (fd >= 0) Sys().close(fd);
}

// Minus the error number on failure, so that errno need not outlive the call.
int OpenRetrying(const Location& where, int flags) {
    const int opened =
        detail::OpenAtRetrying(where.directory(), where.givenName().c_str(), flags, 0666);
    if (opened < 0) {
        const int error = errno;
        if (error == ESTALE) detail::ForgetResolvedDirectories();
        return -error;
    }
    where.NameStands();
    return opened;
}

// Some file systems give a file another device than its directory (an
// overlay whose layers lie on different file systems, a btrfs subvolume):
// the file is still the directory's own when the kernel reached both
// through one mount. A file mounted over a name has a mount of its own.
bool SameMount(int fd, int directory) {
    struct statx file {};
    struct statx parent {};
    return Sys().statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &file) == 0 &&
           Sys().statx(directory, "", AT_EMPTY_PATH, STATX_MNT_ID, &parent) == 0 &&
           (file.stx_mask & STATX_MNT_ID) != 0 && (parent.stx_mask & STATX_MNT_ID) != 0 &&
           file.stx_mnt_id == parent.stx_mnt_id;
}

// A hard link is an ordinary name: one planted below the data directory to
// a file elsewhere (a user's own, the administrator's) would take our
// writes, our truncation and our delete there as a symbolic link would. So
// below the data directory a file is ours to open only with exactly one
// name, on the data directory's own device (nothing mounted over a part of
// it); anything else is refused as a link is, ELOOP. A file with no name
// left was replaced or deleted since the open: it leads nowhere else, and
// the callers that lock it find that the name now stands for another file
// and open again, as a rewrite's waiter must.
StoreResult NotTheChatRootsOwn(const Location& where, int fd, const struct stat& status) {
    if (!where.below()) return kOk;
    if (status.st_nlink > 1) return ELOOP;
    if (status.st_dev == where.dataDevice() || SameMount(fd, where.directory())) return kOk;
    return ELOOP;
}

// Every chat user can write to the share, so a name there may be a symbolic
// link planted to carry our writes to some file of ours elsewhere: the last
// component is never followed (ELOOP). Anything but a plain file under a
// shared name (a FIFO, a device, a directory) is refused, and the open itself
// never waits on one: it is made non-blocking, which a plain file ignores, so
// the flag stays. A file this open makes takes its access from its
// directory, which is why making it is told apart from finding it; a file
// that is there is opened at the first try, and made only when it is not.
// Only the plain reader of settings files follows a link: it never writes,
// and an installation may well link its settings file from elsewhere.
// status is what the descriptor opened.
StoreResult OpenAt(const Location& where, int flags, int& fd, struct stat& status,
                   bool followLink = false) {
    fd = -1;
    if (!where.ok()) return where.error();
    if (where.below()) followLink = false;
    const int common =
        (flags & ~O_CREAT) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW);
    int opened = -1;
    bool created = false;
    // A file made by someone else between the two opens is opened again.
    for (int attempt = 1;; ++attempt) {
        opened = OpenRetrying(where, common);
        if (opened == -ENOENT && where.OtherCase()) opened = OpenRetrying(where, common);
        if (opened != -ENOENT || (flags & O_CREAT) == 0) break;
        opened = OpenRetrying(where, common | O_CREAT | O_EXCL);
        created = opened >= 0;
        if (opened != -EEXIST || attempt == kReopenAttempts) break;
    }
    if (opened < 0) return -opened;
    if (Sys().fstat(opened, &status) != 0) {
        const int error = errno;
        CloseQuietly(opened);
        return error;
    }
    if (!S_ISREG(status.st_mode)) {
        CloseQuietly(opened);
        return S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    }
    if (const StoreResult foreign = NotTheChatRootsOwn(where, opened, status); foreign != kOk) {
        CloseQuietly(opened);
        return foreign;
    }
    if (created) detail::TakeParentMode(opened, where.directory(), false, &status);
    fd = opened;
    return kOk;
}

StoreResult OpenAt(const Location& where, int flags, int& fd) {
    struct stat status {};
    return OpenAt(where, flags, fd, status);
}

struct ModeRule {
    int flags;
    short lock;  // F_UNLCK: no share lock at all
    bool empties;
    bool atEnd;
};

ModeRule RuleFor(OpenMode mode) {
    switch (mode) {
        // The exclusive modes open for reading too, so that the holder can
        // later turn its claim into a shared hold, which needs read access.
        case OpenMode::ReadWriteExclusive:
            return {O_RDWR | O_CREAT, F_WRLCK, false, false};
        case OpenMode::WriteEmptyExclusive:
            return {O_RDWR | O_CREAT, F_WRLCK, true, false};
        // Reading too: an append looks back for the end of the last whole line.
        case OpenMode::AppendTextExclusive:
            return {O_RDWR | O_CREAT, F_WRLCK, false, true};
        case OpenMode::ReadText:
            return {O_RDONLY, F_UNLCK, false, false};
        case OpenMode::SharedReadWrite:
            return {O_RDWR | O_CREAT, F_RDLCK, false, false};
        case OpenMode::SharedReadWriteNoCreate:
            return {O_RDWR, F_RDLCK, false, false};
        case OpenMode::SharedRead:
            return {O_RDONLY, F_RDLCK, false, false};
    }
    return {O_RDONLY, F_RDLCK, false, false};
}

// Local file systems show a write to every other process at once; a network
// file system may keep it in the writer's cache until it is flushed.
bool OnNetworkFileSystem(int fd) {
    struct statfs info {};
    if (Sys().fstatfs(fd, &info) != 0) return true;
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
        case 0x65735546UL:  // FUSE (sshfs and friends)
        case 0x01021997UL:  // 9P
        case 0x00C36400UL:  // Ceph
        case 0x5346414FUL:  // AFS
        case 0x73757245UL:  // Coda
        case 0x564CUL:      // NCP
            return true;
        default:
            return false;
    }
}

// The same, for the file open as fd on device, remembered per device: the
// claims ask it every time, and a device does not change its kind. The
// kind is the kernel's fact about the device, the same for every copy of
// the program in the process, so all of them share what was learnt.
bool OnNetworkDevice(int fd, dev_t device) {
    static std::mutex guard;
    static std::map<dev_t, bool> known;
    {
        std::lock_guard<std::mutex> hold(guard);
        if (auto found = known.find(device); found != known.end()) return found->second;
    }
    const bool network = OnNetworkFileSystem(fd);
    std::lock_guard<std::mutex> hold(guard);
    known.emplace(device, network);
    return network;
}

StoreResult FlushForOthers(int fd) {
    if (!OnNetworkFileSystem(fd)) return kOk;
    while (Sys().fdatasync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return kOk;
}

// True when some descriptor of this very process has the file open and holds
// the exclusive lock on it.
bool HeldExclusivelyHere(const struct stat& target) {
    detail::DirectoryReader fds(detail::OpenForListing(AT_FDCWD, "/proc/self/fd", O_NONBLOCK));
    if (!fds.isOpen()) return false;
    detail::DirectoryReader::Entry entry;
    while (fds.next(entry)) {
        const std::string name(entry.name);
        char* end = nullptr;
        long number = std::strtol(name.c_str(), &end, 10);
        if (end == name.c_str() || *end != '\0' || number == fds.fd()) continue;
        int fd = static_cast<int>(number);
        struct stat status {};
        if (Sys().fstat(fd, &status) != 0 || !SameInode(status, target)) continue;
        // Through the holder's own descriptor nobody else's write lock shows.
        if (LockSeen(fd, F_RDLCK, kModeByte) == F_UNLCK) return true;
    }
    return false;
}

}  // namespace

FileHandle::~FileHandle() { close(); }

FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_fd(other.m_fd),
      m_direct(other.m_direct),
      m_directAligned(other.m_directAligned),
      m_position(other.m_position) {
    other.m_fd = -1;
    other.m_direct = -1;
    other.m_position = 0;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_direct = other.m_direct;
        m_directAligned = other.m_directAligned;
        m_position = other.m_position;
        other.m_fd = -1;
        other.m_direct = -1;
        other.m_position = 0;
    }
    return *this;
}

void FileHandle::close() {
    CloseQuietly(m_direct);
    CloseQuietly(m_fd);
    m_fd = -1;
    m_direct = -1;
    m_position = 0;
}

std::int64_t FileHandle::size() const {
    struct stat status {};
    if (m_fd < 0 || Sys().fstat(m_fd, &status) != 0) return -1;
    return status.st_size;
}

bool FileHandle::StillNamedBy(const std::string& nativePath) const {
    struct stat held {};
    struct stat named {};
    if (m_fd < 0 || Sys().fstat(m_fd, &held) != 0) return false;
    if (Sys().fstatAt(AT_FDCWD, nativePath.c_str(), &named, 0) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::int64_t FileHandle::serverSize() {
    if (m_fd < 0) return -1;
    StoreResult error = kOk;
    if (m_direct >= 0) {
        // A reader is seldom far behind the end, so one read from where it
        // has got to usually ends short, at the server's end of the file.
        const detail::DirectLook look =
            detail::LookDirect({m_direct, m_directAligned, size()}, m_position);
        if (look.error.ok() && look.atEnd) return look.seen;
        if (look.error.ok()) return std::max(look.seen, detail::ServerSize(m_fd, error));
    }
    return detail::ServerSize(m_fd, error);
}

void FileHandle::followAppends() {
    if (m_fd < 0 || m_direct >= 0 || !OnNetworkFileSystem(m_fd)) return;
    m_direct = detail::OpenDirectReader(m_fd);
    m_directAligned = false;
}

namespace {

// Moves bytes through the handle's descriptor at its position with move
// (detail::ReadAt or WriteAt).
template <typename Buffer, typename Move>
FileHandle::Transferred MoveBytes(int fd, std::int64_t& position, Buffer buffer, long count,
                                  Move move) {
    if (fd < 0) return {0, EBADF};
    if (count < 0 || position < 0) return {0, EINVAL};
    const detail::Moved moved = move(fd, buffer, static_cast<std::size_t>(count), position);
    position += static_cast<std::int64_t>(moved.count);
    return {static_cast<long>(moved.count), moved.error};
}

}  // namespace

FileHandle::Transferred FileHandle::readBytes(char* buffer, long count) {
    const Transferred cached = MoveBytes(m_fd, m_position, buffer, count, detail::ReadAt);
    if (m_direct < 0 || !cached.error.ok() || cached.count >= count) return cached;
    // Where the client saw the file end, another machine may have appended
    // since: the rest is asked of the server. A read that brought bytes
    // ended at the client's size; one that brought none has to ask it.
    const detail::DirectRead direct{m_direct, m_directAligned,
                                    cached.count > 0 ? m_position : size()};
    const Transferred rest =
        MoveBytes(m_direct, m_position, buffer + cached.count, count - cached.count,
                  [&direct](int, char* at, std::size_t wanted, std::int64_t offset) {
                      return detail::ReadDirectAt(direct, at, wanted, offset);
                  });
    return {cached.count + rest.count, rest.error};
}

FileHandle::Transferred FileHandle::writeBytes(const char* buffer, long count) {
    return MoveBytes(m_fd, m_position, buffer, count, detail::WriteAt);
}

StoreResult FileHandle::truncate() {
    if (m_fd < 0) return EBADF;
    if (Sys().ftruncate(m_fd, 0) != 0) return errno;
    m_position = 0;
    return kOk;
}

StoreResult FileHandle::revalidate() {
    if (m_fd < 0) return EBADF;
    if (m_direct >= 0) return kOk;
    const StoreResult locked = SetLock(m_fd, F_RDLCK, kAppendByte, true);
    if (locked.ok()) Unlock(m_fd, kAppendByte);
    return locked;
}

StoreResult FileHandle::appendAtEnd(std::string_view bytes) {
    return appendLocked(bytes, Behind::LastByte);
}

StoreResult FileHandle::appendLine(std::string_view line) {
    if (!line.ends_with('\n')) return EINVAL;
    return appendLocked(line, Behind::WholeLines);
}

StoreResult FileHandle::appendRecord(std::string_view formedRecord) {
    // What is remembered of the file's end is only right for one whole record.
    if (formedRecord.empty() ||
        static_cast<unsigned char>(formedRecord.front()) + 1U != formedRecord.size()) {
        return EINVAL;
    }
    return appendLocked(formedRecord, Behind::WholeRecords);
}

StoreResult FileHandle::appendLocked(std::string_view bytes, Behind behind) {
    if (m_fd < 0) return EBADF;
    StoreResult error = SetLock(m_fd, F_WRLCK, kAppendByte, true);
    if (error != kOk) return error;
    // The append lock is the server's on every file system we know, but a
    // client of a distributed one may still answer the size from its cache
    // after another machine's append: there the server places the bytes at
    // the end itself, and the file's end is only ever asked of the server.
    const bool network = OnNetworkFileSystem(m_fd);
    error = network ? appendThroughServer(bytes, behind) : appendAtFoundEnd(bytes, behind);
    Unlock(m_fd, kAppendByte);
    return error;
}

// Called with the append byte held, on a local file system.
StoreResult FileHandle::appendAtFoundEnd(std::string_view bytes, Behind behind) {
    const bool behindWholeRecords = behind == Behind::WholeRecords;
    StoreResult error = kOk;
    detail::RecordTail tail;
    std::int64_t end = 0;
    if (behindWholeRecords) {
        tail = detail::FindRecordTail(m_fd);
        error = tail.error;
        end = tail.wholeEnd;
        // Holding the append byte, nobody is in the middle of an append, so
        // a record that runs past the end was cut short for good by a
        // deliverer that died in its write.
        if (error == kOk && end < tail.size && Sys().ftruncate(m_fd, end) != 0) error = errno;
    } else {
        struct stat status {};
        if (Sys().fstat(m_fd, &status) != 0) error = errno;
        end = status.st_size;
        // Holding the append byte, nobody is writing a line, so one without
        // its end was cut short for good.
        if (error == kOk && behind == Behind::WholeLines) {
            const std::int64_t whole = detail::FindLineTail(m_fd, end, error);
            if (error == kOk && whole < end) {
                if (Sys().ftruncate(m_fd, whole) != 0) error = errno;
                end = whole;
            }
        }
    }
    if (error != kOk) return error;
    error = WriteAllAt(m_fd, bytes, end);
    // Half a record left at the end would glue itself to the next one and
    // make every later record misread, so a failed write takes its bytes
    // back while the append byte is still ours.
    if (error != kOk) {
        if (Sys().ftruncate(m_fd, end) != 0) {
            // Nothing more can be done; the error already goes back.
        }
        if (behindWholeRecords) detail::ForgetRecordTail(tail);
        return error;
    }
    if (behindWholeRecords) detail::NoteRecordWritten(tail, end, bytes);
    // Only ever called on a local file system, which shows a write to every
    // process at once: nothing to flush.
    return kOk;
}

// Called with the append byte held, on a network file system. The cut of a
// torn tail is made only when the server confirms the tear: a cut on a view
// that is merely behind would take another machine's records with it. An
// unconfirmed look leaves the file as it is; the write goes to the server's
// end either way.
StoreResult FileHandle::appendThroughServer(std::string_view bytes, Behind behind) {
    StoreResult error = kOk;
    detail::RecordTail tail;
    std::int64_t end = 0;
    if (behind == Behind::WholeRecords) {
        tail = detail::FindRecordTail(m_fd, detail::SizeFrom::Server);
        error = tail.error;
        end = tail.size;
        if (error == kOk && tail.wholeEnd < tail.size && detail::TearConfirmed(m_fd, tail)) {
            if (Sys().ftruncate(m_fd, tail.wholeEnd) != 0) error = errno;
            end = tail.wholeEnd;
        }
    } else if (behind == Behind::WholeLines) {
        // A look that cannot be made through this client's cache (a read
        // that ends short of the size the server gave) is no reason to
        // refuse the line; it only means no cut.
        StoreResult looked = kOk;
        const std::int64_t size = detail::ServerSize(m_fd, looked);
        const std::int64_t whole = looked == kOk ? detail::FindLineTail(m_fd, size, looked) : 0;
        if (looked == kOk && whole < size && detail::LineTearConfirmed(m_fd, size, whole) &&
            Sys().ftruncate(m_fd, whole) != 0) {
            error = errno;
        }
    }
    if (error != kOk) return error;
    const int appender = detail::ReopenForAppend(m_fd);
    if (appender < 0) return -appender;
    // With O_APPEND the offset is the server's business; a short write goes
    // on at the end, where its first part went. The descriptor writes
    // through (O_DSYNC), so the write has reached the server when it comes
    // back: a record left in this client's write-behind cache, by a writer
    // killed before it could flush, would reach the server after the next
    // machine's record and land over it.
    error = WriteAllAt(appender, bytes, end);
    if (Sys().close(appender) != 0 && error == kOk) error = errno;
    if (behind == Behind::WholeRecords) {
        // Where the record landed is the server's end, which this client may
        // not know; remembered at the end it saw, it is checked before it is
        // trusted, so a wrong guess costs one walk, never a wrong end.
        if (error == kOk) {
            detail::NoteRecordWritten(tail, end, bytes);
        } else {
            detail::ForgetRecordTail(tail);
        }
    }
    return error;
}

StoreResult FileHandle::downgradeToShared() {
    if (m_fd < 0) return EBADF;
    // Asking for a read lock where this open file holds the write lock
    // converts it in place; nobody can slip in between.
    return SetLock(m_fd, F_RDLCK, kModeByte, false);
}

StoreResult FileHandle::holdShared() {
    if (m_fd < 0) return EBADF;
    return SetLock(m_fd, F_RDLCK, kModeByte, false);
}

StoreResult FileHandle::rewriteFromStart(std::string_view bytes) {
    if (m_fd < 0) return EBADF;
    StoreResult error = WriteAllAt(m_fd, bytes, 0);
    if (error != kOk) return error;
    m_position = static_cast<std::int64_t>(bytes.size());
    return FlushForOthers(m_fd);
}

StoreResult FileHandle::holdPresence() {
    if (m_fd < 0) return EBADF;
    return SetLock(m_fd, F_WRLCK, kPresenceByte, false);
}

StoreResult FileHandle::markChannel(std::string_view channelDir) {
    if (m_fd < 0) return EBADF;
    return SetLock(m_fd, F_WRLCK, ChannelByte(channelDir), false);
}

void FileHandle::unmarkChannel(std::string_view channelDir) {
    if (m_fd >= 0) Unlock(m_fd, ChannelByte(channelDir));
}

// A write lock of another open file shows to a read lock's probe; our own
// never does.
bool FileHandle::presenceShown() const {
    return m_fd >= 0 && LockSeen(m_fd, F_RDLCK, kPresenceByte) == F_WRLCK;
}

bool FileHandle::channelShown(std::string_view channelDir) const {
    return m_fd >= 0 && LockSeen(m_fd, F_RDLCK, ChannelByte(channelDir)) == F_WRLCK;
}

// The one place that hands a descriptor to a handle.
class FileHandleMaker {
  public:
    static void Adopt(FileHandle& handle, int fd) {
        handle.close();
        handle.m_fd = fd;
        handle.m_position = 0;
    }
};

namespace {

// A client of a distributed file system may keep what a name stood for
// after another machine renamed a new file over it or made it anew, for as
// long as its entry cache lasts; looking the name up then gives the old file
// again, so a lock on that file would seem to be on the named one. A listing
// of the directory is fetched from the server (and on FUSE refreshes the
// client's entries as it goes), so it tells which file the name stands for
// now. Asked only for the claims and rewrite locks, which are rare.
bool ListedAs(const struct stat& opened, const Location& where) {
    detail::DirectoryReader listing(
        detail::OpenForListing(where.directory(), ".", O_NONBLOCK | O_NOFOLLOW));
    if (!listing.isOpen()) return false;
    detail::DirectoryReader::Entry entry;
    while (listing.next(entry)) {
        if (entry.name == where.name())
            return entry.inode == static_cast<std::uint64_t>(opened.st_ino);
    }
    return false;
}

// Opens where and takes a lock of type on byte (none for F_UNLCK). A name
// swapped for another file between the open and the lock is opened again,
// at most attempts times (then ESTALE), so the lock held is always on the
// file the name stands for. On success fd is the locked descriptor.
StoreResult OpenLockedAt(const Location& where, int flags, bool followLink, short type, off_t byte,
                         bool wait, int attempts, int& fd) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        struct stat opened {};
        StoreResult error = OpenAt(where, flags, fd, opened, followLink);
        if (error != kOk || type == F_UNLCK) return error;
        error = SetLock(fd, type, byte, wait);
        if (error != kOk) {
            CloseQuietly(fd);
            fd = -1;
            // A distributed file system answers a lock on a file that
            // another machine replaced meanwhile with ESTALE or ENOENT: the
            // name stands for another file now, which is looked up afresh.
            if (error == ESTALE || error == ENOENT) continue;
            return error;
        }
        if (StillNamed(opened, where)
                ? type != F_WRLCK || !OnNetworkDevice(fd, opened.st_dev) || ListedAs(opened, where)
                : OnNetworkDevice(fd, opened.st_dev) && ListedAs(opened, where)) {
            return kOk;
        }
        CloseQuietly(fd);
        fd = -1;
    }
    return ESTALE;
}

StoreResult OpenFileAt(const Location& where, OpenMode mode, FileHandle& out) {
    out.close();
    const ModeRule rule = RuleFor(mode);
    int fd = -1;
    StoreResult error = OpenLockedAt(where, rule.flags, mode == OpenMode::ReadText, rule.lock,
                                     kModeByte, false, kReopenAttempts, fd);
    if (error != kOk) return error;
    FileHandleMaker::Adopt(out, fd);
    if (rule.empties) {
        error = out.truncate();
        if (error != kOk) {
            out.close();
            return error;
        }
    }
    std::int64_t position = rule.atEnd ? out.size() : 0;
    out.seek(position < 0 ? 0 : position);
    return kOk;
}

bool FileReadableAt(const Location& where) {
    FileHandle probe;
    StoreResult error = OpenFileAt(where, OpenMode::SharedRead, probe);
    if (error == kOk) return true;
    if (error != kSharingViolation) return false;
    struct stat target {};
    return where.Look(target) && HeldExclusivelyHere(target);
}

bool FileHeldAt(const Location& where) {
    int fd = -1;
    // Looking at the locks needs no particular access, but the open does.
    if (OpenAt(where, O_RDONLY, fd) != kOk && OpenAt(where, O_WRONLY, fd) != kOk) return false;
    // OFD locks belong to the open file, so closing this probe leaves every
    // holder's lock alone, even a holder in this process.
    int seen = LockSeen(fd, F_WRLCK, kModeByte);
    CloseQuietly(fd);
    return seen == F_RDLCK || seen == F_WRLCK;
}

StoreResult Unlink(const Location& where) {
    return Sys().unlinkAt(where.directory(), where.name().c_str(), 0) == 0 ? kOk
                                                                           : StoreResult(errno);
}

StoreResult DeleteFileAt(const Location& where) {
    int fd = -1;
    StoreResult error =
        OpenLockedAt(where, O_RDWR, false, F_WRLCK, kModeByte, false, kReopenAttempts, fd);
    if (error == EACCES) {
        // Unlinking needs only the directory's permission; a file we may
        // not write to can still be checked for holders, though not
        // claimed while we check.
        error = OpenAt(where, O_RDONLY, fd);
        if (error != kOk) return error;
        int seen = LockSeen(fd, F_WRLCK, kModeByte);
        error = seen == F_UNLCK ? Unlink(where) : kSharingViolation;
        CloseQuietly(fd);
        return error;
    }
    if (error != kOk) return error;
    error = Unlink(where);
    CloseQuietly(fd);
    return error;
}

// Deletes a file that nobody holds, as DeleteFileAt does, for a claim that
// wants the name for a file of its own: anything that keeps it there (a
// holder, a directory that keeps other accounts' files) means the name is
// not to be had, kSharingViolation.
StoreResult ClearForClaim(const Location& where) {
    const StoreResult error = DeleteFileAt(where);
    if (error == kOk || error == ENOENT) return kOk;
    if (error == EACCES || error == EPERM) return kSharingViolation;
    return error;
}

// A file this claim has only just made is locked by somebody else for a
// moment at most: another copy that reads its header as soon as the name
// appears (a shared hold while it reads), or another claimer deleting it as
// a leftover. Neither has the name, so the claim waits for them instead of
// refusing a name nobody holds; under a hundred copies starting at once the
// refusal had been common. A lock still there after the wait is taken for
// somebody keeping the file, as before.
constexpr int kFreshLockAttempts = 50;
constexpr std::chrono::milliseconds kFreshLockPause{2};

StoreResult LockFreshFile(int fd) {
    StoreResult error = SetLock(fd, F_WRLCK, kModeByte, false);
    for (int tries = 1; error == kSharingViolation && tries < kFreshLockAttempts; ++tries) {
        std::this_thread::sleep_for(kFreshLockPause);
        error = SetLock(fd, F_WRLCK, kModeByte, false);
    }
    return error;
}

StoreResult ClaimFreshFileAt(const Location& where, FreshAccess access, FileHandle& out) {
    out.close();
    if (!where.ok()) return where.error();
    for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
        // Nobody else may even open the file until it is held and has its
        // access: an open made in between would keep write access for good.
        const int fd = detail::OpenAtRetrying(
            where.directory(), where.name().c_str(),
            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
        if (fd < 0) {
            const int failure = errno;
            if (failure == ESTALE) detail::ForgetResolvedDirectories();
            if (failure != EEXIST) return failure;
            const StoreResult cleared = ClearForClaim(where);
            if (cleared != kOk) return cleared;
            continue;
        }
        // Another copy of this account may have opened the new file first;
        // whoever holds it has the name.
        StoreResult error = LockFreshFile(fd);
        struct stat made {};
        if (error == kOk && Sys().fstat(fd, &made) != 0) error = errno;
        if (error != kOk) {
            CloseQuietly(fd);
            return error;
        }
        // Before the lock another claimer took the new file for a leftover
        // and deleted it: this lock holds nothing, and the name is tried
        // again (and found held by that claimer).
        if (!StillNamed(made, where)) {
            CloseQuietly(fd);
            continue;
        }
        // A file system that fixes the modes itself gives what it gives;
        // readers then see whether others may write the file.
        detail::TakeParentMode(fd, where.directory(), false, &made,
                               access == FreshAccess::OwnerOnly ? mode_t{022} : mode_t{0});
        FileHandleMaker::Adopt(out, fd);
        return kOk;
    }
    return kSharingViolation;
}

StoreResult LockForRewriteAt(const Location& where, FileHandle& lock) {
    lock.close();
    // A byte of its own: readers hold the mode byte shared the whole time
    // they look at the file and must not hold up a writer.
    int fd = -1;
    const StoreResult error = OpenLockedAt(where, O_RDWR | O_CREAT, false, F_WRLCK, kRewriteByte,
                                           true, kRewriteAttempts, fd);
    if (error != kOk) return error;
    FileHandleMaker::Adopt(lock, fd);
    return kOk;
}

}  // namespace

StoreResult OpenFile(const std::string& path, OpenMode mode, FileHandle& out) {
    StoreResult error =
        Guarded(StoreResult(ENOMEM), [&] { return OpenFileAt(Location::Plain(path), mode, out); });
    if (error != kOk) out.close();
    return error;
}

StoreResult OpenFile(const DataPath& place, OpenMode mode, FileHandle& out) {
    StoreResult error =
        Guarded(StoreResult(ENOMEM), [&] { return OpenFileAt(Location::Below(place), mode, out); });
    if (error != kOk) out.close();
    return error;
}

bool FileReadable(const std::string& path) {
    return Guarded(false, [&] { return FileReadableAt(Location::Plain(path)); });
}

bool FileReadable(const DataPath& place) {
    return Guarded(false, [&] { return FileReadableAt(Location::Below(place)); });
}

bool FileHeld(const std::string& path) {
    return Guarded(false, [&] { return FileHeldAt(Location::Plain(path)); });
}

bool FileHeld(const DataPath& place) {
    return Guarded(false, [&] { return FileHeldAt(Location::Below(place)); });
}

StoreResult DeleteFile(const std::string& path) {
    return Guarded(StoreResult(ENOMEM), [&] { return DeleteFileAt(Location::Plain(path)); });
}

StoreResult DeleteFile(const DataPath& place) {
    return Guarded(StoreResult(ENOMEM), [&] { return DeleteFileAt(Location::Below(place)); });
}

StoreResult ClaimFreshFile(const DataPath& place, FreshAccess access, FileHandle& out) {
    StoreResult error = Guarded(
        StoreResult(ENOMEM), [&] { return ClaimFreshFileAt(Location::Below(place), access, out); });
    if (error != kOk) out.close();
    return error;
}

StoreResult LockForRewrite(const std::string& path, FileHandle& lock) {
    return Guarded(StoreResult(ENOMEM),
                   [&] { return LockForRewriteAt(Location::Plain(path), lock); });
}

StoreResult LockForRewrite(const DataPath& place, FileHandle& lock) {
    return Guarded(StoreResult(ENOMEM),
                   [&] { return LockForRewriteAt(Location::Below(place), lock); });
}

namespace detail {

StoreResult HoldExclusively(int fd) { return SetLock(fd, F_WRLCK, kModeByte, false); }

}  // namespace detail

}  // namespace quorvel
