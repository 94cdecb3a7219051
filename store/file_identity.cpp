#include "store/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "store/sys_calls.h"

namespace quorvel {

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (Sys().fstatAt(AT_FDCWD, a.c_str(), &first, 0) != 0 ||
        Sys().fstatAt(AT_FDCWD, b.c_str(), &second, 0) != 0) {
        return false;
    }
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

bool IsPlainFile(const std::string& nativePath) {
    struct stat status {};
    return Sys().fstatAt(AT_FDCWD, nativePath.c_str(), &status, 0) == 0 && S_ISREG(status.st_mode);
}

std::string ResolvedPath(const std::string& nativePath) {
    // Following links needs readlink, which no other operation of the store
    // makes, so this look goes past the system-call table. It is made once
    // for a sign-on, never per record, and counting or failing it on
    // demand would tell nothing about what a file server pays.
    try {
        std::error_code error;
        std::filesystem::path resolved = std::filesystem::weakly_canonical(nativePath, error);
        if (error) resolved = std::filesystem::path(nativePath).lexically_normal();
        return resolved.string();
    } catch (...) {
        return std::filesystem::path(nativePath).lexically_normal().string();
    }
}

}  // namespace quorvel
