#pragma once

// Directories of the person's own on this machine (settings, history),
// which may not exist before the program first writes there.

#include <string>

namespace quorvel {

// Makes a native directory and every missing one above it. False when it is
// still not there afterwards.
bool MakeDirectories(const std::string& path);

}  // namespace quorvel
