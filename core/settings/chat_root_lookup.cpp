/*
 * Picks the chat root to try first and decides whether the chat-root question may suggest it. What
 * lies beside the program wins over the configuration directories, which are tried in order until
 * one names a root. Paths are compared and joined as text, so they get a trailing separator first.
 */
#include "core/settings/chat_root_lookup.h"

#include "core/session/signon.h"
#include "core/settings/ini.h"
#include "store/file_identity.h"
#include "store/store.h"

namespace quorvel {

namespace {

std::string WithSeparator(std::string path) {
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
    return path;
}

}  // namespace

std::string ChatRootToOffer(const std::string& located, const std::string& programDir) {
    std::string offered = WithSeparator(NativePath(located));
    const std::string program = WithSeparator(NativePath(programDir));
    // The same directory may be spelt another way ("bin/./", a link to it).
    if (offered == program || SameFile(offered, program)) return {};
    return offered;
}

std::string LocateChatRoot(const std::string& programDir,
                           const std::vector<std::string>& configDirs) {
    std::string besideProgram = ChatRootFromSettings(programDir);
    if (FileExists(programDir + "Quorvel.Ini")) return besideProgram;
    if (DirectoryExists(besideProgram + "DATA")) return besideProgram;
    for (const std::string& dir : configDirs) {
        // An empty entry would turn into "/" and have the settings looked up from the file
        // system's root.
        if (dir.empty()) continue;
        std::string file = WithSeparator(dir);
        file += kConfigSettingsFile;
        std::string root = ReadIni("Access", "Directory", "", file);
        if (root.empty()) continue;
        if (!IsAbsolutePath(NativePath(root))) {
            // Puts the settings file's directory in front: "chat" in /etc/xdg/Quorvel/Quorvel.Ini
            // becomes /etc/xdg/Quorvel/chat.
            root.insert(0, file, 0, file.rfind('/') + 1);
        }
        return WithSeparator(root);
    }
    return besideProgram;
}

}  // namespace quorvel
