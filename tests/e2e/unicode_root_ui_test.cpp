// Two copies on a chat root whose administrator chose UTF-8, driven through
// their real windows: a Greek nickname, a Greek line and an emoji travel
// from one input line to the other copy's window and member list whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "channel/ui/channel_windows.h"
#include "channel/ui/chat_form.h"
#include "core/channels/channel_store.h"
#include "core/session/platform.h"
#include "core/session/signon.h"
#include "frame/ui/chat_mdi_form.h"
#include "lobby/ui/chan_form.h"
#include "store/store.h"
#include "tests/channel/ui_copies.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::TempChatRoot;

// One signed-on copy of the program. Members are destroyed in reverse order, so what main is built
// from (state, port) and what windows is built from (main, dialogs) comes earlier in the list than
// what is built on it.
struct Program {
    FakePort port;
    SignOnState state;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<ChatMDIForm> main;
    std::unique_ptr<ChannelWindows> windows;

    // Signs off if the test has not done so, then delivers pending deletions while both main and
    // windows still exist, and only then drops windows before the main it was built on.
    ~Program() {
        if (main && !main->IsSignedOff()) static_cast<void>(main->UnloadMainWindow(true));
        // Objects given to deleteLater are asked for by event type here, because processEvents
        // alone does not deliver such deletions when no event loop is running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        windows.reset();
        main.reset();
    }
};

class UnicodeRootUiTest : public ::testing::Test {
  protected:
    TempChatRoot chat;
    // Held by pointer so that the reference Start returned for the first copy stays valid when a
    // second copy makes the vector grow.
    std::vector<std::unique_ptr<Program>> programs;

    // The setting has to be in the file before the first SignOn, since the test expects the
    // encoding in the state right after it.
    void SetUp() override { test::WriteBytes(chat.adminFile(), "[Text]\r\nEncoding=UTF-8\r\n"); }

    Program& Start(const std::string& nickname, const std::string& login) {
        programs.push_back(std::make_unique<Program>());
        Program& program = *programs.back();
        Platform platform{"Win32", [login] { return NetUser{login, "Default"}; }};
        // A non-fatal check, because ASSERT macros return without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_EQ(SignOn({chat.root(), nickname, platform}, program.port, program.state),
                  SignOnOutcome::SignedOn);
        program.main = std::make_unique<ChatMDIForm>(program.state, program.port);
        program.windows = std::make_unique<ChannelWindows>(*program.main, program.dialogs);
        program.main->resize(900, 600);
        program.main->show();
        return program;
    }

    static ChatForm* Join(Program& program, const std::string& longName) {
        return test::JoinByName(program, longName);
    }
};

TEST_F(UnicodeRootUiTest, AGreekLineAndAnEmojiReachTheOtherCopyWhole) {
    const QString nick = QString::fromUtf16(u"\u039d\u03af\u03ba\u03b7");     // Νίκη
    const QString channel = QString::fromUtf16(u"\u039a\u03b1\u03c6\u03ad");  // Καφέ
    // The emoji lies outside the 16-bit range: two code units in a QString and four bytes in
    // UTF-8, where each Greek letter takes one unit and two bytes. Code that cuts or converts unit
    // by unit would break it.
    const QString line = QString::fromUtf16(
        u"\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 "
        u"\U0001F600");  // Καλημέρα 😀
    Program& niki = Start(nick.toStdString(), "niki");
    Program& bob = Start("Bob", "bob");
    ASSERT_EQ(niki.state.encoding, TextEncoding::kUtf8);
    // Bob's window opens first, so both Niki's join and her line come after it.
    ChatForm* bobWindow = Join(bob, channel.toStdString());
    ChatForm* nikiWindow = Join(niki, channel.toStdString());
    ASSERT_NE(bobWindow, nullptr);
    ASSERT_NE(nikiWindow, nullptr);
    EXPECT_TRUE(nikiWindow->windowTitle().contains(channel))
        << nikiWindow->windowTitle().toStdString();

    auto* input = nikiWindow->findChild<QPlainTextEdit*>("TxtSend");
    ASSERT_NE(input, nullptr);
    input->setPlainText(line);
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(input->toPlainText(), "") << "the line was not sent";
    EXPECT_TRUE(niki.port.messages.empty());

    // Called by hand, so the test need not wait for a timer before Bob's window takes in the new
    // line.
    bobWindow->ReceiveTick();
    QApplication::processEvents();
    const QString shown = bobWindow->findChild<QPlainTextEdit*>("TxtRecv")->toPlainText();
    EXPECT_TRUE(shown.contains("<" + nick + "> " + line)) << shown.toStdString();
    const QString own = nikiWindow->findChild<QPlainTextEdit*>("TxtRecv")->toPlainText();
    // Compared from the closing bracket on, which leaves open how the sender's own nickname is
    // shown in front of it.
    EXPECT_TRUE(own.contains("> " + line)) << own.toStdString();

    const auto* names = bobWindow->findChild<QListWidget*>();
    ASSERT_NE(names, nullptr);
    bool listed = false;
    for (int i = 0; i < names->count(); ++i)
        listed = listed || names->item(i)->text().contains(nick);
    EXPECT_TRUE(listed) << "the Greek nickname is missing from the member list";
}

}  // namespace
}  // namespace quorvel
