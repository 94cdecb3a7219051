/*
 * Joins paths as text and checks the disk only to choose between two candidates.
 */
#include "core/settings/help_file.h"

#include "store/store.h"

namespace quorvel {

std::string HelpFilePath(std::string_view programDir) {
    std::string path(programDir);
    // A slash after an empty directory would make the relative name absolute.
    if (!path.empty() && path.back() != '/') path += '/';
    path += kHelpFileName;
    return path;
}

std::string FindHelpFile(std::string_view programDir, std::string_view dataFromProgram) {
    std::string beside = HelpFilePath(programDir);
    if (FileExists(beside) || dataFromProgram.empty()) return beside;
    std::string dataDir(programDir);
    if (!dataDir.empty() && dataDir.back() != '/') dataDir += '/';
    // "/opt/bin" with "../share/quorvel" gives "/opt/bin/../share/quorvel"; the ".." stays in the
    // path.
    dataDir += dataFromProgram;
    std::string installed = HelpFilePath(dataDir);
    return FileExists(installed) ? installed : beside;
}

}  // namespace quorvel
