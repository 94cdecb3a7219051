// The real program as a person starts it: a copy of quorv32 in a directory of
// its own whose Quorvel.Ini names a temporary chat root.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/session/signon.h"
#include "store/store.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_port.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::TempChatRoot;

class ProgramTest : public ::testing::Test {
  protected:
    TempChatRoot chat;
    TempChatRoot install;  // the program's own directory

    void SetUp() override {
        std::filesystem::copy_file(test::BinDir() + "/quorv32", install.root() + "quorv32");
        std::filesystem::permissions(install.root() + "quorv32", std::filesystem::perms::owner_all);
        test::WriteBytes(install.root() + "Quorvel.Ini",
                         "[Access]\r\nDirectory=" + chat.root() + "\r\n");
    }

    std::unique_ptr<ChildProcess> Start(const std::string& nickname) {
        return std::make_unique<ChildProcess>(
            install.root() + "quorv32", std::vector<std::string>{nickname},
            std::vector<std::string>{"QT_QPA_PLATFORM=offscreen"});
    }

    // Waits (generously; a slow machine only makes it slower) for a condition
    // that the program brings about by itself.
    template <typename Condition>
    static bool Eventually(Condition condition) {
        for (int i = 0; i < 600; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return condition();
    }
};

TEST_F(ProgramTest, SystemEndingTheProgramSignsOff) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        auto copy = Start("Ann");
        ASSERT_TRUE(Eventually([&] { return FileHeld(chat.data("ANN.CMM")); }));
        copy->Kill(signal);
        EXPECT_EQ(copy->Wait(), 0) << "signal " << signal;
        EXPECT_FALSE(FileExists(chat.data("ANN.CMM"))) << "signal " << signal;
    }
    // Each run logs its join and then its quit, the quit line last.
    std::istringstream log(test::ReadBytes(chat.data("CHAT.LOG")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 6U);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(i % 2 == 0 ? "Join (Win32) at " : "Quit (Win32) at ", 0), 0U);
        EXPECT_TRUE(lines[i].ends_with(", Ann\r")) << lines[i];
    }
}

// True once the process catches signal: its kernel status lists the
// signals with a handler of their own ("SigCgt", a mask in hexadecimal).
bool Catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return ((mask >> (signal - 1)) & 1U) != 0;
    }
    return false;
}

TEST_F(ProgramTest, SystemEndingTheProgramAtTheNicknamePromptWritesNothing) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // Without a nickname on the command line the program waits at its prompt.
        auto copy =
            std::make_unique<ChildProcess>(install.root() + "quorv32", std::vector<std::string>{},
                                           std::vector<std::string>{"QT_QPA_PLATFORM=offscreen"});
        // The program watches for the signal before it asks anything; a
        // signal before that would end it the default way, which proves
        // nothing about the prompt.
        ASSERT_TRUE(Eventually([&] { return Catches(copy->pid(), signal); })) << signal;
        copy->Kill(signal);
        // A clean end of its own, not the signal's default death.
        EXPECT_EQ(copy->Wait(), 0) << "signal " << signal;
    }
    EXPECT_TRUE(ListNames(chat.dataDir(), "", true).empty());
}

TEST_F(ProgramTest, KilledCopyLeavesItsMailboxHeldByNobody) {
    auto copy = Start("Ann");
    ASSERT_TRUE(Eventually([&] { return FileHeld(chat.data("ANN.CMM")); }));
    copy->Kill(SIGKILL);
    copy->Wait();
    EXPECT_TRUE(FileExists(chat.data("ANN.CMM")));
    EXPECT_FALSE(FileHeld(chat.data("ANN.CMM")));
    test::FakePort port;
    SignOnState state;
    Platform platform{"Win32", [] { return NetUser{"bob", "Default"}; }};
    EXPECT_EQ(SignOn({chat.root(), "ann", platform}, port, state), SignOnOutcome::SignedOn);
    SignOff(state, port);
}

TEST_F(ProgramTest, TwoCopiesHoldTheirOwnNames) {
    auto ann = Start("Ann");
    auto bob = Start("Bob");
    EXPECT_TRUE(Eventually(
        [&] { return FileHeld(chat.data("ANN.CMM")) && FileHeld(chat.data("BOB.CMM")); }));
    ann->Kill(SIGTERM);
    bob->Kill(SIGTERM);
    EXPECT_EQ(ann->Wait(), 0);
    EXPECT_EQ(bob->Wait(), 0);
    EXPECT_TRUE(ListNames(chat.dataDir(), ".CMM", false).empty());
}

}  // namespace
}  // namespace quorvel
