// Paths, listings, directories and whole-file rewrites.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <random>

#include "core/store.h"

namespace quorvel {

namespace {

// Rewrite temporaries start with this; no listing of the program matches it.
constexpr std::string_view kRewritePrefix = ".~";

using DirectoryStream = std::unique_ptr<DIR, int (*)(DIR*)>;

DirectoryStream OpenDirectory(const std::string& native) {
    return DirectoryStream(opendir(native.empty() ? "." : native.c_str()), closedir);
}

// Names on disk are 8.3 ASCII names; case is folded for ASCII letters only,
// so two Windows-1252 names never merge by accident.
char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldCase(x) == FoldCase(y);
           });
}

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           EqualIgnoringCase(name.substr(name.size() - suffix.size()), suffix);
}

std::optional<std::string> FindIn(DIR* stream, std::string_view name) {
    if (stream == nullptr) return std::nullopt;
    while (const dirent* entry = readdir(stream)) {
        if (EqualIgnoringCase(entry->d_name, name)) return std::string(entry->d_name);
    }
    return std::nullopt;
}

std::optional<std::string> FindIgnoringCase(const std::string& directory, std::string_view name) {
    return FindIn(OpenDirectory(directory).get(), name);
}

// The same look-up in a directory held open by descriptor (O_PATH will do).
std::optional<std::string> FindIgnoringCaseAt(int directory, std::string_view name) {
    int readable = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0) return std::nullopt;
    DirectoryStream stream(fdopendir(readable), closedir);
    if (!stream) {
        ::close(readable);
        return std::nullopt;
    }
    return FindIn(stream.get(), name);
}

bool Exists(const std::string& native) {
    struct stat status {};
    return lstat(native.c_str(), &status) == 0;
}

// The entry's type as a DT_ value, looked up when the file system does not say.
unsigned char EntryType(const std::string& directory, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type;
    struct stat status {};
    std::string full = directory;
    if (!full.empty() && full.back() != '/') full += '/';
    full += entry.d_name;
    if (lstat(full.c_str(), &status) != 0) return DT_UNKNOWN;
    if (S_ISLNK(status.st_mode)) return DT_LNK;
    return S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
}

struct Descriptor {
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

// Splits a path below the data directory into its components; false when
// its form alone could lead out of the directory or names nothing.
bool SplitBelow(std::string_view relative, std::vector<std::string>& parts) {
    parts.clear();
    if (relative.empty()) return false;
    for (;;) {
        std::size_t separator = relative.find_first_of("\\/");
        std::string_view part = relative.substr(0, separator);
        if (part.empty() || part == "." || part == ".." ||
            part.find('\0') != std::string_view::npos) {
            return false;
        }
        parts.emplace_back(part);
        if (separator == std::string_view::npos) return true;
        relative.remove_prefix(separator + 1);
    }
}

enum class Reach {
    Escapes,  // a symbolic link on the way, or a form that leads out
    Missing,  // some component is not there (or cannot be looked at)
    Found,    // every component is there; last holds what the path names
};

// Goes down from dataDir one component at a time through descriptors, never
// following a link below dataDir, so that no directory swapped in on the way
// can take the walk elsewhere. Components are found as NativePath finds them.
Reach WalkBelow(const std::string& dataDir, std::string_view relative, struct stat& last) {
    std::vector<std::string> parts;
    if (!SplitBelow(relative, parts)) return Reach::Escapes;
    const std::string base = NativePath(dataDir);
    Descriptor directory(
        ::open(base.empty() ? "." : base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (directory.fd < 0) return Reach::Missing;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        struct stat status {};
        std::string name = parts[i];
        bool there = fstatat(directory.fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
        if (!there && errno == ENOENT) {
            if (auto found = FindIgnoringCaseAt(directory.fd, name)) {
                name = *found;
                there = fstatat(directory.fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
            }
        }
        if (!there) return Reach::Missing;
        if (S_ISLNK(status.st_mode)) return Reach::Escapes;
        if (i + 1 == parts.size()) {
            last = status;
            return Reach::Found;
        }
        if (!S_ISDIR(status.st_mode)) return Reach::Missing;
        Descriptor next(
            openat(directory.fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) {
            // What was a directory a moment ago has been swapped for
            // something else, most likely a link.
            return errno == ENOTDIR || errno == ELOOP ? Reach::Escapes : Reach::Missing;
        }
        std::swap(directory.fd, next.fd);
    }
    return Reach::Missing;
}

// The temporary name starts with ".~" and ends in six letters and digits, so
// no listing of mailboxes or channel directories can ever pick it up.
int CreateTemporary(const std::string& directory, std::string_view base, std::string& name) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    const std::string stem =
        directory + std::string(kRewritePrefix) + std::string(base.substr(0, 64)) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem;
        for (int i = 0; i < 6; ++i) name += kAlphabet[pick(generator)];
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST && errno != EINTR) return -errno;
    }
    return -EEXIST;
}

int WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (wrote == 0) return EIO;
        done += static_cast<std::size_t>(wrote);
    }
    return kOk;
}

void SyncDirectory(const std::string& directory) {
    int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

}  // namespace

