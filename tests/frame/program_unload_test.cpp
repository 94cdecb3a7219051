// Closing the main window: every child asked, then every child unloaded,
// then sign-off, with one refusal keeping everything.
#include "frame/program_unload.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/session/signon.h"
#include "store/store.h"
#include "tests/support/fake_port.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::ReadBytes;
using test::TempChatRoot;

// The children write to one shared list of events, so a test can compare the order of questions
// and unloads across all of them in a single check.
class ProgramUnloadTest : public ::testing::Test {
  protected:
    // A child window that notes what it was asked and what the chat root
    // looked like when it was unloaded.
    struct Child : UnloadableWindow {
        ProgramUnloadTest& test;
        std::string name;
        bool mayUnload = true;
        std::function<void()> whileAsked;

        Child(ProgramUnloadTest& owner, std::string childName)
            : test(owner), name(std::move(childName)) {}
        bool QueryUnload(bool systemEnding) override {
            test.events.push_back("ask " + name + (systemEnding ? " (system)" : ""));
            // Empties whileAsked before running it. The callback may start another unload that
            // asks this same child again, and without the exchange that would run the callback
            // again without end.
            if (auto during = std::exchange(whileAsked, nullptr)) during();
            // Read after the callback, so the callback can still change the answer to the question
            // being asked.
            return mayUnload;
        }
        void Unload() override {
            // The suffix appears once the session's file is gone. A plain "unload list" in an
            // expected list therefore also proves that sign-off had not happened yet.
            test.events.push_back("unload " + name +
                                  (FileExists(test.chat.data("ANN.CMM")) ? "" : " after sign-off"));
        }
    };

    void SetUp() override {
        Platform platform{"Win32", [] { return NetUser{"ann", "Default"}; }};
        ASSERT_EQ(SignOn({chat.root(), "Ann", platform}, port, state), SignOnOutcome::SignedOn);
        // Questions and unloads are expected in this order of adding. The fixture owns the
        // children, and program is handed references to them.
        for (const char* name : {"list", "general", "lounge"}) {
            children.push_back(std::make_unique<Child>(*this, name));
            program.Add(*children.back());
        }
    }

    int QuitLines() const {
        const std::string log = ReadBytes(chat.data("CHAT.LOG"));
        int count = 0;
        for (auto at = log.find("Quit ("); at != std::string::npos;
             at = log.find("Quit (", at + 1)) {
            ++count;
        }
        return count;
    }

    TempChatRoot chat;
    FakePort port;
    SignOnState state;
    ProgramUnload program{state, port};
    std::vector<std::unique_ptr<Child>> children;
    std::vector<std::string> events;
};

// The second call must return true without asking or unloading anyone and without writing another
// Quit line, because the program has already signed off.
TEST_F(ProgramUnloadTest, AsksEveryChildThenUnloadsEveryChildThenSignsOffOnce) {
    ASSERT_TRUE(program.UnloadMainWindow(false));

    EXPECT_EQ(events, (std::vector<std::string>{"ask list", "ask general", "ask lounge",
                                                "unload list", "unload general", "unload lounge"}));
    EXPECT_TRUE(program.signedOff());
    EXPECT_FALSE(FileExists(chat.data("ANN.CMM")));
    EXPECT_EQ(QuitLines(), 1);

    // Whatever closes the program afterwards finds nothing left to do.
    events.clear();
    EXPECT_TRUE(program.UnloadMainWindow(true));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(QuitLines(), 1);
}

// The list agrees, general refuses, and the round ends there: two questions, no unload, and the
// session's file still held.
TEST_F(ProgramUnloadTest, OneRefusalStopsEverythingBeforeAnythingCloses) {
    children[1]->mayUnload = false;

    EXPECT_FALSE(program.UnloadMainWindow(false));

    // The window after the refusing one is not even asked.
    EXPECT_EQ(events, (std::vector<std::string>{"ask list", "ask general"}));
    EXPECT_FALSE(program.signedOff());
    EXPECT_FALSE(program.unloading());
    EXPECT_TRUE(FileHeld(chat.data("ANN.CMM")));
    EXPECT_EQ(QuitLines(), 0);

    // The system ending the program later is asked about again.
    events.clear();
    children[1]->mayUnload = true;
    EXPECT_TRUE(program.UnloadMainWindow(true));
    // Shows that the new attempt starts again from the first child and passes the new reason on to
    // it.
    EXPECT_EQ(events.front(), "ask list (system)");
    EXPECT_EQ(QuitLines(), 1);
}

