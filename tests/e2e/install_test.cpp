// The installed tree: `cmake --install` of this build into a fresh DESTDIR,
// then what a packager and a desktop expect to find there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/settings/help_file.h"
#include "store/store.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;

// Returns the first match in PATH order, or an empty string when no directory has the tool, which
// ValidatedFiles takes as a reason to skip.
std::string FindInPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream directories(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string directory; std::getline(directories, directory, ':');) {
        std::string candidate = directory;
        candidate += '/';
        candidate += tool;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// What RunProgram() hands back: the status from Wait(), with 0 taken as success, and the text for
// matching or for failure messages.
struct Outcome {
    int status;
    std::string output;  // standard output and error together
};

// Runs a program with its output in a file, so nothing waits on a full pipe.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::string& log) {
    // With sh -c, the word after the script becomes $0 and the rest become "$@", so program and
    // arguments arrive unsplit even with spaces in them. exec replaces the shell, so the status
    // waited for is the program's own.
    std::vector<std::string> shell{"-c", R"(exec "$0" "$@" >"$QUORVEL_LOG" 2>&1)", program};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = environment;
    // Passing the log path as a variable keeps it out of the positional parameters and needs no
    // quoting in the script.
    variables.push_back("QUORVEL_LOG=" + log);
    ChildProcess child("/bin/sh", shell, variables);
    // The log is complete only once the child has ended, so the wait must precede the read.
    const int status = child.Wait();
    return {status, test::ReadBytes(log)};
}

// Installs once per test suite and shares the tree among its tests. The derived fixtures are
// suites of their own, so each of them runs the installation again into a new directory.
class InstalledTree : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dest = std::make_unique<test::TempChatRoot>();  // any fresh directory will do
        // DESTDIR is put in front of the prefix: with a root of /tmp/x/, bin/quorv32 lands in
        // /tmp/x/tree/usr/bin/quorv32, the path Installed() builds. The log stays beside the tree,
        // not in it.
        s_install =
            RunProgram(QUORVEL_CMAKE, {"--install", QUORVEL_BUILD_DIR, "--prefix", "/usr"},
                       {"DESTDIR=" + s_dest->root() + "tree"}, s_dest->root() + "install.log");
    }
    static void TearDownTestSuite() { s_dest.reset(); }

    // A failed installation stops every test before its body and shows the installer's output.
    void SetUp() override { ASSERT_EQ(s_install.status, 0) << s_install.output; }

    static std::string Installed(const std::string& path) {
        return s_dest->root() + "tree/usr/" + path;
    }
    // One file serves all runs in a suite: the shell's redirection truncates it, and RunProgram()
    // has read it before returning.
    static std::string Log() { return s_dest->root() + "check.log"; }

    static std::unique_ptr<test::TempChatRoot> s_dest;
    static Outcome s_install;
};

std::unique_ptr<test::TempChatRoot> InstalledTree::s_dest;
Outcome InstalledTree::s_install;

// Relative to the prefix, as Installed() expects.
const std::string kDesktopEntry = "share/applications/org.quorvel.quorvel.desktop";
const std::string kMetainfo = "share/metainfo/org.quorvel.quorvel.metainfo.xml";

