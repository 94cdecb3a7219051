#pragma once

// Where the help file lives: beside the program, under the one name every
// build looks for; an installed program keeps it with its shared data
// instead (<prefix>/share/quorvel beside <prefix>/bin).

#include <string>
#include <string_view>

namespace quorvel {

inline constexpr std::string_view kHelpFileName = "Quorvel.hlp";

// The program's directory, a separator unless it already ends in one, and
// the help file's name.
std::string HelpFilePath(std::string_view programDir);

// The help file the program shows: the one beside the program when it is
// there, else the installed one under dataFromProgram (a path relative to
// the program's directory); when neither exists, the one beside the
// program, which is the path the person is told was not found.
std::string FindHelpFile(std::string_view programDir, std::string_view dataFromProgram);

}  // namespace quorvel
