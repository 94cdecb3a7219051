#include "core/settings/local_directories.h"

#include <cerrno>

#include "store/store.h"

namespace quorvel {

bool MakeDirectories(const std::string& path) {
    if (path.empty()) return false;
    // The ones above that exist already answer EEXIST, which is fine.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        static_cast<void>(MakeDirectory(path.substr(0, slash)));
    }
    const StoreResult error = MakeDirectory(path);
    return error == kOk || (error == EEXIST && DirectoryExists(path));
}

}  // namespace quorvel
