/*
 * Builds the help file's path; an empty directory yields the bare name.
 */
#include "core/help_file.h"

namespace quorvel {

std::string HelpFilePath(std::string_view programDir) {
    std::string path(programDir);
    if (!path.empty() && path.back() != '/') path += '/';
    path += kHelpFileName;
    return path;
}

}  // namespace quorvel
