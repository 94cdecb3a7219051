// Two real copies of quorv32 on a virtual screen, driven by synthetic keys
// as a person would drive them: both join a channel through the lobby and
// talk. Everything is checked in the files they share.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "channel/control_message.h"
#include "core/text/nickname.h"
#include "store/store.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::ReadBytes;
using test::Record;
using test::TempChatRoot;

const std::string kChannelName = "Lobby Talk";
const std::string kChannelDir = "LOBBYTAL.CNL";

// Generous: a loaded machine only makes a copy slower, never wrong.
constexpr auto kPatience = 60s;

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

template <typename Condition>
bool Eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

std::size_t CountOf(const std::string& haystack, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

class DesktopTest : public ::testing::Test {
  protected:
    struct Copy {
        std::string nickname;
        std::unique_ptr<ChildProcess> process;
        std::string mainWindow;
    };

    TempChatRoot chat;
    TempChatRoot install;  // the program's own directory
    std::string xvfbPath;
    std::string xdotoolPath;
    std::string timeoutPath;
    std::unique_ptr<ChildProcess> screen;
    std::string display;

    void SetUp() override {
        xvfbPath = FindInPath("Xvfb");
        xdotoolPath = FindInPath("xdotool");
        ASSERT_FALSE(xvfbPath.empty()) << "Xvfb is not installed; tools/deps.sh installs it";
        ASSERT_FALSE(xdotoolPath.empty()) << "xdotool is not installed; tools/deps.sh installs it";
        timeoutPath = FindInPath("timeout");
        ASSERT_FALSE(timeoutPath.empty()) << "timeout (coreutils) is not installed";

        // The server picks a free display and names it on its output.
        screen = std::make_unique<ChildProcess>(
            xvfbPath, std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1280x1024x24",
                                               "-nolisten", "tcp"});
        const std::string number = screen->ReadLine();
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display = ":" + number;

        std::filesystem::copy_file(test::BinDir() + "/quorv32", install.root() + "quorv32");
        std::filesystem::permissions(install.root() + "quorv32", std::filesystem::perms::owner_all);
        test::WriteBytes(install.root() + "Quorvel.Ini",
                         "[Access]\r\nDirectory=" + chat.root() + "\r\n");
        // On a real screen Qt asks the session bus for accessibility, and the
        // bus library keeps one buffer for the life of the process; in a
        // sanitizer build that alone would fail every exit.
        test::WriteBytes(install.root() + "lsan.supp", "leak:libdbus-1.so\n");
    }

    void TearDown() override {
        if (screen) {
            screen->Kill(SIGTERM);
            screen->Wait();
        }
    }

    // Runs xdotool on the virtual screen; its output lines, or none when it
    // failed. Its --sync waits have no limit of their own, so a window that
    // never takes the focus ends the call instead of the whole run.
    std::vector<std::string> Xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> limited = {"30", xdotoolPath};
        limited.insert(limited.end(), args.begin(), args.end());
        ChildProcess tool(timeoutPath, limited, {"DISPLAY=" + display});
        tool.CloseInput();
        std::vector<std::string> lines;
        for (std::string line = tool.ReadLine(); !line.empty(); line = tool.ReadLine()) {
            lines.push_back(line);
        }
        return tool.Wait() == 0 ? lines : std::vector<std::string>{};
    }

    // The first visible window of the process whose title matches the pattern.
    std::string WaitForWindow(const Copy& copy, const std::string& titlePattern) {
        std::string window;
        Eventually([&] {
            std::vector<std::string> found =
                Xdotool({"search", "--all", "--onlyvisible", "--pid",
                         std::to_string(copy.process->pid()), "--name", titlePattern});
            if (!found.empty()) window = found.front();
            return !window.empty();
        });
        return window;
    }

    void Focus(const std::string& window) { Xdotool({"windowfocus", "--sync", window}); }
    void Type(const std::string& text) { Xdotool({"type", "--delay", "20", text}); }
    void Key(const std::string& key) { Xdotool({"key", key}); }

    Copy Start(const std::string& nickname) {
        Copy copy;
        copy.nickname = nickname;
        copy.process = std::make_unique<ChildProcess>(
            install.root() + "quorv32", std::vector<std::string>{nickname},
            std::vector<std::string>{
                "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                "LSAN_OPTIONS=suppressions=" + install.root() + "lsan.supp:print_suppressions=0"});
        copy.mainWindow = WaitForWindow(copy, "^Quorvel$");
        return copy;
    }

    std::string MemberMailbox(const std::string& nickname) const {
        return chat.data(kChannelDir + "/" + NickFileName(nickname) + ".CMM");
    }

    // Enter on the empty lobby line with the Ask row selected asks for a
    // channel name; the channel window then holds the member mailbox.
    bool JoinThroughTheLobby(const Copy& copy) {
        Focus(copy.mainWindow);
        Key("Return");
        const std::string prompt = WaitForWindow(copy, "^Quorvel - Join Channel$");
        if (prompt.empty()) return false;
        Focus(prompt);
        Type(kChannelName);
        Key("Return");
        return Eventually([&] { return FileHeld(MemberMailbox(copy.nickname)); });
    }

    // Types a line in the copy's channel window. A line reaches only the
    // members the window has listed so far (its list is rescanned every
    // 800 ms), so the copy then pings itself: once that ping is in its own
    // mailbox the line has surely been handled, and a line that reached
    // nobody is typed again.
    bool Say(const Copy& copy, const std::string& line, const std::string& hearer) {
        const std::string heard = Record("<" + copy.nickname + "> " + line);
        const std::string probe =
            PingRecord(kChannelDir + "\\" + NickFileName(copy.nickname) + ".CMM", copy.nickname);
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (std::size_t attempt = 1; std::chrono::steady_clock::now() < deadline; ++attempt) {
            Focus(copy.mainWindow);
            Type(line);
            Key("Return");
            Type("/ping " + copy.nickname);
            Key("Return");
            if (!Eventually([&] {
                    return CountOf(ReadBytes(MemberMailbox(copy.nickname)), probe) >= attempt;
                })) {
                return false;
            }
            if (ReadBytes(MemberMailbox(hearer)).find(heard) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(DesktopTest, TwoProgramsJoinThroughTheLobbyAndTalk) {
    Copy ann = Start("Ann");
    Copy bob = Start("Bob");
    ASSERT_FALSE(ann.mainWindow.empty());
    ASSERT_FALSE(bob.mainWindow.empty());

    ASSERT_TRUE(JoinThroughTheLobby(ann));
    ASSERT_TRUE(JoinThroughTheLobby(bob));

    ASSERT_TRUE(Say(ann, "hello bob", "Bob"));
    EXPECT_EQ(ReadBytes(MemberMailbox("Bob")), Record("<Ann> hello bob"));
    ASSERT_TRUE(Say(bob, "hi ann", "Ann"));
    EXPECT_EQ(CountOf(ReadBytes(MemberMailbox("Ann")), Record("<Bob> hi ann")), 1U);

    // The system ends both programs; each leaves its channel and signs off.
    ann.process->Kill(SIGTERM);
    bob.process->Kill(SIGTERM);
    EXPECT_EQ(ann.process->Wait(), 0);
    EXPECT_EQ(bob.process->Wait(), 0);
    EXPECT_TRUE(ListNames(chat.dataDir(), ".CMM", false).empty());
    EXPECT_FALSE(std::filesystem::exists(chat.data(kChannelDir)));
    for (const auto& entry : std::filesystem::directory_iterator(chat.dataDir())) {
        EXPECT_FALSE(entry.is_directory()) << entry.path();
    }
}

}  // namespace
}  // namespace quorvel
