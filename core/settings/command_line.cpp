/*
 * Splits the program's arguments into leading options and a nickname, and builds the texts for
 * help and version. The parser walks the words once from the left: each option is checked against
 * one table, and the first word that is no option, or the one after "--", starts the nickname.
 * Help, version and refusals end the walk at once. The same table feeds the usage text, so an
 * option added there is both accepted and listed.
 */
#include "core/settings/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/text/texts.h"

namespace quorvel {

namespace {

struct ToolkitOption {
    std::string_view name;
    bool takesValue;
};

// The options the windowing toolkit takes out of the command line, on the
// X11 and the offscreen platforms. An option missing here would reach the
// toolkit as a nickname word and be eaten there, so the list errs on the side
// of the toolkit's own.
constexpr std::array kToolkitOptions{
    ToolkitOption{"display", true},       ToolkitOption{"dograb", false},
    ToolkitOption{"geometry", true},      ToolkitOption{"icon", true},
    ToolkitOption{"name", true},          ToolkitOption{"nograb", false},
    ToolkitOption{"platform", true},      ToolkitOption{"platformpluginpath", true},
    ToolkitOption{"platformtheme", true}, ToolkitOption{"plugin", true},
    ToolkitOption{"qmljsdebugger", true}, ToolkitOption{"qwindowgeometry", true},
    ToolkitOption{"qwindowicon", true},   ToolkitOption{"qwindowtitle", true},
    ToolkitOption{"reverse", false},      ToolkitOption{"session", true},
    ToolkitOption{"style", true},         ToolkitOption{"stylesheet", true},
    ToolkitOption{"testability", false},  ToolkitOption{"title", true},
    ToolkitOption{"visual", true},        ToolkitOption{"widgetcount", false},
};

// The name comes without dashes or value and must match exactly, letter case included. The result
// points into the constant table, so it stays valid; null means the option is unknown.
const ToolkitOption* FindToolkitOption(std::string_view name) {
    const auto* found = std::find_if(kToolkitOptions.begin(), kToolkitOptions.end(),
                                     [name](const ToolkitOption& o) { return o.name == name; });
    return found == kToolkitOptions.end() ? nullptr : found;
}

// Starts from a fresh CommandLine, so toolkit options gathered before the mistake are dropped and
// only the complaint goes back.
CommandLine Refusal(std::string complaint) {
    CommandLine line;
    line.action = CommandAction::Refuse;
    line.complaint = std::move(complaint);
    return line;
}

std::string JoinWords(std::vector<std::string>::const_iterator from,
                      std::vector<std::string>::const_iterator to) {
    std::string text;
    for (auto word = from; word != to; ++word) {
        if (word != from) text += ' ';
        text += *word;
    }
    return text;
}

}  // namespace

// For example, "--style=fusion Anna Maria" gives the toolkit options "-style" and "fusion" and the
// nickname "Anna Maria".
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // Declared outside the loop because its final position marks the nickname's first word.
    auto word = arguments.begin();
    for (; word != arguments.end(); ++word) {
        const std::string& text = *word;
        // An empty word ends the options too and belongs to the nickname, so the test for it must
        // come before front().
        if (text.empty() || text.front() != '-') break;
        if (text == "--") {
            // Steps over the "--" itself, which is not part of the nickname; the words behind it
            // are taken as they are, dashes included.
            ++word;
            break;
        }
        // One dash or two, and a value either after "=" or as the next word.
        std::string_view option(text);
        // A lone "-" leaves an empty name here, which no table entry has, so it is refused as
        // unknown.
        option.remove_prefix(option.starts_with("--") ? 2 : 1);
        // Only the first "=" divides name from value, so "-title=a=b" gives the value "a=b".
        // Without one, substr takes the whole option as the name.
        const auto equals = option.find('=');
        const std::string_view name = option.substr(0, equals);
        if (name == "help" || name == "h" || name == "version") {
            if (equals != std::string_view::npos) return Refusal(text + kTakesNoValue);
            // The first of them decides; the rest of the line is not read.
            line.action = name == "version" ? CommandAction::Version : CommandAction::Help;
            return line;
        }
        const ToolkitOption* known = FindToolkitOption(name);
        if (known == nullptr) {
            return Refusal("unknown option " + text +
                           R"( (a nickname that starts with "-" goes after "--"))");
        }
        line.toolkitOptions.push_back("-" + std::string(name));
        if (!known->takesValue) {
            if (equals != std::string_view::npos) return Refusal(text + kTakesNoValue);
            continue;
        }
        if (equals != std::string_view::npos) {
            line.toolkitOptions.emplace_back(option.substr(equals + 1));
        } else if (word + 1 != arguments.end()) {
            // The next word is the value whatever it looks like: after "-title", even "--help" or
            // "--" is taken as the title. Advancing here keeps the loop from reading it again as
            // an option or a nickname.
            ++word;
            line.toolkitOptions.push_back(*word);
        } else {
            return Refusal(text + ": needs a value");
        }
    }
    // With no words left this gives an empty nickname, and the action is still Run.
    line.nickname = JoinWords(word, arguments.end());
    return line;
}

std::string UsageText(const std::string& program) {
    std::string text = "Usage: " + program + " [OPTION]... [--] [NICKNAME]\n";
    text +=
        "Chat on a local network through a shared directory, signed on as NICKNAME.\n"
        "Without a nickname the program asks for one. All words after the options\n"
        "form the nickname; one that starts with \"-\" goes after \"--\".\n"
        "\n"
        "  -h, --help       show this text and end\n"
        "      --version    show the version and end\n"
        "\n"
        "Options of the window toolkit, taken only in front of the nickname:\n"
        " ";
    // Counts the characters already on the line, starting with the space written just above. After
    // " -display VALUE", 15 characters long, it stands at 16.
    std::size_t column = 1;
    for (const ToolkitOption& option : kToolkitOptions) {
        std::string entry = " -" + std::string(option.name) + (option.takesValue ? " VALUE" : "");
        // Breaks before an entry that would pass 78 characters; the new line starts with one space
        // again, so the column goes back to 1.
        if (column + entry.size() > 78) {
            text += "\n ";
            column = 1;
        }
        text += entry;
        column += entry.size();
    }
    text +=
        "\n"
        "\n"
        "The chat root is the directory named by Directory in section [Access] of\n"
        "Quorvel.Ini beside the program, or the program's own directory when that\n"
        "file is missing and the directory holds DATA; otherwise the one named in\n"
        "Quorvel/Quorvel.Ini under the user's or the system's configuration\n"
        "directory (~/.config, /etc/xdg). Without DATA there, the program asks.\n";
    return text;
}

std::string VersionText(const std::string& program, const std::string& platformLabel) {
    // QUORVEL_VERSION has to be a string literal, since it is joined to its neighbours at compile
    // time.
    return program + " (Quorvel) " QUORVEL_VERSION " (" + platformLabel + ")\n";
}

}  // namespace quorvel