std::string NativePath(std::string_view path) {
    try {
        std::string slashed(path);
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        if (slashed.empty() || Exists(slashed)) return slashed;

        const bool absolute = slashed.front() == '/';
        const bool trailing = slashed.back() == '/';
        std::vector<std::string_view> parts;
        std::string_view rest = slashed;
        while (!rest.empty()) {
            std::size_t slash = rest.find('/');
            std::string_view part = rest.substr(0, slash);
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
        return std::string();
    }
}

std::vector<std::string> ListNames(const std::string& dir, std::string_view suffix,
                                   bool includeDirectories) {
    std::vector<std::string> names;
    try {
        // A "*.CNL" pattern means the same as the ".CNL" suffix.
        if (!suffix.empty() && suffix.front() == '*') suffix.remove_prefix(1);
        const std::string native = NativePath(dir);
        DirectoryStream stream = OpenDirectory(native);
        if (!stream) return names;
        while (const dirent* entry = readdir(stream.get())) {
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (!EndsWithIgnoringCase(name, suffix)) continue;
            // A link planted on the share would lead every copy that takes
            // the name from here somewhere else.
            const unsigned char type = EntryType(native, *entry);
            if (type == DT_LNK) continue;
            if (!includeDirectories && type == DT_DIR) continue;
            names.emplace_back(name);
        }
    } catch (...) {
        names.clear();
    }
    return names;
}

bool DirectoryExists(const std::string& path) {
    try {
        struct stat status {};
        return stat(NativePath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    } catch (...) {
        return false;
    }
}

bool FileExists(const std::string& path) {
    try {
        struct stat status {};
        return stat(NativePath(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
    } catch (...) {
        return false;
    }
}

int MakeDirectory(const std::string& path) {
    try {
        const std::string native = NativePath(path);
        if (mkdir(native.c_str(), 0777) != 0) return errno;
        // Not following a link keeps a name swapped in since the mkdir from
        // handing our access change to somebody else's directory.
        int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            detail::TakeParentMode(fd, native, true);
            ::close(fd);
        }
        return kOk;
    } catch (...) {
        return ENOMEM;
    }
}

int RemoveDirectory(const std::string& path) {
    try {
        return rmdir(NativePath(path).c_str()) == 0 ? kOk : errno;
    } catch (...) {
        return ENOMEM;
    }
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    try {
        out.clear();
        FileHandle file;
        if (OpenFile(path, OpenMode::ReadText, file) != kOk) return false;
        char buffer[8192];
        for (;;) {
            long got = file.readBytes(buffer, sizeof buffer);
            if (got < 0) return false;
            if (got == 0) return true;
            out.append(buffer, static_cast<std::size_t>(got));
        }
    } catch (...) {
        out.clear();
        return false;
    }
}

bool IsRewriteTemporary(std::string_view name) { return name.starts_with(kRewritePrefix); }

int AtomicRewrite(const std::string& path, std::string_view content) {
    try {
        std::string native = NativePath(path);
        std::size_t slash = native.rfind('/');
        std::string directory = slash == std::string::npos ? "" : native.substr(0, slash + 1);
        std::string_view base =
            std::string_view(native).substr(slash == std::string::npos ? 0 : slash + 1);
        if (base.empty()) return EISDIR;

        struct stat old {};
        const bool replacing = lstat(native.c_str(), &old) == 0;
        if (replacing && S_ISLNK(old.st_mode)) return ELOOP;
        if (replacing && !S_ISREG(old.st_mode)) return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;

        std::string temporary;
        int fd = CreateTemporary(directory, base, temporary);
        if (fd < 0) return -fd;
        int error = WriteAll(fd, content);
        // Other users' copies must keep the access the old file gave them.
        if (error == kOk && replacing && fchmod(fd, old.st_mode & 07777) != 0) error = errno;
        if (error == kOk && !replacing) detail::TakeParentMode(fd, native, false);
        if (error == kOk && fsync(fd) != 0) error = errno;
        if (::close(fd) != 0 && error == kOk) error = errno;
        if (error == kOk && rename(temporary.c_str(), native.c_str()) != 0) error = errno;
        if (error != kOk) {
            unlink(temporary.c_str());
            return error;
        }
        SyncDirectory(directory);
        return kOk;
    } catch (...) {
        return ENOMEM;
    }
}

bool StaysInside(const std::string& dataDir, std::string_view relative) {
    try {
        struct stat last {};
        return WalkBelow(dataDir, relative, last) != Reach::Escapes;
    } catch (...) {
        return false;
    }
}

bool OpenedInside(const std::string& dataDir, std::string_view relative, const FileHandle& file) {
    try {
        struct stat named {};
        struct stat opened {};
        if (!file.isOpen() || fstat(file.fd(), &opened) != 0) return false;
        return WalkBelow(dataDir, relative, named) == Reach::Found &&
               named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    } catch (...) {
        return false;
    }
}

namespace detail {

void TakeParentMode(int fd, const std::string& native, bool directory) {
    std::string_view path = native;
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    const std::string parent = slash == std::string_view::npos ? "."
                               : slash == 0                    ? "/"
                                                               : std::string(path.substr(0, slash));
    struct stat from {};
    struct stat made {};
    if (stat(parent.c_str(), &from) != 0 || fstat(fd, &made) != 0) return;
    const mode_t wanted = from.st_mode & (directory ? 07777 : 0666);
    if ((made.st_mode & 07777) == wanted) return;
    if (fchmod(fd, wanted) != 0) {
        // Some network file systems fix the modes themselves and refuse a
        // change; what they give is then all there is, and the entry stays.
    }
}

}  // namespace detail

}  // namespace quorvel
