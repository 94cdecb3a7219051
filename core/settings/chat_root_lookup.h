#pragma once

// Where a copy looks for its chat root before it asks. A copy that runs from
// a directory of its own keeps its Quorvel.Ini (or the chat root itself)
// beside the program. An installed copy shares its program directory with
// every other program, which has neither; it takes Quorvel/Quorvel.Ini from
// the user's or the system's configuration directories instead.

#include <string>
#include <vector>

namespace quorvel {

inline constexpr const char* kConfigSettingsFile = "Quorvel/Quorvel.Ini";

// The chat root to try first, ending with a separator. programDir is the
// program directory as the settings lookup uses it; configDirs are the
// configuration directories in the order they count, the user's first.
// In turn:
//  - Quorvel.Ini beside the program names it, when that file exists;
//  - the program's own directory, when it holds DATA;
//  - Directory in [Access] of the first <configDir>/Quorvel/Quorvel.Ini that
//    has one, a relative one taken from that file's directory;
//  - else the program's own directory, where sign-on then asks.
std::string LocateChatRoot(const std::string& programDir,
                           const std::vector<std::string>& configDirs);

// What the chat-root question offers for a root that turned out to hold no
// DATA: the located root as this system writes paths, or nothing when it is
// only the program's own directory. That is where the lookup ends when no
// settings name a root, and an installed program's directory (/usr/bin) is
// no place anybody keeps one.
std::string ChatRootToOffer(const std::string& located, const std::string& programDir);

}  // namespace quorvel
