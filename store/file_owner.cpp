/*
 * Answers who owns an open file and who may write to it by calling fstat on its descriptor and
 * comparing or translating what comes back. A question that cannot be answered gets the cautious
 * reply: no name, not the same owner, or writable by others. Login names are compared apart from
 * that, byte by byte with ASCII letters folded.
 */
#include "store/file_owner.h"

#include <pwd.h>
#include <sys/stat.h>

#include <vector>

#include "store/sys_calls.h"

namespace quorvel {

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::string> OwnerLoginName(const FileHandle& file) {
    try {
        if (!file.isOpen()) return std::nullopt;
        // Asked of the open file, not of its name: a file put in the place of
        // the one that was read cannot lend it another owner.
        struct stat status {};
        if (Sys().fstat(file.fd(), &status) != 0) return std::nullopt;
        struct passwd entry {};
        struct passwd* found = nullptr;
        std::vector<char> buffer(4096);
        // A user id without an account still returns 0, so found must be tested too. The name
        // points into buffer and is copied out before buffer goes.
        if (getpwuid_r(status.st_uid, &entry, buffer.data(), buffer.size(), &found) != 0 ||
            found == nullptr || found->pw_name == nullptr) {
            return std::nullopt;
        }
        return std::string(found->pw_name);
    } catch (...) {
        return std::nullopt;
    }
}

bool SameOwner(const FileHandle& a, const FileHandle& b) {
    struct stat first {};
    struct stat second {};
    return a.isOpen() && b.isOpen() && Sys().fstat(a.fd(), &first) == 0 &&
           Sys().fstat(b.fd(), &second) == 0 && first.st_uid == second.st_uid;
}

bool OthersMayWrite(const FileHandle& file) {
    struct stat status {};
    if (!file.isOpen() || Sys().fstat(file.fd(), &status) != 0) return true;
    return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool SameLoginName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

}  // namespace quorvel
