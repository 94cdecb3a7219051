#pragma once

#include <string>

namespace quorvel {

// True when both paths name the same existing file or directory (the same
// device and inode), as they do on a file system that ignores case.
bool SameFile(const std::string& a, const std::string& b);

// True when path is absolute in the native sense.
bool IsAbsolutePath(const std::string& path);

}  // namespace quorvel
