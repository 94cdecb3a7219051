#pragma once

// Signed-on copies of the real program in one test process, each with its
// main window and channel windows, all on one temporary chat root: what the
// widget tests of the channel window start from.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "channel/ui/channel_windows.h"
#include "channel/ui/chat_form.h"
#include "core/channels/channel_store.h"
#include "core/session/platform.h"
#include "core/session/signon.h"
#include "frame/ui/chat_mdi_form.h"
#include "tests/support/fake_port.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel::test {

// The real kick notice runs an event loop in which other windows' timers
// fire; this one lets a test do what such a timer would do meanwhile.
class NoticePort : public FakePort {
  public:
    std::function<void()> onKickNotice;
    std::function<void()> onMessage;  // once, while the first message box is up

    void ShowKickNotice(const std::string& kickText) override {
        FakePort::ShowKickNotice(kickText);
        if (onKickNotice) onKickNotice();
    }
    MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override {
        MessageAnswer answer = FakePort::ShowMessage(text, title, icon, buttons);
        if (auto during = std::exchange(onMessage, nullptr)) during();
        return answer;
    }
};

// Deletes what was closed, as the event loop would once control is back.
inline void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One signed-on copy of the program with its main window.
struct UiCopy {
    NoticePort port;
    SignOnState state;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<ChatMDIForm> main;
    std::unique_ptr<ChannelWindows> windows;

    ~UiCopy() {
        if (main && !main->IsSignedOff()) main->UnloadMainWindow(true);
        FlushDeletes();
        windows.reset();
        main.reset();
    }
};

// Opens the main window of a copy that has signed on.
inline void OpenMainWindow(UiCopy& copy) {
    copy.main = std::make_unique<ChatMDIForm>(copy.state, copy.port);
    copy.windows = std::make_unique<ChannelWindows>(*copy.main, copy.dialogs);
    copy.main->resize(900, 600);
    copy.main->show();
}

// Joins by long name as the lobby and "/JOIN " do; the newest window.
// Any copy with a sign-on state, a port, a main window and its channel
// windows: UiCopy here, and the e2e tests' own programs.
template <typename Copy>
ChatForm* JoinByName(Copy& copy, const std::string& longName) {
    std::string dirName;
    std::string name = longName;
    EXPECT_TRUE(
        WindowOpened(JoinChannel(copy.state.dataDir, dirName, name, copy.port, *copy.main)));
    std::vector<ChatForm*> forms = copy.windows->Forms();
    return forms.empty() ? nullptr : forms.back();
}

// Processes events until done(), within a bound far above any timer's tick.
inline bool ProcessUntil(const std::function<bool()>& done) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return done();
}

class UiChatTest : public ::testing::Test {
  protected:
    TempChatRoot chat;
    std::deque<std::unique_ptr<UiCopy>> copies;

    UiCopy& SignOnAs(const std::string& nickname, const std::string& login,
                     const std::string& rights = "") {
        if (!rights.empty()) chat.SetRights(login.substr(0, login.find('.')), rights);
        copies.push_back(std::make_unique<UiCopy>());
        UiCopy& copy = *copies.back();
        Platform platform{"Win32", [login] { return NetUser{login, "Default"}; }};
        EXPECT_EQ(SignOn({chat.root(), nickname, platform}, copy.port, copy.state),
                  SignOnOutcome::SignedOn);
        OpenMainWindow(copy);
        return copy;
    }

    static ChatForm* Join(UiCopy& copy, const std::string& longName) {
        return JoinByName(copy, longName);
    }
};

}  // namespace quorvel::test