// The third child disappears while the first is being asked, in the middle of the round. The
// unload must notice this and neither ask nor unload it, though it was there when the round began.
TEST_F(ProgramUnloadTest, AChildThatGoesWhileAnotherIsAskedIsPassedOver) {
    children[0]->whileAsked = [this] {
        // Taken out of program before it is destroyed, since program would otherwise still refer
        // to a deleted child.
        program.Remove(*children[2]);
        children[2].reset();
    };

    ASSERT_TRUE(program.UnloadMainWindow(false));

    EXPECT_EQ(events, (std::vector<std::string>{"ask list", "ask general", "unload list",
                                                "unload general"}));
}

// The outer call asks general, whose callback runs a complete second unload. General then refuses
// the outer question, but the program has already signed off, so the outer call must return true,
// with one Quit line in the log.
TEST_F(ProgramUnloadTest, AnUnloadFinishedDuringAQuestionIsTheAnswer) {
    // A kick off the chat arrives while a refusal's message box is up.
    children[1]->mayUnload = false;
    children[1]->whileAsked = [this] {
        // Lets the inner unload go through. It is set back afterwards, so that the outer question
        // really does get a refusal.
        children[1]->mayUnload = true;
        EXPECT_TRUE(program.UnloadMainWindow(false));
        children[1]->mayUnload = false;
    };

    EXPECT_TRUE(program.UnloadMainWindow(false));
    EXPECT_TRUE(program.signedOff());
    EXPECT_EQ(QuitLines(), 1);
}

TEST_F(ProgramUnloadTest, AChildClosingTheProgramWhileUnloadedStartsNoSecondUnload) {
    struct Closer : UnloadableWindow {
        ProgramUnload& program;
        // Starts as true, so that the false expected at the end can come only from the nested
        // call.
        bool nested = true;
        explicit Closer(ProgramUnload& p) : program(p) {}
        bool QueryUnload(bool /*systemEnding*/) override { return true; }
        // Called while the outer unload is still running. The nested call must return false at
        // once and not begin a round of its own, or the log would get a second Quit line.
        void Unload() override { nested = program.UnloadMainWindow(false); }
    } closer(program);
    program.Add(closer);

    ASSERT_TRUE(program.UnloadMainWindow(false));
    EXPECT_FALSE(closer.nested);
    EXPECT_EQ(QuitLines(), 1);
}

struct ExitCase {
    const char* name;
    int channelWindows;
    MessageAnswer answer;
    bool exits;
    const char* question;  // empty: nothing is asked
};

class ConfirmExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ConfirmExitTest, ChannelsOpenAreAskedAbout) {
    const ExitCase& c = GetParam();
    FakePort port;
    // Set in every case, even where no question is expected. With no channel open the answer is No
    // and the exit still goes ahead, which shows that it was not consulted.
    port.questionAnswers = {c.answer};
    EXPECT_EQ(ConfirmExit(port, c.channelWindows), c.exits);
    if (std::string(c.question).empty()) {
        EXPECT_TRUE(port.messages.empty());
        return;
    }
    // Fatal, because the lines after it index the first message.
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].text, c.question);
    EXPECT_EQ(port.messages[0].title, "Quorvel - Exit");
    EXPECT_EQ(port.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(port.messages[0].buttons, MessageButtons::YesNo);
}

// The wording follows the count: one window gives "the channel you are in" without a number, two
// give "the 2 channels you are in".
INSTANTIATE_TEST_SUITE_P(
    Windows, ConfirmExitTest,
    ::testing::Values(ExitCase{"NoChannelOpen", 0, MessageAnswer::No, true, ""},
                      ExitCase{"OneChannelYes", 1, MessageAnswer::Yes, true,
                               "Exit Quorvel and leave the channel you are in?"},
                      ExitCase{"OneChannelNo", 1, MessageAnswer::No, false,
                               "Exit Quorvel and leave the channel you are in?"},
                      ExitCase{"TwoChannelsNo", 2, MessageAnswer::No, false,
                               "Exit Quorvel and leave the 2 channels you are in?"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
