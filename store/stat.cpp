#include "store/stat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "store/bytes.h"
#include "store/location.h"
#include "store/sys_calls.h"

namespace quorvel {

using detail::Guarded;
using detail::Location;

namespace {

// A client of a network file system answers a stat from its attribute cache,
// which would hide another machine's write for as long as the cache lasts;
// the forced sync asks the server. Local file systems have nothing to sync
// and answer as a plain stat does.
constexpr int kStampFlags = AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC;
constexpr unsigned kStampMask = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME;

std::int64_t Nanoseconds(const struct statx_timestamp& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

std::optional<EntryStamp> StampAt(int directory, const char* name, int flags,
                                  mode_t kind = S_IFREG) {
    struct statx status {};
    int result = 0;
    do {
        result = Sys().statx(directory, name, flags, kStampMask, &status);
    } while (result != 0 && errno == EINTR);
    if (result != 0 || (status.stx_mask & kStampMask) != kStampMask) return std::nullopt;
    if ((status.stx_mode & S_IFMT) != kind) return std::nullopt;
    EntryStamp stamp;
    stamp.device = (std::uint64_t{status.stx_dev_major} << 32) | status.stx_dev_minor;
    stamp.inode = status.stx_ino;
    stamp.size = static_cast<std::int64_t>(status.stx_size);
    stamp.modifiedNs = Nanoseconds(status.stx_mtime);
    stamp.changedNs = Nanoseconds(status.stx_ctime);
    return stamp;
}

int OpenNotFollowing(int directory, const char* name, int access) {
    return detail::OpenAtRetrying(directory, name,
                                  access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
}

// True when some other open file holds the write lock a claim takes.
bool WriteLockSeen(int fd) {
    const int seen = detail::LockSeen(fd, F_RDLCK, detail::kModeByte);
    return seen == -1 || seen == F_WRLCK;
}

// The two header records as ReadRecord reads them one after the other: a
// record whose text is not all there yet reads as empty and stops the
// reading, so a header half written reads as empty fields.
void ReadHeader(int fd, MailboxLook& look) {
    std::array<char, 2 * (kMaxRecordText + 1)> bytes{};
    const std::size_t have = detail::ReadAt(fd, bytes.data(), bytes.size(), 0).count;
    std::size_t at = 0;
    for (std::string* field : {&look.userName, &look.nickname}) {
        if (at >= have) break;
        const std::size_t length = static_cast<unsigned char>(bytes[at]);
        if (at + 1 + length > have) break;
        field->assign(bytes.data() + at + 1, length);
        at += 1 + length;
    }
}

}  // namespace

EntryStamper::EntryStamper(const DataPath& directory) {
    Guarded(0, [&] {
        m_location = std::make_unique<Location>(Location::Below(directory));
        if (!m_location->ok()) return 0;
        m_dataDir = directory.dataDir;
        std::size_t start = 0;
        const std::string& relative = directory.relative;
        while (start < relative.size()) {
            std::size_t end = relative.find_first_of("\\/", start);
            if (end == std::string::npos) end = relative.size();
            if (end > start) m_below.push_back(relative.substr(start, end - start));
            start = end + 1;
        }
        if (m_location->name() == ".") {
            m_directory = m_location->directory();
        } else {
            m_directory =
                detail::OpenDirectoryAt(m_location->directory(), m_location->name().c_str(), false);
            m_owned = m_directory >= 0;
        }
        return 0;
    });
}

EntryStamper::~EntryStamper() {
    if (m_owned) Sys().close(m_directory);
}

std::optional<EntryStamp> EntryStamper::Stamp(const std::string& name) const {
    if (!ok() || name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    return StampAt(m_directory, name.c_str(), kStampFlags);
}

std::optional<std::string> SubdirectoryName(const std::string& channelDir) {
    std::string name = channelDir;
    while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    if (name.empty() || name.find_first_of("\\/") != std::string::npos) return std::nullopt;
    return name;
}

std::optional<EntryStamp> EntryStamper::DirectoryStamp(const std::string& sub) const {
    if (!ok()) return std::nullopt;
    if (sub.empty()) return StampAt(m_directory, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, S_IFDIR);
    if (sub.find('/') != std::string::npos || sub == "." || sub == "..") return std::nullopt;
    return StampAt(m_directory, sub.c_str(), kStampFlags, S_IFDIR);
}

std::vector<std::optional<EntryStamp>> EntryStamper::StampIn(
    const std::string& sub, const std::vector<std::string>& names) const {
    std::vector<std::optional<EntryStamp>> stamps(names.size());
    if (!ok() || sub.empty() || sub.find('/') != std::string::npos || sub == "." || sub == "..") {
        return stamps;
    }
    // The store keeps the directories it resolved open and checks each on
    // use with one look at its name, so looking into a channel costs that
    // look instead of an open and a close on every scan. The data directory
    // was looked at when this stamper was made, once for the whole scan.
    std::vector<std::string> way = m_below;
    way.push_back(sub);
    const detail::ResolvedDirectory inner = detail::ResolveBelow(m_dataDir, way, true);
    if (inner.error != kOk || !inner.directory) return stamps;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty() || names[i].find('/') != std::string::npos) continue;
        stamps[i] = StampAt(inner.directory->fd(), names[i].c_str(), kStampFlags);
    }
    return stamps;
}

MailboxLook LookAtMailbox(const EntryStamper& directory, const std::string& dataDir,
                          const std::string& name, const std::optional<EntryStamp>& known) {
    MailboxLook look;
    if (!directory.ok() || name.empty() || name.find('/') != std::string::npos) {
        look.missing = true;
        return look;
    }
    // Read-only, which is all another account may do with a personal
    // mailbox: only its owner may write it. A read-only mount reads the same.
    int fd = OpenNotFollowing(directory.descriptor(), name.c_str(), O_RDONLY);
    if (fd < 0) {
        look.missing = errno == ENOENT;
        return look;
    }
    look.stamp = StampAt(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC);
    if (!look.stamp) {
        // Not a plain file: nothing a shared open would open.
        Sys().close(fd);
        return look;
    }
    if (WriteLockSeen(fd)) {
        // Held exclusively: readable only when this very program holds it,
        // and a shared open for its header would be refused either way.
        Sys().close(fd);
        look.readable = FileReadable(DataPath{dataDir, name});
        look.headerRead = true;
        return look;
    }
    look.readable = true;
    if (look.stamp != known) {
        ReadHeader(fd, look);
        look.headerRead = true;
        look.keep = true;
    }
    Sys().close(fd);
    return look;
}

}  // namespace quorvel
