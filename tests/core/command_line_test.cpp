/*
 * Checks how the words after the program name are split into an action, a nickname and options for
 * the toolkit, and how the help, version and refusal texts read. The large table feeds one
 * argument list per case to ParseCommandLine and compares action, nickname and toolkit options
 * together. Options are recognised only until the nickname begins or a first "--" is met; from
 * there on the words are joined with single spaces. The plain tests after it look at the wording
 * that a user sees.
 */
#include "core/settings/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Words = std::vector<std::string>;

// One argument list with the result expected of it. The label also becomes the test name, so two
// labels must still differ once their punctuation and spaces have turned into underscores.
struct LineCase {
    const char* label;
    // The program name is not among these; an empty list means that the program was started
    // without arguments.
    Words arguments;
    CommandAction action;
    std::string nickname;
    // Expected in one normal form whatever was typed: a single dash, and a value as a word of its
    // own. "--title=Chat" is therefore expected as "-title" and "Chat".
    Words toolkitOptions;
};

// Lets a failing case print its label instead of a dump of the object's bytes.
std::ostream& operator<<(std::ostream& out, const LineCase& c) { return out << c.label; }

class CommandLineCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineCases, GivesNicknameAndToolkitOptions) {
    const LineCase& c = GetParam();
    const CommandLine line = ParseCommandLine(c.arguments);
    // The complaint goes into the failure message, so that an unexpected refusal also tells its
    // reason.
    EXPECT_EQ(line.action, c.action) << line.complaint;
    EXPECT_EQ(line.nickname, c.nickname);
    EXPECT_EQ(line.toolkitOptions, c.toolkitOptions);
}

// Take {"-reverse", "-style", "fusion", "--", "-Ann"}: the flag stands alone, -style takes fusion
// as its value, the first "--" is dropped, and "-Ann" is left as the nickname. A refused line is
// expected to carry neither nickname nor toolkit options, even where a good nickname follows the
// bad word.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineCases,
    ::testing::Values(
        LineCase{"nothing", {}, CommandAction::Run, "", {}},
        LineCase{"one word", {"John"}, CommandAction::Run, "John", {}},
        // The whole argument text, sanitised later into John_Smith.
        LineCase{"two words", {"John", "Smith"}, CommandAction::Run, "John Smith", {}},
        LineCase{"dash nickname after --", {"--", "-Ann"}, CommandAction::Run, "-Ann", {}},
        LineCase{"-- then help is a nickname", {"--", "--help"}, CommandAction::Run, "--help", {}},
        LineCase{
            "-- then a toolkit option", {"--", "-reverse"}, CommandAction::Run, "-reverse", {}},
        LineCase{"-- alone", {"--"}, CommandAction::Run, "", {}},
        LineCase{"a second -- is nickname text",
                 {"--", "a", "--", "b"},
                 CommandAction::Run,
                 "a -- b",
                 {}},
        // Once the nickname has begun, every later word belongs to it: the
        // toolkit never sees a word of it.
        LineCase{"toolkit word inside the nickname",
                 {"Ann", "-reverse"},
                 CommandAction::Run,
                 "Ann -reverse",
                 {}},
        LineCase{"style word inside the nickname",
                 {"Ann", "-style", "fusion"},
                 CommandAction::Run,
                 "Ann -style fusion",
                 {}},
        LineCase{
            "help inside the nickname", {"Ann", "--help"}, CommandAction::Run, "Ann --help", {}},
        LineCase{"flag before the nickname",
                 {"-reverse", "Ann"},
                 CommandAction::Run,
                 "Ann",
                 {"-reverse"}},
        LineCase{"value as the next word",
                 {"-style", "fusion", "Ann"},
                 CommandAction::Run,
                 "Ann",
                 {"-style", "fusion"}},
        LineCase{"value after =",
                 {"-style=fusion", "Ann"},
                 CommandAction::Run,
                 "Ann",
                 {"-style", "fusion"}},
        LineCase{"two dashes",
                 {"--platform", "offscreen", "Ann"},
                 CommandAction::Run,
                 "Ann",
                 {"-platform", "offscreen"}},
        LineCase{"two dashes and =",
                 {"--title=Chat", "Ann"},
                 CommandAction::Run,
                 "Ann",
                 {"-title", "Chat"}},
        // The value is the toolkit's even when it looks like an option.
        LineCase{"value that starts with -",
                 {"-title", "-x-", "Ann"},
                 CommandAction::Run,
                 "Ann",
                 {"-title", "-x-"}},
        LineCase{"several, then --",
                 {"-reverse", "-style", "fusion", "--", "-Ann"},
                 CommandAction::Run,
                 "-Ann",
                 {"-reverse", "-style", "fusion"}},
        LineCase{"toolkit options only", {"-reverse"}, CommandAction::Run, "", {"-reverse"}},
        LineCase{"help", {"--help"}, CommandAction::Help, "", {}},
        LineCase{"short help", {"-h"}, CommandAction::Help, "", {}},
        LineCase{"version", {"--version"}, CommandAction::Version, "", {}},
        LineCase{"version after a toolkit option",
                 {"-reverse", "--version"},
                 CommandAction::Version,
                 "",
                 {"-reverse"}},
        LineCase{"help wins over what follows", {"--help", "--bogus"}, CommandAction::Help, "", {}},
        // Refused rather than handed on, where the toolkit would silently
        // drop or misread it, or where a nickname was meant.
        LineCase{"unknown option", {"-Ann"}, CommandAction::Refuse, "", {}},
        LineCase{"unknown long option", {"--nick=Ann"}, CommandAction::Refuse, "", {}},
        LineCase{"lone dash", {"-"}, CommandAction::Refuse, "", {}},
        LineCase{"missing value", {"-style"}, CommandAction::Refuse, "", {}},
        LineCase{"value for a flag", {"-reverse=1", "Ann"}, CommandAction::Refuse, "", {}},
        LineCase{"value for help", {"--help=all"}, CommandAction::Refuse, "", {}}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
        // Test names may hold only letters, digits and underscores, so "-- alone" becomes
        // "___alone".
        std::string name;
        for (const char* c = info.param.label; *c != '\0'; ++c) {
            // The cast matters because isalnum is undefined for negative values, which a plain
            // char can have.
            name += std::isalnum(static_cast<unsigned char>(*c)) != 0 ? *c : '_';
        }
        return name;
    });

