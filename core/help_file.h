#pragma once

// Where the help file lives: beside the program, under the one name every
// build looks for.

#include <string>
#include <string_view>

namespace quorvel {

inline constexpr std::string_view kHelpFileName = "Quorvel.hlp";

// The program's directory, a separator unless it already ends in one, and
// the help file's name.
std::string HelpFilePath(std::string_view programDir);

}  // namespace quorvel
