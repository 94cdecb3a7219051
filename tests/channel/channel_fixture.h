#pragma once

// Signed-on copies of the program in one test process, each with its channel
// windows, all on one temporary chat root.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel/channel_registry.h"
#include "channel/channel_window.h"
#include "core/channels/channel_store.h"
#include "core/session/platform.h"
#include "core/session/signon.h"
#include "frame/program_unload.h"
#include "store/store.h"
#include "tests/support/fake_port.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel::test {

// The real modals run a nested event loop in which timers fire; these hooks
// let a test do what such a timer would do while the modal is up.
class ScriptedPort : public FakePort {
  public:
    std::function<void()> onKickNotice;
    std::function<void()> onMessage;
    std::function<void()> onTurn;

    void ShowKickNotice(const std::string& kickText) override {
        FakePort::ShowKickNotice(kickText);
        if (onKickNotice) onKickNotice();
    }
    MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override {
        MessageAnswer answer = FakePort::ShowMessage(text, title, icon, buttons);
        if (onMessage) onMessage();
        return answer;
    }
    void Pause(std::chrono::milliseconds pause) override {
        FakePort::Pause(pause);
        if (onTurn) onTurn();
    }
};

// One signed-on copy of the program with the real registry of its channel
// windows and the real unload of its main window; only the widgets are
// missing.
struct Copy : ChannelWindowOpener {
    // A window that goes is no longer asked when the program closes.
    struct Unloader {
        ProgramUnload* program = nullptr;
        void operator()(ChannelWindow* window) const {
            program->Remove(*window);
            delete window;
        }
    };

    ScriptedPort port;
    SignOnState state;
    ProgramUnload program{state, port};
    // The kick and withhold dialogs, scripted.
    ScriptedDialogs dialogs;
    ChannelRegistry host{state, port, *this, program, dialogs};
    std::vector<std::unique_ptr<ChannelWindow, Unloader>> windows;
    // The windows the registry brought to the front.
    std::vector<const ChannelWindow*> focused;

    Copy() {
        host.SetFocusWindow([this](ChannelWindow& window) { focused.push_back(&window); });
    }
    ~Copy() override {
        static_cast<void>(program.UnloadMainWindow(true));
        windows.clear();
    }

    // Loads a channel window on channelDir and runs its load step.
    ChannelWindow& Open(const std::string& channelDir, JoinOutcome* outcome = nullptr) {
        windows.emplace_back(new ChannelWindow(state, port, host, channelDir), Unloader{&program});
        ChannelWindow& window = *windows.back();
        program.Add(window);
        JoinOutcome result = window.Join();
        if (outcome != nullptr) *outcome = result;
        return window;
    }

    // "/JOIN " and the channel list open their windows through here.
    void OpenChannelWindow(const std::string& channelDir) override { Open(channelDir); }
};

// The account this test runs under. A copy whose control messages must be
// obeyed signs on under it: its personal mailbox then belongs to the account
// its header names, as it does for every genuine sender.
inline std::string OwnLogin() { return ProcessLoginName(); }

// A chat root with the program's own directory beside it, and the copies
// signed on to it; what every channel test starts from, and what a test
// that needs many fresh starts in one body makes again and again.
struct ChatWorld {
    TempChatRoot chat;
    TempChatRoot install;  // the program's own directory with its local settings file
    std::deque<std::unique_ptr<Copy>> copies;

    ChatWorld() {
        WriteBytes(install.root() + "Quorvel.Ini", "[Access]\r\nDirectory=" + chat.root() + "\r\n");
    }

    // Signs a copy on through the real claim; rights is the login name's entry.
    Copy& SignOnAs(const std::string& nickname, const std::string& netUser,
                   const std::string& rights = "") {
        if (!rights.empty()) chat.SetRights(netUser.substr(0, netUser.find('.')), rights);
        copies.push_back(std::make_unique<Copy>());
        Copy& copy = *copies.back();
        SignOnInputs inputs{install.root(), nickname,
                            Platform{"Win32", [netUser] {
                                         return NetUser{netUser, "Default"};
                                     }}};
        EXPECT_EQ(SignOn(inputs, copy.port, copy.state), SignOnOutcome::SignedOn) << nickname;
        return copy;
    }

    // Creates a channel as JoinChannel does and gives its directory name.
    std::string MakeChannel(const std::string& longName, const std::string& topic = "",
                            std::int16_t privateFlag = 0, const std::string& password = "") {
        struct NoWindow : ChannelWindowOpener {
            void OpenChannelWindow(const std::string& /*channelDir*/) override {}
        } opener;
        FakePort port;
        std::string dirName;
        std::string name = longName;
        EXPECT_TRUE(WindowOpened(JoinChannel(chat.dataDir(), dirName, name, port, opener)));
        if (!topic.empty() || privateFlag != 0 || !password.empty()) {
            EXPECT_EQ(SaveChannelInfo(chat.dataDir(), dirName,
                                      ChannelInfo{longName, topic, password, privateFlag}),
                      kOk);
        }
        return dirName;
    }

    // Bytes of a file below the data directory, path in backslash form.
    std::string DataBytes(std::string path) const {
        std::replace(path.begin(), path.end(), '\\', '/');
        return ReadBytes(chat.data(path));
    }
};

class ChannelTest : public ::testing::Test, public ChatWorld {};

// Ann, Bob and Carl in one channel; Ann types.
class TypingTest : public ChannelTest {
  protected:
    std::string dir;
    Copy* ann = nullptr;
    ChannelWindow* window = nullptr;
    ChannelWindow* bobWindow = nullptr;

    void SetUp() override {
        ChannelTest::SetUp();
        dir = MakeChannel("General");
        bobWindow = &SignOnAs("Bob", "bob").Open(dir);
        SignOnAs("Carl", "carl").Open(dir);
        ann = &SignOnAs("Ann", "ann", "1;");
        window = &ann->Open(dir);
        ASSERT_EQ(window->members().items().size(), 3U);  // Everybody, Bob, Carl
    }
    std::string Box(const char* file) const { return DataBytes(dir + "\\" + file); }
    std::string Shown() const { return window->messageArea().text(); }
};

// Records concatenated as they stand in a file.
inline std::string Records(const std::vector<std::string>& texts) {
    std::string bytes;
    for (const std::string& text : texts) bytes += Record(text);
    return bytes;
}

inline const std::string kEscText(1, '\x1b');
inline const std::string kSubText(1, '\x1a');

}  // namespace quorvel::test
