#pragma once

// The program's command line. Everything after the options is the proposed
// nickname, all of it, words joined by one space. In front of it may stand
// the program's own --help and --version, and the options of the windowing
// toolkit (-style fusion, -reverse, ...), which are handed on to the toolkit
// and to nobody else. The toolkit itself would take its options from
// anywhere on the line, nickname words included; it therefore gets only the
// ones found here.

#include <string>
#include <vector>

namespace quorvel {

enum class CommandAction { Run, Help, Version, Refuse };

struct [[nodiscard]] CommandLine {
    CommandAction action = CommandAction::Run;
    // The proposed nickname, as typed (in the bytes of the command line).
    std::string nickname;
    // The toolkit's options, each name with one dash, its value (if it takes
    // one) as the next entry, ready to follow the program name.
    std::vector<std::string> toolkitOptions;
    // Why the line was refused, for the person who typed it.
    std::string complaint;
};

// arguments: the words after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// What --help prints; program is the name the program was started under.
std::string UsageText(const std::string& program);
// What --version prints.
std::string VersionText(const std::string& program, const std::string& platformLabel);

}  // namespace quorvel
