// Paths, listings, directories and whole-file rewrites.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <utility>

#include "store/bytes.h"
#include "store/directory_reader.h"
#include "store/location.h"
#include "store/store.h"
#include "store/sys_calls.h"

namespace quorvel {

using detail::FoldCase;
using detail::Guarded;
using detail::Location;

namespace {

// Rewrite temporaries start with this; no listing of the program matches it.
constexpr std::string_view kRewritePrefix = ".~";

using detail::DirectoryReader;
using detail::OpenForListing;

// The size test comes first because std::equal is given no end for b and would read past a shorter
// one.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldCase(x) == FoldCase(y);
           });
}

// An empty suffix matches every name, which is how a caller lists a whole directory.
bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           EqualIgnoringCase(name.substr(name.size() - suffix.size()), suffix);
}

// Takes the first match in the order the directory gives its entries. The name is copied since the
// entry only views the reader's buffer. No value means no match, but also a listing that could not
// be opened or broke off.
std::optional<std::string> FindIn(DirectoryReader& listing, std::string_view name) {
    DirectoryReader::Entry entry;
    while (listing.next(entry)) {
        if (EqualIgnoringCase(entry.name, name)) return std::string(entry.name);
    }
    return std::nullopt;
}

std::optional<std::string> FindIgnoringCase(const std::string& directory, std::string_view name) {
    DirectoryReader listing(
        OpenForListing(AT_FDCWD, directory.empty() ? "." : directory.c_str(), O_NONBLOCK));
    return FindIn(listing, name);
}

// The same look-up in a directory held open by descriptor (O_PATH will do).
std::optional<std::string> FindIgnoringCaseAt(int directory, std::string_view name) {
    // Opening "." relative to the descriptor gives a second, readable one: an O_PATH descriptor
    // cannot be listed itself. The reader closes the new one and leaves the caller's open.
    DirectoryReader listing(OpenForListing(directory, ".", 0));
    return FindIn(listing, name);
}

