// The comforts of a real channel window: recall and completion in the input
// line, the Find window over the message area and the history, and the
// unread mark of a window that is not in front.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "channel/ui/channel_windows.h"
#include "channel/ui/chat_form.h"
#include "channel/ui/find_form.h"
#include "core/channel_store.h"
#include "core/platform.h"
#include "core/signon.h"
#include "core/ui/chat_mdi_form.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::ReadBytes;
using test::Record;
using test::TempChatRoot;

const std::string kChannel = "LOBBYTAL.CNL";
const std::string kBobPath = "LOBBYTAL.CNL\\BOB.CMM";
const std::string kAnnPath = "LOBBYTAL.CNL\\ANN.CMM";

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
void FlushDeletes() {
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

class ChatFormTest : public ::testing::Test {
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
        copy.main = std::make_unique<ChatMDIForm>(copy.state, copy.port);
        copy.windows = std::make_unique<ChannelWindows>(*copy.main, copy.dialogs);
        copy.main->resize(900, 600);
        copy.main->show();
        return copy;
    }

    // Joins by long name as the lobby and "/JOIN " do; the newest window.
    static ChatForm* Join(UiCopy& copy, const std::string& longName) {
        std::string dirName;
        std::string name = longName;
        JoinChannel(copy.state.dataDir, dirName, name, copy.port, *copy.main);
        std::vector<ChatForm*> forms = copy.windows->Forms();
        return forms.empty() ? nullptr : forms.back();
    }
};

QPlainTextEdit* SendBox(ChatForm& form) { return form.findChild<QPlainTextEdit*>("TxtSend"); }
QPlainTextEdit* RecvBox(ChatForm& form) { return form.findChild<QPlainTextEdit*>("TxtRecv"); }

void Type(ChatForm& form, const QString& text) {
    QTest::keyClicks(SendBox(form), text);
    QTest::keyClick(SendBox(form), Qt::Key_Return);
}

TEST_F(ChatFormTest, CtrlUpAndDownRecallSentLinesAndKeepTheAddressee) {
    UiCopy& ann = SignOnAs("Ann", "ann");
    ChatForm* form = Join(ann, "Lobby talk");
    ASSERT_NE(form, nullptr);
    Type(*form, "first");
    Type(*form, "second");
    QTest::keyClicks(SendBox(*form), "draft");
    const int selected = form->Engine().members().selectedIndex();

    QTest::keyClick(SendBox(*form), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(SendBox(*form)->toPlainText(), "second");
    QTest::keyClick(SendBox(*form), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(SendBox(*form)->toPlainText(), "first");
    QTest::keyClick(SendBox(*form), Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(SendBox(*form), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(SendBox(*form)->toPlainText(), "draft");
    EXPECT_EQ(form->Engine().members().selectedIndex(), selected);
}

TEST_F(ChatFormTest, TabCompletesAMembersNicknameAndOtherwiseMovesOn) {
    UiCopy& bob = SignOnAs("Bob", "bob");
    ASSERT_NE(Join(bob, "Lobby talk"), nullptr);
    UiCopy& ann = SignOnAs("Ann", "ann");
    ChatForm* form = Join(ann, "Lobby talk");
    ASSERT_NE(form, nullptr);
    form->NamesTick();
    SendBox(*form)->setFocus();

    QTest::keyClicks(SendBox(*form), "hi b");
    QTest::keyClick(SendBox(*form), Qt::Key_Tab);
    EXPECT_EQ(SendBox(*form)->toPlainText(), "hi Bob ");
    EXPECT_EQ(SendBox(*form)->textCursor().position(), 7);
    QTest::keyClicks(SendBox(*form), "there");
    EXPECT_EQ(SendBox(*form)->toPlainText(), "hi Bob there");
    // Nothing to complete: the key is the input line's as before.
    QTest::keyClick(SendBox(*form), Qt::Key_Tab);
    EXPECT_EQ(SendBox(*form)->toPlainText(), "hi Bob there");
}

TEST_F(ChatFormTest, FindSelectsTheMatchInTheMessageAreaAndStepsIntoTheHistory) {
    UiCopy& ann = SignOnAs("Ann", "ann");
    ChatForm* form = Join(ann, "Lobby talk");
    ASSERT_NE(form, nullptr);
    Type(*form, "lunch at noon");
    // The window closes and a new one of the channel opens: the line is
    // now history.
    form->close();
    FlushDeletes();
    form = Join(ann, "Lobby talk");
    ASSERT_NE(form, nullptr);
    Type(*form, "plain line");
    Type(*form, "more LUNCH later");

    FindForm* find = form->ShowFind();
    ASSERT_NE(find, nullptr);
    QTest::keyClicks(find->findText(), "lunch");
    const QTextCursor selected = RecvBox(*form)->textCursor();
    EXPECT_EQ(selected.selectedText(), "LUNCH");
    EXPECT_EQ(selected.block().text(), "> more LUNCH later");
    auto* found = find->findChild<QLabel*>("LblFound");
    EXPECT_TRUE(found->text().startsWith("2 of 2")) << found->text().toStdString();

    QTest::mouseClick(find->findChild<QPushButton*>("CmdPrevious"), Qt::LeftButton);
    EXPECT_TRUE(found->text().startsWith("1 of 2"));
    EXPECT_TRUE(found->text().contains("> lunch at noon")) << found->text().toStdString();
    QTest::mouseClick(find->findChild<QPushButton*>("CmdNext"), Qt::LeftButton);
    EXPECT_TRUE(found->text().startsWith("2 of 2"));
}

TEST_F(ChatFormTest, APrivateLineMarksAWindowBehindAnotherUntilItIsActivated) {
    UiCopy& bob = SignOnAs("Bob", "bob");
    ChatForm* bobForm = Join(bob, "Lobby talk");
    ASSERT_NE(bobForm, nullptr);
    ChatForm* other = Join(bob, "Elsewhere");
    ASSERT_NE(other, nullptr);
    bob.main->Area()->setActiveSubWindow(other);
    UiCopy& ann = SignOnAs("Ann", "ann");
    ChatForm* annForm = Join(ann, "Lobby talk");
    ASSERT_NE(annForm, nullptr);
    annForm->NamesTick();
    annForm->Engine().members().SetSelectedIndex(1);
    Type(*annForm, "psst");

    const QString caption = bobForm->windowTitle();
    bobForm->ReceiveTick();
    EXPECT_NE(bobForm->windowTitle(), caption);
    EXPECT_TRUE(bobForm->windowTitle().contains(caption));
    EXPECT_TRUE(bobForm->Engine().unread());

    bob.main->Area()->setActiveSubWindow(bobForm);
    EXPECT_EQ(bobForm->windowTitle(), caption);
    EXPECT_FALSE(bobForm->Engine().unread());
}

}  // namespace
}  // namespace quorvel
