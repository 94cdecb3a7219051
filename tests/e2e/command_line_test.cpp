// The real program's command line: what answers at once, what is refused, and
// what signs on under which nickname.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "store/store.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::TempChatRoot;

class CommandLineProgram {
  public:
    CommandLineProgram() {
        std::filesystem::copy_file(test::BinDir() + "/quorv32", m_install.root() + "quorv32");
        std::filesystem::permissions(m_install.root() + "quorv32",
                                     std::filesystem::perms::owner_all);
        test::WriteBytes(m_install.root() + "Quorvel.Ini",
                         "[Access]\r\nDirectory=" + m_chat.root() + "\r\n");
    }

    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environment) const {
        return std::make_unique<ChildProcess>(m_install.root() + "quorv32", arguments, environment);
    }

    const TempChatRoot& chat() const { return m_chat; }

  private:
    TempChatRoot m_chat;
    TempChatRoot m_install;
};

// No screen at all: a toolkit that came up here would end the program.
const std::vector<std::string> kNoScreen{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};

struct AnswerCase {
    const char* label;
    std::vector<std::string> arguments;
    int status;
    std::string firstLine;  // of standard output; empty: none
};

// GoogleTest prints a parameter through this operator, so a failure shows the label, which the
// index-based test name leaves out.
std::ostream& operator<<(std::ostream& out, const AnswerCase& c) { return out << c.label; }

class AnswersWithoutSigningOn : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswersWithoutSigningOn, EndsAtOnceAndWritesNothing) {
    const AnswerCase& c = GetParam();
    CommandLineProgram program;
    auto copy = program.Start(c.arguments, kNoScreen);
    const std::string first = copy->ReadLine();
    if (c.firstLine.empty()) {
        EXPECT_EQ(first, "");
    } else {
        // Only the prefix is compared, so a case can leave out the text that follows, as "Usage:
        // quorv32 " does.
        EXPECT_THAT(first, ::testing::StartsWith(c.firstLine));
    }
    EXPECT_EQ(copy->Wait(), c.status);
    EXPECT_TRUE(ListNames(program.chat().dataDir(), "", true).empty());
}

// Tests are named by index because the labels contain spaces and dashes, which GoogleTest does not
// accept in names.
INSTANTIATE_TEST_SUITE_P(
    Lines, AnswersWithoutSigningOn,
    ::testing::Values(AnswerCase{"help", {"--help"}, 0, "Usage: quorv32 "},
                      AnswerCase{"version", {"--version"}, 0, "quorv32 (Quorvel) 7.10 (Win32)"},
                      AnswerCase{"version after a toolkit option",
                                 {"-reverse", "--version"},
                                 0,
                                 "quorv32 (Quorvel) "},
                      AnswerCase{"dash nickname without --", {"-Ann"}, 2, ""},
                      AnswerCase{"missing value", {"-style"}, 2, ""}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::to_string(info.index); });

struct SignOnCase {
    const char* label;
    std::vector<std::string> arguments;
    // File name below the data directory, which can differ from the nickname: "--help" is expected
    // in HELP.CMM, upper-cased and without its dashes.
    std::string mailbox;
    std::string nickname;
};

std::ostream& operator<<(std::ostream& out, const SignOnCase& c) { return out << c.label; }

class SignsOnAs : public ::testing::TestWithParam<SignOnCase> {};

TEST_P(SignsOnAs, NicknameFromTheLine) {
    const SignOnCase& c = GetParam();
    CommandLineProgram program;
    auto copy = program.Start(c.arguments, {"QT_QPA_PLATFORM=offscreen"});
    const std::string mailbox = program.chat().data(c.mailbox);
    // Generous: a loaded machine only makes the copy slower.
    bool held = false;
    // At most 600 sleeps of 50 ms, about 30 seconds plus the time the checks take.
    for (int i = 0; i < 600 && !held; ++i) {
        // The file name alone cannot tell "-Ann" from "Ann", as both use ANN.CMM; the record at
        // the end of the file shows which nickname was taken.
        held = FileHeld(mailbox) && test::ReadBytes(mailbox).ends_with(test::Record(c.nickname));
        if (!held) std::this_thread::sleep_for(50ms);
    }
    // A non-fatal check, so the child is still signalled and waited for when sign-on fails.
    EXPECT_TRUE(held) << mailbox;
    copy->Kill(SIGTERM);
    EXPECT_EQ(copy->Wait(), 0);
}

// In the last case "fusion" is the value of -style, so "Ann" is the nickname.
INSTANTIATE_TEST_SUITE_P(
    Lines, SignsOnAs,
    ::testing::Values(
        SignOnCase{"dash nickname after --", {"--", "-Ann"}, "ANN.CMM", "-Ann"},
        SignOnCase{"help after -- is a nickname", {"--", "--help"}, "HELP.CMM", "--help"},
        SignOnCase{
            "toolkit options in front", {"-reverse", "-style", "fusion", "Ann"}, "ANN.CMM", "Ann"}),
    [](const ::testing::TestParamInfo<SignOnCase>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace quorvel