// Links are not followed, so a dangling link counts as there. Any failure, not just a missing
// entry, counts as not there.
bool Exists(const std::string& native) {
    struct stat status {};
    return Sys().fstatAt(AT_FDCWD, native.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// Splits a path below the data directory into its components; false when
// its form alone could lead out of the directory.
bool SplitBelow(std::string_view relative, std::vector<std::string>& parts) {
    // One trailing separator is forgiven, so "a\b/" gives "a" and "b", while "a//b" has an empty
    // part and is refused. An empty path gives no parts and true: it means the data directory
    // itself.
    parts.clear();
    if (!relative.empty() && (relative.back() == '\\' || relative.back() == '/')) {
        relative.remove_suffix(1);
    }
    if (relative.empty()) return true;
    for (;;) {
        std::size_t separator = relative.find_first_of("\\/");
        std::string_view part = relative.substr(0, separator);
        // A NUL is refused because the parts go to system calls as C strings, which would end at
        // it and name another entry than the one checked here.
        if (part.empty() || part == "." || part == ".." ||
            part.find('\0') != std::string_view::npos) {
            return false;
        }
        parts.emplace_back(part);
        if (separator == std::string_view::npos) return true;
        relative.remove_prefix(separator + 1);
    }
}

// The entry's type as a DT_ value, looked up when the file system does not say.
unsigned char EntryType(int directory, const DirectoryReader::Entry& entry) {
    if (entry.type != DT_UNKNOWN) return entry.type;
    const std::string name(entry.name);
    struct stat status {};
    if (Sys().fstatAt(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return DT_UNKNOWN;
    }
    if (S_ISLNK(status.st_mode)) return DT_LNK;
    // Whatever is neither a link nor a directory passes as DT_REG; that is enough for ListAt,
    // which tells only links and directories apart.
    return S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
}

// The temporary name starts with ".~" and ends in six letters and digits, so
// no listing of mailboxes or channel directories can ever pick it up.
int CreateTemporary(int directory, std::string_view base, std::string& name) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Each thread seeds its own generator once, so no lock is needed.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    // The base is cut to 64 bytes to keep the name short: 2 for the prefix, 64, 1 for the dot and
    // 6 random ones make 73 at most.
    const std::string stem = std::string(kRewritePrefix) + std::string(base.substr(0, 64)) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem;
        for (int i = 0; i < 6; ++i) name += kAlphabet[pick(generator)];
        int fd =
            Sys().openAt(directory, name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) return fd;
        // A taken name or an interrupted call uses up one of the 100 attempts and draws new
        // letters. Other errors end the loop at once, negated so that the caller can tell them
        // from a descriptor.
        if (errno != EEXIST && errno != EINTR) return -errno;
    }
    return -EEXIST;
}

// Makes a rename in the directory last through a crash. The directory is opened anew because fsync
// refuses an O_PATH descriptor. Failures go unreported: by then the rename has already taken
// place.
void SyncDirectory(int directory) {
    int fd = Sys().openAt(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return;
    Sys().fsync(fd);
    Sys().close(fd);
}

// Lists the names under where that end in suffix, leaving out links and, unless asked for,
// directories. An empty result can mean an empty directory or a failure; whole is cleared first
// and set only after the reading reached the end, so each early return reports an incomplete list.
std::vector<std::string> ListAt(const Location& where, std::string_view suffix,
                                bool includeDirectories, bool* whole = nullptr) {
    std::vector<std::string> names;
    if (whole != nullptr) *whole = false;
    if (!where.ok()) return names;
    // A "*.CNL" pattern means the same as the ".CNL" suffix.
    if (!suffix.empty() && suffix.front() == '*') suffix.remove_prefix(1);
    const int noLink = where.below() ? O_NOFOLLOW : 0;
    int fd = OpenForListing(where.directory(), where.givenName().c_str(), noLink);
    // OtherCase replaces the stored name when it finds another spelling, so the second open uses
    // the one on disk. The look-up is paid for only when the name as given is missing.
    if (fd < 0 && errno == ENOENT && where.OtherCase()) {
        fd = OpenForListing(where.directory(), where.givenName().c_str(), noLink);
    }
    // This call still returns an empty list; forgetting the kept directories lets the next one
    // resolve them afresh.
    if (fd < 0 && errno == ESTALE) detail::ForgetResolvedDirectories();
    DirectoryReader listing(fd);
    if (!listing.isOpen()) return names;
    DirectoryReader::Entry entry;
    while (listing.next(entry)) {
        std::string_view name = entry.name;
        if (name == "." || name == "..") continue;
        if (!EndsWithIgnoringCase(name, suffix)) continue;
        // A link planted on the share would lead every copy that takes the
        // name from here somewhere else.
        const unsigned char type = EntryType(listing.fd(), entry);
        if (type == DT_LNK) continue;
        if (!includeDirectories && type == DT_DIR) continue;
        names.emplace_back(name);
    }
    if (whole != nullptr) *whole = !listing.failed();
    return names;
}

// A plain path reaches a directory or file through a link at its last name
// as the path says; a place below the data directory never does.
bool IsKind(const Location& where, mode_t kind) {
    if (!where.ok()) return false;
    struct stat status {};
    if (Sys().fstatAt(where.directory(), where.name().c_str(), &status,
                      where.below() ? AT_SYMLINK_NOFOLLOW : 0) != 0) {
        return false;
    }
    return (status.st_mode & S_IFMT) == kind;
}

StoreResult MakeDirectoryAt(const Location& where) {
    if (!where.ok()) return where.error();
    // name() looks for another spelling first, so making "LOGS" where "logs" stands fails with
    // EEXIST instead of leaving two directories that differ only in case.
    if (Sys().mkdirAt(where.directory(), where.name().c_str(), 0777) != 0) return errno;
    // Not following a link keeps a name swapped in since the mkdir from
    // handing our access change to somebody else's directory.
    int fd = Sys().openAt(where.directory(), where.name().c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    // The directory exists by now, so failing to open it only skips the mode change and the call
    // still succeeds.
    if (fd >= 0) {
        detail::TakeParentMode(fd, where.directory(), true);
        Sys().close(fd);
    }
    return kOk;
}

StoreResult RemoveDirectoryAt(const Location& where) {
    if (!where.ok()) return where.error();
    // With AT_REMOVEDIR the call acts as rmdir: it takes only an empty directory and never a plain
    // file.
    return Sys().unlinkAt(where.directory(), where.name().c_str(), AT_REMOVEDIR) == 0
               ? kOk
               : StoreResult(errno);
}

// Replaces a file's content as a whole: the text goes into a temporary in the same directory, is
// synced, and is then renamed over the old name. A reader opening the name finds the old content
// or the new, never a mixture. Each step runs only while error is kOk, so the first failure is the
// one returned.
StoreResult AtomicRewriteAt(const Location& where, std::string_view content) {
    if (!where.ok()) return where.error();
    const std::string& base = where.name();
    // The name is "." when the path leads to the data directory itself or to the root.
    if (base.empty() || base == ".") return EISDIR;
    struct stat old {};
    const bool replacing = where.Look(old);
    // A rename would replace the link itself and leave the file it points to unchanged, so a link
    // is refused.
    if (replacing && S_ISLNK(old.st_mode)) return ELOOP;
    if (replacing && !S_ISREG(old.st_mode)) return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;

    std::string temporary;
    int fd = CreateTemporary(where.directory(), base, temporary);
    if (fd < 0) return -fd;
    // Held while it is written, so that whoever clears away the temporary
    // file of a copy that died in its rewrite never takes a live one.
    StoreResult error = detail::HoldExclusively(fd);
    if (error == kOk) error = detail::WriteAllAt(fd, content, 0);
    // Other users' copies must keep the access the old file gave them.
    if (error == kOk && replacing && Sys().fchmod(fd, old.st_mode & 07777) != 0) error = errno;
    if (error == kOk && !replacing) detail::TakeParentMode(fd, where.directory(), false);
    // The content must reach the disk before the rename does; otherwise a crash could leave the
    // final name on a file whose data was never written.
    if (error == kOk && Sys().fsync(fd) != 0) error = errno;
    // The descriptor is closed whatever happened before, but a failure here counts only when there
    // was no earlier one.
    if (Sys().close(fd) != 0 && error == kOk) error = errno;
    if (error == kOk && Sys().renameAt(where.directory(), temporary.c_str(), where.directory(),
                                       base.c_str()) != 0) {
        error = errno;
    }
    // Until the rename succeeds the old file is untouched, so clearing away the temporary restores
    // the directory.
    if (error != kOk) {
        Sys().unlinkAt(where.directory(), temporary.c_str(), 0);
        return error;
    }
    SyncDirectory(where.directory());
    return kOk;
}

}  // namespace

// Turns backslashes into slashes and finds each missing component without regard to case. With
// "/srv/data" on disk and no x.txt in it, "/srv/DATA\x.txt" becomes "/srv/data/x.txt": "srv"
// stands, "DATA" is found as "data", and "x.txt" is kept as given.
std::string NativePath(std::string_view path) {
    try {
        std::string slashed(path);
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        // A path that exists as written is returned at once, without listing any directory.
        if (slashed.empty() || Exists(slashed)) return slashed;

        const bool absolute = slashed.front() == '/';
        const bool trailing = slashed.back() == '/';
        // The parts are views into slashed, which must not change until the loop below is done.
        std::vector<std::string_view> parts;
        std::string_view rest = slashed;
        while (!rest.empty()) {
            std::size_t slash = rest.find('/');
            std::string_view part = rest.substr(0, slash);
            // Empty parts are dropped, so doubled slashes collapse into one.
            if (!part.empty()) parts.push_back(part);
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }

        std::string result = absolute ? "/" : "";
        // Below a component that is not there at all nothing can be found.
        bool looking = true;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            std::string name(parts[i]);
            if (looking && name != "." && name != ".." && !Exists(result + name)) {
                if (auto found = FindIgnoringCase(result, name)) {
                    name = *found;
                } else {
                    looking = false;
                }
            }
            result += name;
            if (i + 1 < parts.size() || trailing) result += '/';
        }
        return result;
    } catch (...) {
        // Location::Plain reports the empty path as ENOENT.
        return std::string();
    }
}

std::vector<std::string> ListNames(const std::string& dir, std::string_view suffix,
                                   bool includeDirectories) {
    return Guarded(std::vector<std::string>(),
                   [&] { return ListAt(Location::Plain(dir), suffix, includeDirectories); });
}

std::vector<std::string> ListNames(const DataPath& dir, std::string_view suffix,
                                   bool includeDirectories) {
    return Guarded(std::vector<std::string>(),
                   [&] { return ListAt(Location::Below(dir), suffix, includeDirectories); });
}

bool ListNamesWhole(const DataPath& dir, std::string_view suffix, bool includeDirectories,
                    std::vector<std::string>& names) {
    bool whole = false;
    // If an allocation fails midway, the names gathered so far are lost and whole is still false,
    // so the caller cannot take the empty list for a complete one.
    names = Guarded(std::vector<std::string>{}, [&] {
        return ListAt(Location::Below(dir), suffix, includeDirectories, &whole);
    });
    return whole;
}

bool DirectoryExists(const std::string& path) {
    return Guarded(false, [&] { return IsKind(Location::Plain(path), S_IFDIR); });
}

bool DirectoryExists(const DataPath& place) {
    return Guarded(false, [&] { return IsKind(Location::Below(place), S_IFDIR); });
}

bool FileExists(const std::string& path) {
    return Guarded(false, [&] { return IsKind(Location::Plain(path), S_IFREG); });
}

bool FileExists(const DataPath& place) {
    return Guarded(false, [&] { return IsKind(Location::Below(place), S_IFREG); });
}

StoreResult MakeDirectory(const std::string& path) {
    return Guarded(StoreResult(ENOMEM), [&] { return MakeDirectoryAt(Location::Plain(path)); });
}

StoreResult MakeDirectory(const DataPath& place) {
    return Guarded(StoreResult(ENOMEM), [&] { return MakeDirectoryAt(Location::Below(place)); });
}

StoreResult RemoveDirectory(const std::string& path) {
    return Guarded(StoreResult(ENOMEM), [&] { return RemoveDirectoryAt(Location::Plain(path)); });
}

StoreResult RemoveDirectory(const DataPath& place) {
    return Guarded(StoreResult(ENOMEM), [&] { return RemoveDirectoryAt(Location::Below(place)); });
}

// Reads until a read returns no bytes. out is emptied at the start and again on a failed read, so
// a caller never sees part of a file beside an error.
StoreResult ReadWholeFile(const std::string& path, std::string& out) {
    try {
        out.clear();
        FileHandle file;
        if (const StoreResult opened = OpenFile(path, OpenMode::ReadText, file); !opened.ok()) {
            return opened;
        }
        std::array<char, 8192> buffer{};
        for (;;) {
            const FileHandle::Transferred got =
                file.readBytes(buffer.data(), static_cast<long>(buffer.size()));
            if (!got.error.ok()) {
                out.clear();
                return got.error;
            }
            if (got.count == 0) return kOk;
            out.append(buffer.data(), static_cast<std::size_t>(got.count));
        }
    } catch (...) {
        out.clear();
        return ENOMEM;
    }
}

bool IsRewriteTemporary(std::string_view name) { return name.starts_with(kRewritePrefix); }

StoreResult AtomicRewrite(const std::string& path, std::string_view content) {
    return Guarded(StoreResult(ENOMEM),
                   [&] { return AtomicRewriteAt(Location::Plain(path), content); });
}

StoreResult AtomicRewrite(const DataPath& place, std::string_view content) {
    return Guarded(StoreResult(ENOMEM),
                   [&] { return AtomicRewriteAt(Location::Below(place), content); });
}

namespace detail {

HeldDirectory::~HeldDirectory() {
    if (m_fd >= 0) Sys().close(m_fd);
}

// With O_PATH, O_NOFOLLOW alone would open a link itself; O_DIRECTORY makes that fail, so the
// descriptor returned is a directory's.
int OpenDirectoryAt(int parent, const char* name, bool followLink) {
    return OpenAtRetrying(parent, name,
                          O_PATH | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW), 0);
}

// Only ENOENT leads to the listing. After another error the name goes back as given, and the
// caller's own call on it meets the error.
std::string EntryName(int directory, const std::string& name) {
    struct stat status {};
    if (Sys().fstatAt(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 ||
        errno != ENOENT) {
        return name;
    }
    return FindIgnoringCaseAt(directory, name).value_or(name);
}

// Settles the spelling at most once, so later calls return the same string and a reference held by
// a caller stays good. Only Below leaves the check pending; Plain has already matched case through
// NativePath.
const std::string& Location::name() const {
    if (!m_caseChecked && ok()) m_name = EntryName(directory(), m_name);
    m_caseChecked = true;
    return m_name;
}

// Marks the check as done before searching, so it can return true only once and a retry built on
// it cannot loop.
bool Location::OtherCase() const {
    if (m_caseChecked || !ok()) return false;
    m_caseChecked = true;
    auto found = FindIgnoringCaseAt(directory(), m_name);
    if (!found || *found == m_name) return false;
    m_name = *found;
    return true;
}

bool Location::Look(struct stat& status) const {
    return ok() && Sys().fstatAt(directory(), name().c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string Location::Describe() const { return m_directoryPath + name(); }

Location Location::Plain(const std::string& path) {
    Location where;
    std::string native = NativePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (native.empty()) {
        where.m_error = ENOENT;
        return where;
    }
    // Splits off the last component: "/a/b" gives "/a" and "b", "/b" gives "/" and "b", a bare "b"
    // gives "." and "b". For "/" alone the name comes out empty and becomes ".", the directory
    // itself.
    const std::size_t slash = native.rfind('/');
    std::string directory = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : native.substr(0, slash);
    where.m_name = slash == std::string::npos ? native : native.substr(slash + 1);
    if (where.m_name.empty()) where.m_name = ".";
    const int fd = OpenDirectoryAt(AT_FDCWD, directory.c_str(), true);
    where.m_error = fd >= 0 ? kOk : StoreResult(errno);
    if (fd >= 0) where.m_directory = std::make_shared<const HeldDirectory>(fd);
    where.m_directoryPath = directory == "/" ? directory : directory + "/";
    return where;
}

Location Location::Below(const DataPath& place) {
    Location where;
    where.m_below = true;
    std::vector<std::string> parts;
    std::string_view relative = place.relative;
    // Checked before the split, because SplitBelow would drop a lone "/" as a trailing separator
    // and take it for the data directory.
    if (!relative.empty() && (relative.front() == '\\' || relative.front() == '/')) {
        where.m_error = EINVAL;
        return where;
    }
    if (!SplitBelow(relative, parts)) {
        where.m_error = EINVAL;
        return where;
    }
    // All but the last part are directories to walk: "a\b\c.txt" gives "a" and "b", and "c.txt"
    // becomes the name. With no parts, nothing is subtracted, since stepping back from the end of
    // an empty vector is undefined.
    const std::vector<std::string> directories(parts.begin(),
                                               parts.end() - (parts.empty() ? 0 : 1));
    ResolvedDirectory resolved = ResolveBelow(place.dataDir, directories);
    where.m_error = resolved.error;
    if (resolved.error != kOk) return where;
    where.m_directory = std::move(resolved.directory);
    where.m_directoryPath = std::move(resolved.path);
    where.m_dataDevice = resolved.dataDevice;
    where.m_name = parts.empty() ? "." : parts.back();
    where.m_caseChecked = parts.empty();
    return where;
}

void TakeParentMode(int fd, int parent, bool directory, const struct stat* made, mode_t withheld) {
    struct stat from {};
    struct stat looked {};
    // When either status cannot be read, the entry keeps the mode it was made with.
    if (Sys().fstat(parent, &from) != 0) return;
    if (made == nullptr) {
        if (Sys().fstat(fd, &looked) != 0) return;
        made = &looked;
    }
    // Files get no execute or set-id bits. Under a parent of mode 02775 a new directory gets 02775
    // and a file 0664; withholding 022 makes these 02755 and 0644. fchmod ignores the umask, so
    // the result depends on the parent alone.
    const mode_t wanted = from.st_mode & (directory ? 07777 : 0666) & ~withheld;
    if ((made->st_mode & 07777) == wanted) return;
    if (Sys().fchmod(fd, wanted) != 0) {
        // Some network file systems fix the modes themselves and refuse a
        // change; what they give is then all there is, and the entry stays.
    }
}

}  // namespace detail

}  // namespace quorvel
