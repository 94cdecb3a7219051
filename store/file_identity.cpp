#include "store/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>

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

}  // namespace quorvel
