#pragma once

#include <string>

namespace quorvel {

// True when both paths name the same existing file or directory (the same
// device and inode), as they do on a file system that ignores case.
bool SameFile(const std::string& a, const std::string& b);

// True when path is absolute in the native sense.
bool IsAbsolutePath(const std::string& path);

// True when the native path, taken exactly as given (links followed, no
// look-up without regard to case), names a plain file.
bool IsPlainFile(const std::string& nativePath);

// The native path names the place it leads to: links followed, "." and
// ".." folded; a tail that is not there yet is kept as written, folded
// lexically. A path that cannot be looked
// at is only folded lexically.
std::string ResolvedPath(const std::string& nativePath);

}  // namespace quorvel