// The desktop entry's keys of its [Desktop Entry] group.
std::map<std::string, std::string> DesktopKeys(const std::string& file) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(test::ReadBytes(file));
    bool inGroup = false;
    for (std::string line; std::getline(lines, line);) {
        // Each group header switches collecting on or off, so keys of a later group cannot
        // overwrite those of the main one.
        if (line.starts_with('[')) inGroup = line == "[Desktop Entry]";
        // Only the first equals sign splits: "Exec=a --b=c" gives the key "Exec" and the value "a
        // --b=c".
        const auto equals = line.find('=');
        if (inGroup && equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// Width and height from a PNG's header, 0 when it is no PNG.
std::pair<unsigned, unsigned> PngSize(const std::string& file) {
    const std::string bytes = test::ReadBytes(file);
    // Width and height fill bytes 16 to 23, so 24 bytes are the least that can be read. The
    // letters PNG follow one leading byte.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    // Reads four bytes, highest first: 0, 0, 1, 0 gives 256. The cast matters because a signed
    // char above 127 would set the upper bits.
    auto word = [&](std::size_t at) {
        unsigned value = 0;
        for (std::size_t i = at; i < at + 4; ++i)
            value = value << 8U | static_cast<unsigned char>(bytes[i]);
        return value;
    };
    return {word(16), word(20)};
}

// Selects the check that IsInItsPlace makes on an entry.
enum class Kind { Program, Text, Icon, ManPage, ManLink };

struct Entry {
    std::string path;  // under the prefix
    Kind kind;
    // Read only for Kind::Icon, where it is both width and height.
    unsigned iconSize = 0;
};

std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << e.path; }

// A man page as man reads it.
std::string Unpacked(const std::string& page) {
    // The text is written next to the page inside the installed tree, so it is removed again
    // below. The -c option leaves the compressed page itself in place.
    const std::string log = page + ".txt";
    const Outcome run = RunProgram("/bin/gzip", {"-dc", page}, {}, log);
    EXPECT_EQ(run.status, 0) << run.output;
    fs::remove(log);
    return run.output;
}

class InstalledEntries : public InstalledTree, public ::testing::WithParamInterface<Entry> {};

TEST_P(InstalledEntries, IsInItsPlace) {
    const Entry& e = GetParam();
    const std::string path = Installed(e.path);
    // Has to be fatal, since file_size() below throws for a missing file.
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    switch (e.kind) {
        case Kind::Program:
            EXPECT_EQ(access(path.c_str(), X_OK), 0) << path;
            break;
        case Kind::Text:
            EXPECT_GT(fs::file_size(path), 0U);
            EXPECT_NE(access(path.c_str(), X_OK), 0) << "data installed executable: " << path;
            break;
        case Kind::Icon:
            // A file that is no PNG yields 0 by 0, which matches none of the expected sizes.
            EXPECT_EQ(PngSize(path), std::make_pair(e.iconSize, e.iconSize)) << path;
            break;
        case Kind::ManPage:
            EXPECT_THAT(Unpacked(path), ::testing::StartsWith(".TH "));
            break;
        case Kind::ManLink: {
            // man follows the link to the other page, compressed as well.
            const std::string text = Unpacked(path);
            ASSERT_THAT(text, ::testing::StartsWith(".so man1/"));
            // Drops the four characters of ".so " and stops before the newline: ".so
            // man1/quorv32.1" gives "man1/quorv32.1", to which .gz is added. Without a newline,
            // substr() takes the rest of the text.
            const std::string target = text.substr(4, text.find('\n') - 4);
            EXPECT_TRUE(fs::is_regular_file(Installed("share/man/" + target + ".gz"))) << target;
            break;
        }
    }
}

std::vector<Entry> ExpectedEntries() {
    std::vector<Entry> entries{
        {"bin/quorv32", Kind::Program},
        {"bin/quorv16", Kind::Program},
        {"share/quorvel/Quorvel.hlp", Kind::Text},
        {kDesktopEntry, Kind::Text},
        {kMetainfo, Kind::Text},
        {"share/icons/hicolor/scalable/apps/quorvel.svg", Kind::Text},
        {"share/man/man1/quorv32.1.gz", Kind::ManPage},
        {"share/man/man1/quorv16.1.gz", Kind::ManLink},
    };
    // Size 16 becomes share/icons/hicolor/16x16/apps/quorvel.png, and the same number is kept for
    // the check of the PNG header.
    for (unsigned size : {16U, 32U, 48U, 64U, 128U, 256U}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        entries.push_back({"share/icons/hicolor/" + dir + "/apps/quorvel.png", Kind::Icon, size});
    }
    return entries;
}

INSTANTIATE_TEST_SUITE_P(Tree, InstalledEntries, ::testing::ValuesIn(ExpectedEntries()),
                         [](const ::testing::TestParamInfo<Entry>& info) {
                             // Paths hold slashes and dots, which test names may not, so the index
                             // is used. The path still shows in the output through operator<<.
                             return std::to_string(info.index);
                         });

TEST_F(InstalledTree, DesktopEntryStartsAnInstalledProgramWithAnInstalledIcon) {
    // Not const, because operator[] adds an empty value for a missing key. An absent key therefore
    // fails the check for emptiness below.
    auto keys = DesktopKeys(Installed(kDesktopEntry));
    for (const char* key : {"Name", "Comment", "Categories", "Icon", "Exec"}) {
        EXPECT_FALSE(keys[key].empty()) << key;
    }
    // Keeps the command without its arguments. With no space, find() returns npos and the whole
    // value is kept. The word must be a bare program name, since bin/ is put before it.
    const std::string program = keys["Exec"].substr(0, keys["Exec"].find(' '));
    EXPECT_EQ(access(Installed("bin/" + program).c_str(), X_OK), 0) << program;
    EXPECT_TRUE(fs::exists(Installed("share/icons/hicolor/scalable/apps/" + keys["Icon"] + ".svg")))
        << keys["Icon"];
    EXPECT_TRUE(fs::exists(Installed("share/icons/hicolor/48x48/apps/" + keys["Icon"] + ".png")))
        << keys["Icon"];
}

TEST_F(InstalledTree, ProgramFindsTheInstalledHelpFile) {
    // Both sides are made canonical, so ".." parts or symbolic links in one spelling do not make
    // equal places differ.
    EXPECT_EQ(fs::weakly_canonical(FindHelpFile(Installed("bin"), QUORVEL_HELP_FROM_BIN)),
              fs::weakly_canonical(Installed("share/quorvel/Quorvel.hlp")));
}

TEST_F(InstalledTree, InstalledProgramAnswersItsVersion) {
    for (const char* program : {"quorv32", "quorv16"}) {
        // Both variables are emptied, so the answer must not depend on an X display or a chosen Qt
        // platform. Errors share the output, so a warning printed before the version would fail
        // the match.
        Outcome run = RunProgram(Installed(std::string("bin/") + program), {"--version"},
                                 {"DISPLAY=", "QT_QPA_PLATFORM="}, Log());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_THAT(run.output, ::testing::StartsWith(std::string(program) + " (Quorvel) "));
    }
}

// Both directories are passed to the program in every case, but only the one named by settingsIn
// is created and given a settings file.
struct ConfigCase {
    const char* label;
    const char* userDir;     // under the test's directory; XDG_CONFIG_HOME
    const char* systemDir;   // XDG_CONFIG_DIRS
    const char* settingsIn;  // which of the two holds Quorvel/Quorvel.Ini
};

std::ostream& operator<<(std::ostream& out, const ConfigCase& c) { return out << c.label; }

class InstalledChatRoot : public InstalledTree, public ::testing::WithParamInterface<ConfigCase> {};

// The installed program has nothing beside it in bin; the configuration
// directories name the chat root, and it signs on there without asking.
TEST_P(InstalledChatRoot, ComesFromTheConfigurationDirectories) {
    using namespace std::chrono_literals;
    const ConfigCase& c = GetParam();
    test::TempChatRoot chat;
    test::TempChatRoot config;  // any fresh directory will do
    const std::string settings = config.root() + c.settingsIn + "/Quorvel/";
    fs::create_directories(settings);
    test::WriteBytes(settings + "Quorvel.Ini", "[Access]\r\nDirectory=" + chat.root() + "\r\n");
    ChildProcess copy(Installed("bin/quorv32"), {"Ann"},
                      {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + config.root() + c.userDir,
                       "XDG_CONFIG_DIRS=" + config.root() + c.systemDir});
    bool held = false;
    // Generous: a loaded machine only makes the copy slower.
    for (int i = 0; i < 600 && !held; ++i) {
        // A held personal mailbox is the sign that Ann has signed on. The loop gives up after 600
        // waits of 50 ms, about 30 seconds.
        held = FileHeld(chat.data("ANN.CMM"));
        if (!held) std::this_thread::sleep_for(50ms);
    }
    // Not fatal, so that the copy is still ended and waited for when the sign-on never came.
    EXPECT_TRUE(held);
    copy.Kill(SIGTERM);
    // SIGTERM must lead to an orderly exit with status 0, not to death by the signal.
    EXPECT_EQ(copy.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Places, InstalledChatRoot,
                         ::testing::Values(ConfigCase{"the user's", "home", "etc", "home"},
                                           ConfigCase{"the system's", "home", "etc", "etc"}),
                         [](const ::testing::TestParamInfo<ConfigCase>& info) {
                             return std::to_string(info.index);
                         });

// One external checker and the installed file it judges; file is relative to the prefix.
struct Validator {
    const char* tool;
    std::vector<std::string> arguments;  // the file goes last
    std::string file;
};

std::ostream& operator<<(std::ostream& out, const Validator& v) { return out << v.tool; }

class ValidatedFiles : public InstalledTree, public ::testing::WithParamInterface<Validator> {};

TEST_P(ValidatedFiles, PassTheirValidator) {
    const Validator& v = GetParam();
    const std::string tool = FindInPath(v.tool);
    // A machine without the tool skips the case instead of failing it.
    if (tool.empty()) GTEST_SKIP() << v.tool << " is not installed";
    // The parameter is const and shared, so the file's path is appended to a copy.
    std::vector<std::string> arguments = v.arguments;
    arguments.push_back(Installed(v.file));
    Outcome run = RunProgram(tool, arguments, {}, Log());
    EXPECT_EQ(run.status, 0) << run.output;
}

// The --no-net option keeps the metainfo check independent of network access.
INSTANTIATE_TEST_SUITE_P(
    Tree, ValidatedFiles,
    ::testing::Values(Validator{"desktop-file-validate", {}, kDesktopEntry},
                      Validator{"appstreamcli", {"validate", "--no-net", "--pedantic"}, kMetainfo}),
    [](const ::testing::TestParamInfo<Validator>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace quorvel
