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

std::optional<std::string> FindIgnoringCase(const std::string& directory, std::string_view name) {
    DirectoryStream stream = OpenDirectory(directory);
    if (!stream) return std::nullopt;
    while (const dirent* entry = readdir(stream.get())) {
        if (EqualIgnoringCase(entry->d_name, name)) return std::string(entry->d_name);
    }
    return std::nullopt;
}

bool Exists(const std::string& native) {
    struct stat status {};
    return lstat(native.c_str(), &status) == 0;
}

bool IsDirectoryEntry(const std::string& directory, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat status {};
    std::string full = directory;
    if (!full.empty() && full.back() != '/') full += '/';
    full += entry.d_name;
    return lstat(full.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The temporary name starts with ".~" and ends in six letters and digits, so
// no listing of mailboxes or channel directories can ever pick it up.
int CreateTemporary(const std::string& directory, std::string_view base, std::string& name) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    const std::string stem = directory + ".~" + std::string(base.substr(0, 64)) + ".";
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
            if (!includeDirectories && IsDirectoryEntry(native, *entry)) continue;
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
        return mkdir(NativePath(path).c_str(), 0777) == 0 ? kOk : errno;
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

int AtomicRewrite(const std::string& path, std::string_view content) {
    try {
        std::string native = NativePath(path);
        std::size_t slash = native.rfind('/');
        std::string directory = slash == std::string::npos ? "" : native.substr(0, slash + 1);
        std::string_view base =
            std::string_view(native).substr(slash == std::string::npos ? 0 : slash + 1);
        if (base.empty()) return EISDIR;

        struct stat old {};
        const bool replacing = stat(native.c_str(), &old) == 0;
        if (replacing && !S_ISREG(old.st_mode)) return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;

        std::string temporary;
        int fd = CreateTemporary(directory, base, temporary);
        if (fd < 0) return -fd;
        int error = WriteAll(fd, content);
        // Other users' copies must keep the access the old file gave them.
        if (error == kOk && replacing && fchmod(fd, old.st_mode & 07777) != 0) error = errno;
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

}  // namespace quorvel