TEST(CommandLineTest, RefusalSaysWhereADashNicknameGoes) {
    const CommandLine line = ParseCommandLine({"-Ann"});
    EXPECT_THAT(line.complaint, HasSubstr("-Ann"));
    EXPECT_THAT(line.complaint, HasSubstr("\"--\""));
}

// The same complaint comes from two places: the program's own options and
// the toolkit's flags.
TEST(CommandLineTest, ValueForAnOptionWithoutOneIsNamedInTheComplaint) {
    // The list covers a long option, its short form, another program option and a toolkit flag.
    // The complaint must quote the word as typed, so "-h=1" is not to be reported under its long
    // name.
    for (const char* given : {"--help=all", "-h=1", "--version=2", "-reverse=1"}) {
        const CommandLine line = ParseCommandLine({given, "Ann"});
        EXPECT_EQ(line.action, CommandAction::Refuse) << given;
        EXPECT_EQ(line.complaint, std::string(given) + ": takes no value") << given;
    }
}

TEST(CommandLineTest, UsageNamesTheProgramAndEveryOption) {
    const std::string usage = UsageText("quorv16");
    EXPECT_THAT(usage, StartsWith("Usage: quorv16 "));
    for (const char* option : {"--help", "--version", "-style VALUE", "-reverse", "-platform"}) {
        EXPECT_THAT(usage, HasSubstr(option)) << option;
    }
    // Every line fits a terminal of 80 columns.
    std::size_t start = 0;
    // Here start is the first character of a line and end its newline, so end - start is the
    // length without the newline. A line of 79 characters passes and one of 80 fails.
    for (std::size_t end = usage.find('\n'); end != std::string::npos;
         start = end + 1, end = usage.find('\n', start)) {
        EXPECT_LE(end - start, 79U) << usage.substr(start, end - start);
    }
}

// Program name and platform label both come from the caller, and the text ends with its own
// newline.
TEST(CommandLineTest, VersionCarriesThePlatformLabel) {
    EXPECT_EQ(VersionText("quorv32", "Win32"), "quorv32 (Quorvel) 7.10 (Win32)\n");
}

}  // namespace
}  // namespace quorvel
