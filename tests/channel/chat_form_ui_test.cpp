/*
 * Drives channel windows with synthetic keys, clicks and menu actions, and checks what they show
 * against the bytes left in the mailbox files. Several copies share one chat directory: a line
 * entered in one window is appended to the other members' files, and ReceiveTick, called by hand,
 * takes it from there into the receiver's window. NamesTick refreshes the member list in the same
 * way. A test signs on first, then joins, and activates the window before it relies on focus.
 * Closed windows are deleted through FlushDeletes, so tests that expect one to go hold it in a
 * QPointer.
 */
#include "channel/ui/chat_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "channel/control_message.h"
#include "channel/ui/channel_windows.h"
#include "core/channels/channel_store.h"
#include "core/session/platform.h"
#include "core/session/signon.h"
#include "core/settings/ini.h"
#include "frame/ui/chat_mdi_form.h"
#include "store/store.h"
#include "tests/channel/ui_copies.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::ReadBytes;
using test::Record;

const std::string kChannel = "LOBBYTAL.CNL";
// Member paths inside control records use a backslash between channel and file; Mailbox builds the
// path on disk with a forward slash. Both lead to the same file.
const std::string kBobPath = "LOBBYTAL.CNL\\BOB.CMM";
const std::string kAnnPath = "LOBBYTAL.CNL\\ANN.CMM";

using test::FlushDeletes;
using test::UiCopy;

class ChatFormTest : public test::UiChatTest {
  protected:
    // Focus counts only in an active window: without the wait, QApplication::focusWidget() could
    // still be null or belong to another copy's window. The subwindow is made active before the
    // input line takes the focus, so that the focus lands in this form when several are open.
    static void Activate(UiCopy& copy, ChatForm* form) {
        copy.main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(copy.main.get()));
        copy.main->Area()->setActiveSubWindow(form);
        form->findChild<QPlainTextEdit*>("TxtSend")->setFocus();
    }

    // The member's file inside the channel directory. It is not the file of the same name directly
    // in the data directory, which tests reach through chat.data("ANN.CMM") and which goes at
    // sign-off.
    std::string Mailbox(const std::string& name) const { return chat.data(kChannel + "/" + name); }
};

// The three lookups go by Qt object name and return null when no child has that name. They
// dereference the form, so a test asserts that Join gave one before using them.
QPlainTextEdit* Recv(ChatForm* form) { return form->findChild<QPlainTextEdit*>("TxtRecv"); }
QPlainTextEdit* Send(ChatForm* form) { return form->findChild<QPlainTextEdit*>("TxtSend"); }
QListWidget* Names(ChatForm* form) { return form->findChild<QListWidget*>("LstNames"); }

// The keys are sent straight to the input widget, wherever the focus is, and go in at its caret;
// text already in the line is sent along with the new.
void TypeAndEnter(ChatForm* form, const QString& text) {
    QTest::keyClicks(Send(form), text);
    QTest::keyClick(Send(form), Qt::Key_Return);
}

// Follows one line all the way: out of Ann's input, into Bob's file as a single record, and onto
// Bob's screen only at his own tick.
TEST_F(ChatFormTest, ALineTypedInOneWindowShowsInTheOther) {
    UiCopy& ann = SignOnAs("Ann", "ann");
    UiCopy& bob = SignOnAs("Bob", "bob");
    ChatForm* annForm = Join(ann, "Lobby Talk");
    ChatForm* bobForm = Join(bob, "Lobby Talk");
    ASSERT_NE(annForm, nullptr);
    ASSERT_NE(bobForm, nullptr);
    EXPECT_EQ(annForm->windowTitle(), "Lobby Talk: ");
    // Ann joined before Bob, so her list needs a pass to pick him up. Tests that join the observed
    // member last go without this call.
    annForm->NamesTick();
    ASSERT_EQ(Names(annForm)->count(), 2);
    EXPECT_EQ(Names(annForm)->item(0)->text(), "Everybody");
    EXPECT_EQ(Names(annForm)->item(1)->text(), "Bob");

    TypeAndEnter(annForm, "hello bob");

    // Ann was there first: her window told of Bob coming in.
    EXPECT_EQ(Recv(annForm)->toPlainText(), "--> Bob joined the channel\n> hello bob\n");
    EXPECT_EQ(Send(annForm)->toPlainText(), "");
    EXPECT_EQ(ReadBytes(Mailbox("BOB.CMM")), Record("<Ann> hello bob"));
    // The record is already in the file, yet nothing shows: delivery and display are separate
    // steps, and only the tick below joins them.
    EXPECT_EQ(Recv(bobForm)->toPlainText(), "");
    // The caret is checked as well as the text. A Qt document counts one closing paragraph mark,
    // so the last caret position is characterCount() - 1.
    bobForm->ReceiveTick();
    EXPECT_EQ(Recv(bobForm)->toPlainText(), "<Ann> hello bob\n");
    // The newest line is in view.
    EXPECT_EQ(Recv(bobForm)->textCursor().position(),
              Recv(bobForm)->document()->characterCount() - 1);
}

TEST_F(ChatFormTest, InputLineKeysMoveTheSelectionAndRecallTheLastLine) {
    UiCopy& ann = SignOnAs("Ann", "ann");
    UiCopy& bob = SignOnAs("Bob", "bob");
    UiCopy& cid = SignOnAs("Cid", "cid");
    Join(bob, "Lobby Talk");
    Join(cid, "Lobby Talk");
    ChatForm* form = Join(ann, "Lobby Talk");
    ASSERT_NE(form, nullptr);
    Activate(ann, form);
    QPlainTextEdit* input = Send(form);
    // Row 0 is "Everybody", then Bob and Cid, so the valid selections below run from 0 to 2.
    ASSERT_EQ(Names(form)->count(), 3);

    // Two lines of text make a leaked key visible: an Up that reached the editor would move the
    // caret from the second line to the first. At the end the caret stands at 3 + 1 + 3 = 7.
    input->setPlainText("one\ntwo");
    input->moveCursor(QTextCursor::End);
    struct Step {
        Qt::Key key;
        int selected;
    };
    // Moves stop at both ends of the list.
    const std::vector<Step> steps = {{Qt::Key_Up, 0},   {Qt::Key_Down, 1}, {Qt::Key_Down, 2},
                                     {Qt::Key_Down, 2}, {Qt::Key_Up, 1},   {Qt::Key_Up, 0}};
    // The selection is kept both in the engine and in the list widget, and each step checks that
    // the two agree. The second Down in a row at row 2 stays at 2 and does not wrap to 0.
    for (const Step& step : steps) {
        QTest::keyClick(input, step.key);
        EXPECT_EQ(form->Engine().members().selectedIndex(), step.selected);
        EXPECT_EQ(Names(form)->currentRow(), step.selected);
        EXPECT_EQ(input->toPlainText(), "one\ntwo");
        EXPECT_EQ(input->textCursor().position(), 7) << "the key reached the input line";
    }

    input->clear();
    TypeAndEnter(form, "first");
    // Enter has emptied the line, and Right in an empty line brings back the last one sent, with
    // the caret behind its five characters.
    QTest::keyClick(input, Qt::Key_Right);
    EXPECT_EQ(input->toPlainText(), "first");
    EXPECT_EQ(input->textCursor().position(), 5);

    // With text in the line, Right only takes the caret to its end.
    input->setPlainText("typed");
    input->moveCursor(QTextCursor::Start);
    QTest::keyClick(input, Qt::Key_Right);
    EXPECT_EQ(input->toPlainText(), "typed");
    EXPECT_EQ(input->textCursor().position(), 5);

    // Shift+Tab asks for the member's name and is taken before the focus
    // chain sees it; without the right it only beeps.
    const int beeps = ann.port.beeps;
    QTest::keyClick(input, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(ann.port.beeps, beeps + 1);
    // Qt's own handling of Shift+Tab would move the focus to the previous widget, so an unmoved
    // focus shows that the key was taken earlier.
    EXPECT_EQ(QApplication::focusWidget(), input);
    EXPECT_EQ(input->toPlainText(), "typed");
}

TEST_F(ChatFormTest, AClickedMemberGetsTheLinePrivately) {
    UiCopy& ann = SignOnAs("Ann", "ann");
    UiCopy& bob = SignOnAs("Bob", "bob");
    UiCopy& cid = SignOnAs("Cid", "cid");
    Join(bob, "Lobby Talk");
    Join(cid, "Lobby Talk");
    ChatForm* form = Join(ann, "Lobby Talk");
    ASSERT_NE(form, nullptr);
    Activate(ann, form);
    QListWidget* names = Names(form);
    ASSERT_EQ(names->count(), 3);
    ASSERT_EQ(names->item(2)->text(), "Cid");

    // Item views get their mouse events through the viewport, and visualItemRect() is in viewport
    // coordinates, so the click must go there and not to the list itself.
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                      names->visualItemRect(names->item(2)).center());
    EXPECT_EQ(form->Engine().members().selectedIndex(), 2);
    // The click hands the focus back to the input line, so the user can type to the chosen member
    // at once.
    EXPECT_EQ(QApplication::focusWidget(), Send(form));

    TypeAndEnter(form, "psst");
    // Asterisks mark a private line: the sender's window names the addressee, the addressee's
    // record names the sender. Bob's file stays empty, which a line to everybody would not leave
    // so.
    EXPECT_EQ(Recv(form)->toPlainText(), "> *Cid* psst\n");
    EXPECT_EQ(ReadBytes(Mailbox("CID.CMM")), Record("*Ann* psst"));
    EXPECT_EQ(ReadBytes(Mailbox("BOB.CMM")), "");
}

// The highlight taken away from a chosen member, by a click on the list's
// empty space or a Ctrl+click on him: nothing of what follows is for him.
struct UnhighlightCase {
    const char* name;
    // Gets the list with Bob in row 1 already selected, and must act through mouse events so that
    // the window's own handlers run.
    std::function<void(QListWidget*)> unhighlight;
};

class ChatFormUnhighlightTest : public ChatFormTest,
                                public ::testing::WithParamInterface<UnhighlightCase> {};

// Bob is chosen first, so that the fallback to "Everybody" is a real change. List and engine must
// both return to row 0: the line that follows then goes out in angle brackets as a public one, and
// Kick finds no one to act on.
TEST_P(ChatFormUnhighlightTest, MemberNoLongerHighlightedIsNotAddressed) {
    UiCopy& ann = SignOnAs("Ann", "ann", "0;3;");  // may kick
    UiCopy& bob = SignOnAs("Bob", "bob");
    Join(bob, "Lobby Talk");
    ChatForm* form = Join(ann, "Lobby Talk");
    ASSERT_NE(form, nullptr);
    Activate(ann, form);
    QListWidget* names = Names(form);
    ASSERT_EQ(names->count(), 2);
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                      names->visualItemRect(names->item(1)).center());
    ASSERT_EQ(form->Engine().members().selectedIndex(), 1);

    GetParam().unhighlight(names);
    // Whatever the list shows highlighted is the addressee.
    ASSERT_EQ(names->selectedItems().size(), 1);
    EXPECT_EQ(names->selectedItems().front()->text(), "Everybody");
    EXPECT_EQ(form->Engine().members().selectedIndex(), 0);

    TypeAndEnter(form, "hello all");
    EXPECT_EQ(Recv(form)->toPlainText(), "> hello all\n");
    EXPECT_EQ(ReadBytes(Mailbox("BOB.CMM")), Record("<Ann> hello all"));

    // Ann has the right to kick, so a missing dialog can only come from the selection and not from
    // a lack of rights.
    form->findChild<QAction*>("mnuUser_2")->trigger();
    EXPECT_TRUE(ann.dialogs.captions.empty()) << "a kick was offered against nobody highlighted";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ChatFormUnhighlightTest,
    ::testing::Values(UnhighlightCase{"ClickOnEmptySpace",
                                      [](QListWidget* names) {
                                          // Bob's is the last row, so a point 20 pixels below its
                                          // bottom edge hits the viewport but no item.
                                          const QRect last = names->visualItemRect(names->item(1));
                                          QTest::mouseClick(
                                              names->viewport(), Qt::LeftButton, {},
                                              QPoint(last.center().x(), last.bottom() + 20));
                                      }},
                      UnhighlightCase{"ControlClickOnTheMember",
                                      [](QListWidget* names) {
                                          // In Qt's list a Ctrl+click can toggle a selected row
                                          // off, which would leave nothing highlighted; the test
                                          // wants "Everybody" highlighted in its place.
                                          QTest::mouseClick(
                                              names->viewport(), Qt::LeftButton,
                                              Qt::ControlModifier,
                                              names->visualItemRect(names->item(1)).center());
                                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatFormTest, ALineTheChatCannotCarryIsRefusedAndStaysToBeMended) {
    UiCopy& ann = SignOnAs("Ann", "ann");
    UiCopy& bob = SignOnAs("Bob", "bob");
    Join(bob, "Lobby Talk");
    ChatForm* form = Join(ann, "Lobby Talk");
    ASSERT_NE(form, nullptr);
    // The e with acute fits the single-byte character set of the chat; the two Greek letters and
    // the emoji do not. The emoji is a surrogate pair in UTF-16 but must be reported as one
    // character, U+1F600.
    const QString typed = QString::fromUtf16(u"caf\u00e9 \u03b1\u03b2 \U0001F600");

    // Pasted: the keyboard of the test types only ASCII.
    Send(form)->insertPlainText(typed);
    QTest::keyClick(Send(form), Qt::Key_Return);

    // One bad character holds back the whole line: no record, no echo in the sender's window, and
    // the input unchanged so that it can be corrected.
    EXPECT_EQ(ReadBytes(Mailbox("BOB.CMM")), "");
    EXPECT_EQ(Recv(form)->toPlainText(), "");
    EXPECT_EQ(Send(form)->toPlainText(), typed);
    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].text,
              "These characters cannot be sent: U+03B1, U+03B2, U+1F600. The chat carries only "
              "the letters and signs of Western European languages; nothing was sent.");

    // Mended, it goes.
    Send(form)->setPlainText(QString::fromUtf16(u"caf\u00e9"));
    QTest::keyClick(Send(form), Qt::Key_Return);
    // The accented letter travels as the single byte E9, not as the two bytes of UTF-8.
    EXPECT_EQ(ReadBytes(Mailbox("BOB.CMM")), Record("<Ann> caf\xe9"));
}

TEST_F(ChatFormTest, MessageAreaHandsTypingAndSelectionsOn) {
    UiCopy& ann = SignOnAs("Ann", "ann");
    ChatForm* form = Join(ann, "Lobby Talk");
    ASSERT_NE(form, nullptr);
    Activate(ann, form);
    QPlainTextEdit* recv = Recv(form);
    // The area is for reading and selecting, so it shows the arrow and not Qt's usual text cursor.
    EXPECT_EQ(recv->viewport()->cursor().shape(), Qt::ArrowCursor);
    TypeAndEnter(form, "first line");
    TypeAndEnter(form, "second line");

    // Characters typed there land in the input line at its caret.
    Send(form)->setPlainText("ab");
    Send(form)->moveCursor(QTextCursor::Start);
    recv->setFocus();
    // Both letters are sent to the message area although the first may already have moved the
    // focus, so each must be passed on by itself. With the caret at the start, "xy" lands before
    // "ab".
    QTest::keyClicks(recv, "xy");
    EXPECT_EQ(Send(form)->toPlainText(), "xyab");
    EXPECT_EQ(recv->toPlainText(), "> first line\n> second line\n");
    recv->setFocus();
    // Delete carries no character to pass on: neither text changes, but the focus still returns to
    // the input line.
    QTest::keyClick(recv, Qt::Key_Delete);
    EXPECT_EQ(Send(form)->toPlainText(), "xyab");
    EXPECT_EQ(QApplication::focusWidget(), Send(form));

    // A selection goes to the clipboard when the button comes up, and is gone.
    QTextCursor selection(recv->document());
    // Behind "> ", "first line" starts at 2 and its line break is at 12; the next "> " fills 13
    // and 14, and "second" runs from 15 to 20. Positions 2 to 21 thus select "first line\n>
    // second".
    selection.setPosition(2);
    selection.setPosition(21, QTextCursor::KeepAnchor);
    recv->setTextCursor(selection);
    // Only the release is sent, because a press would clear the selection just set. The clipboard
    // must hold a plain line feed, whereas Qt's selectedText() gives a paragraph separator between
    // blocks.
    QTest::mouseRelease(recv->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(ann.port.clipboard, std::vector<std::string>{"first line\n> second"});
    EXPECT_FALSE(recv->textCursor().hasSelection());
    EXPECT_EQ(QApplication::focusWidget(), Send(form));
}

// One kick severity, as the digit used in the record, and what is left afterwards: the channel
// window, and the copy's sign-on to the chat. A program that ends takes its window along, so
// programStays never goes without windowStays in the table.
struct KickCase {
    const char* name;
    char severity;
    bool windowStays;
    bool programStays;
};

class ChatFormKickTest : public ChatFormTest, public ::testing::WithParamInterface<KickCase> {};

// The record is put straight into Ann's file and handled within her ReceiveTick. The notice comes
// first, with the window still open and its file held; only then does the severity take effect.
// The kicker gets the same success answer at each severity.
TEST_P(ChatFormKickTest, KickActsAfterItsNotice) {
    const KickCase& c = GetParam();
    UiCopy& bob = SignOnAs("Bob", ProcessLoginName(), "SUP;");
    UiCopy& ann = SignOnAs("Ann", "ann");
    Join(bob, "Lobby Talk");
    QPointer<ChatForm> form = Join(ann, "Lobby Talk");
    ASSERT_FALSE(form.isNull());
    const std::string kickText = std::string("Bob(") + c.severity + "): go";
    DeliverRecord(chat.dataDir(), kAnnPath,
                  KickRecord(*SeverityFromDigit(c.severity), kBobPath, kickText));
    bool openDuringNotice = false;
    // Runs inside ReceiveTick while the notice is up, the only moment at which the order of notice
    // and effect can be observed.
    ann.port.onKickNotice = [&] {
        openDuringNotice = !form.isNull() && form->isVisible() && FileHeld(Mailbox("ANN.CMM"));
    };

    form->ReceiveTick();
    // A closed window lives on until its pending deletion runs; without this the QPointer would
    // not yet be null.
    FlushDeletes();

    EXPECT_EQ(ann.port.kickNotices, std::vector<std::string>{kickText});
    EXPECT_TRUE(openDuringNotice);
    EXPECT_EQ(ReadBytes(Mailbox("BOB.CMM")),
              Record(AnswerRecord("KREP", "Ann's kick was successful")));
    EXPECT_EQ(form.isNull(), !c.windowStays);
    // The channel file goes with the window, the file directly in the data directory with the
    // sign-on. Severity 2 removes only the first, 3 and 5 remove both, and 1 removes neither.
    EXPECT_EQ(FileExists(Mailbox("ANN.CMM")), c.windowStays);
    EXPECT_EQ(ann.main->IsSignedOff(), !c.programStays);
    EXPECT_EQ(FileExists(chat.data("ANN.CMM")), c.programStays);
    // The other member keeps the channel.
    EXPECT_TRUE(FileHeld(Mailbox("BOB.CMM")));
}

INSTANTIATE_TEST_SUITE_P(Severities, ChatFormKickTest,
                         ::testing::Values(KickCase{"Warning", '1', true, true},
                                           KickCase{"OffTheChannel", '2', false, true},
                                           KickCase{"OffTheChat", '3', false, false},
                                           KickCase{"OffTheChatAndReboot", '5', false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The notice runs inside the form's own ReceiveTick, so deleting the form there would let the tick
// return into a destroyed object. Leaving the channel takes effect at once, while the deletion has
// to wait.
TEST_F(ChatFormTest, ProgramClosedDuringAKickNoticeKeepsTheWindowUntilTheTickReturns) {
    UiCopy& bob = SignOnAs("Bob", ProcessLoginName(), "SUP;");
    UiCopy& ann = SignOnAs("Ann", "ann");
    Join(bob, "Lobby Talk");
    QPointer<ChatForm> form = Join(ann, "Lobby Talk");
    ASSERT_FALSE(form.isNull());
    DeliverRecord(chat.dataDir(), kAnnPath,
                  KickRecord(KickSeverity::Warning, kBobPath, "Bob(1): careful"));
    bool aliveInNotice = false;
    bool leftInNotice = false;
    // While the notice counts down, the system ends the program; the event
    // loop of the notice deletes whatever was closed.
    ann.port.onKickNotice = [&] {
        // Shutting down and flushing from within the notice is the hardest case: the member's
        // channel file must be gone already, but the form must survive the flush.
        ann.main->UnloadMainWindow(true);
        FlushDeletes();
        aliveInNotice = !form.isNull();
        leftInNotice = !FileExists(Mailbox("ANN.CMM"));
    };

    form->ReceiveTick();
    EXPECT_TRUE(aliveInNotice);
    EXPECT_TRUE(leftInNotice);
    EXPECT_TRUE(ann.main->IsSignedOff());
    // With the tick off the stack, nothing holds the form back any more, and this flush deletes
    // it.
    FlushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_FALSE(FileExists(chat.data("ANN.CMM")));
}

TEST_F(ChatFormTest, OpeningAnOpenChannelAgainFocusesItsWindow) {
    UiCopy& ann = SignOnAs("Ann", "ann");
    ChatForm* lobby = Join(ann, "Lobby Talk");
    ChatForm* other = Join(ann, "Other");
    ASSERT_NE(lobby, nullptr);
    ASSERT_NE(other, nullptr);
    // The other window is brought to the front first, so that the repeated join has a visible
    // change to make.
    Activate(ann, other);
    ASSERT_EQ(ann.main->Area()->activeSubWindow(), other);

    Join(ann, "Lobby Talk");

    // Still two forms, the same objects in the order of joining: the second request opened no new
    // window. The lobby's file also stays held by the one already there.
    EXPECT_EQ(ann.windows->Forms(), (std::vector<ChatForm*>{lobby, other}));
    EXPECT_EQ(ann.main->Area()->activeSubWindow(), lobby);
    EXPECT_TRUE(FileHeld(Mailbox("ANN.CMM")));
}

TEST_F(ChatFormTest, WithheldWindowRefusesToCloseUntilTheSystemEnds) {
    UiCopy& bob = SignOnAs("Bob", ProcessLoginName(), "SUP;");
    UiCopy& ann = SignOnAs("Ann", "ann");
    Join(bob, "Lobby Talk");
    QPointer<ChatForm> form = Join(ann, "Lobby Talk");
    ASSERT_FALSE(form.isNull());
    DeliverRecord(chat.dataDir(), kAnnPath, HoldRecord('2', kBobPath));
    form->ReceiveTick();
    ASSERT_TRUE(form->Engine().withheld());

    // Three ways for the user to close, which must all end in the same refusal: the window's close
    // box, the channel menu and the program's Exit.
    const std::vector<std::pair<const char*, std::function<void()>>> closings = {
        {"close box", [&] { form->close(); }},
        {"Quit Channel", [&] { form->findChild<QAction*>("mnuChan_11")->trigger(); }},
        {"Exit", [&] { form->findChild<QAction*>("mnuFile_10")->trigger(); }},
    };
    for (const auto& [name, closing] : closings) {
        SCOPED_TRACE(name);
        // Cleared for each way, so that the count of one message below belongs to that way alone.
        ann.port.messages.clear();
        closing();
        // Gives a wrongly scheduled deletion the chance to happen before the form is checked.
        FlushDeletes();
        ASSERT_FALSE(form.isNull());
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(FileHeld(Mailbox("ANN.CMM")));
        EXPECT_FALSE(ann.main->IsSignedOff());
        // Exit asks first whether to leave the channel; the answer is yes.
        if (std::string(name) == "Exit") {
            ASSERT_FALSE(ann.port.messages.empty());
            EXPECT_EQ(ann.port.messages.front().title, "Quorvel - Exit");
            // The question is dropped so that the checks below find the refusal at index 0 for
            // Exit too.
            ann.port.messages.erase(ann.port.messages.begin());
        }
        ASSERT_EQ(ann.port.messages.size(), 1U);
        EXPECT_EQ(ann.port.messages[0].text, "You cannot quit the channel, you are withheld.");
        EXPECT_EQ(ann.port.messages[0].title, "Quorvel - Withheld");
        EXPECT_EQ(ann.port.messages[0].icon, MessageIcon::Critical);
    }

    // With true the program ends regardless of the withhold, and both of Ann's files are removed
    // as in any other sign-off.
    EXPECT_TRUE(ann.main->UnloadMainWindow(true));
    FlushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_FALSE(FileExists(Mailbox("ANN.CMM")));
    EXPECT_FALSE(FileExists(chat.data("ANN.CMM")));
}

// The refusal's message box is up when a kick off the channel arrives: the
// kick lifts the withhold, so the window goes as soon as the box is closed.
TEST_F(ChatFormTest, KickArrivingDuringTheWithheldRefusalStillClosesTheWindow) {
    UiCopy& bob = SignOnAs("Bob", ProcessLoginName(), "SUP;");
    UiCopy& ann = SignOnAs("Ann", "ann");
    Join(bob, "Lobby Talk");
    QPointer<ChatForm> form = Join(ann, "Lobby Talk");
    ASSERT_FALSE(form.isNull());
    DeliverRecord(chat.dataDir(), kAnnPath, HoldRecord('2', kBobPath));
    form->ReceiveTick();
    ASSERT_TRUE(form->Engine().withheld());
    // Called while the refusal box is up, so the kick is read by a tick nested inside close(). The
    // kick's own close and the outer refused one then meet in the same form.
    ann.port.onMessage = [&] {
        DeliverRecord(chat.dataDir(), kAnnPath,
                      KickRecord(KickSeverity::OffChannel, kBobPath, "Bob(2): out"));
        form->ReceiveTick();
    };

    form->close();
    FlushDeletes();

    EXPECT_TRUE(form.isNull());
    EXPECT_FALSE(FileExists(Mailbox("ANN.CMM")));
    // Bob's file holds both answers in the order they arose: first that Ann is held, then that the
    // kick worked.
    EXPECT_EQ(ReadBytes(Mailbox("BOB.CMM")), Record("\x1b"
                                                    "HELD2Ann") +
                                                 Record("\x1b"
                                                        "KREPAnn's kick was successful"));
}

TEST_F(ChatFormTest, BeepOnPingStoresTheToggleAndShowsWhatIsStored) {
    UiCopy& ann = SignOnAs("Ann", "ann");
    ChatForm* form = Join(ann, "Lobby Talk");
    ASSERT_NE(form, nullptr);
    Activate(ann, form);
    auto* beep = form->findChild<QAction*>("mnuSettings_1");
    ASSERT_NE(beep, nullptr);
    const std::string settings = ann.state.personalSettingsFile;
    EXPECT_FALSE(beep->isChecked());

    // Starting from unchecked, three toggles store True, False and True. File, check mark and
    // engine are compared each time, so none of them can lag behind.
    for (const char* stored : {"True", "False", "True"}) {
        beep->trigger();
        // The empty default makes a missing key fail the comparison instead of passing for
        // "False".
        EXPECT_EQ(ReadIni("Settings", "PingSnd", "", settings), stored);
        EXPECT_EQ(beep->isChecked(), std::string(stored) == "True");
        EXPECT_EQ(form->Engine().beepOnPing(), beep->isChecked());
    }

    // Another window of the same login name changed it: opening the menu shows it.
    ASSERT_EQ(WriteIni("Settings", "PingSnd", "False", settings), kOk);
    QMenu* menu = ann.main->Menus().settings;
    ASSERT_TRUE(menu->actions().contains(beep));
    // Emitting the signal runs the refresh without popping the menu up. The file now says False
    // while the action was left checked, so both checks below depend on the setting being read
    // again.
    emit menu->aboutToShow();
    EXPECT_FALSE(beep->isChecked());
    EXPECT_FALSE(form->Engine().beepOnPing());
}

TEST_F(ChatFormTest, UserMenuKicksTheSelectedMemberAndPopsUpOverTheList) {
    UiCopy& bob = SignOnAs("Bob", "bob");
    UiCopy& ann = SignOnAs("Ann", "ann", "0;3;");  // may kick, nothing else
    ASSERT_NE(Join(bob, "Lobby Talk"), nullptr);
    ChatForm* form = Join(ann, "Lobby Talk");
    ASSERT_NE(form, nullptr);
    Activate(ann, form);
    QMenu* user = ann.main->Menus().user;
    std::vector<QString> captions;
    // Text and shortcut are joined with a space, so the separator, which has neither, comes out as
    // a lone " " and the Bots entry ends in one.
    for (QAction* action : user->actions()) {
        captions.push_back(action->text() + " " + action->shortcut().toString());
    }
    // The whole menu: the Bots submenu below its separator, without shortcut.
    EXPECT_EQ(captions,
              (std::vector<QString>{"&Ping Ctrl+P", "&Whois... Ctrl+W", "&Kick... Ctrl+K",
                                    "With&hold... Ctrl+H", "&Rename... Ctrl+R", " ", "&Bots "}));
    auto* kick = form->findChild<QAction*>("mnuUser_2");
    auto* withhold = form->findChild<QAction*>("mnuUser_3");
    ASSERT_NE(kick, nullptr);

    // With "Everybody" selected the menu opens with Kick disabled.
    emit user->aboutToShow();
    EXPECT_FALSE(kick->isEnabled());
    QListWidget* names = Names(form);
    // Selecting Bob makes Kick available; Withhold stays disabled even so, because Ann's rights do
    // not include it.
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                      names->visualItemRect(names->item(1)).center());
    // The right button's release over the list pops the same menu up.
    QTest::mouseClick(names->viewport(), Qt::RightButton, {},
                      names->visualItemRect(names->item(1)).center());
    EXPECT_TRUE(user->isVisible());
    EXPECT_TRUE(kick->isEnabled());
    EXPECT_FALSE(withhold->isEnabled());
    // An open popup holds the mouse and keyboard, so it is closed before the test goes on.
    user->hide();

    // The answer is queued before the trigger, since the scripted dialog is answered while
    // trigger() is still running.
    ann.dialogs.kickAnswers.emplace_back(KickChoice{KickSeverity::OffChat, "enough"});
    kick->trigger();
    EXPECT_EQ(ann.dialogs.captions, std::vector<std::string>{"Kick - Bob"});
    // The record is the escape byte, KICK, the severity digit 3, the sender's path, a 1A byte and
    // the text. The literal is split after \x1a because the A of "Ann" is a hex digit and would be
    // read as part of the escape.
    EXPECT_EQ(ReadBytes(Mailbox("BOB.CMM")), Record("\x1bKICK3LOBBYTAL.CNL\\ANN.CMM\x1a"
                                                    "Ann(3): enough"));
}

TEST_F(ChatFormTest, RightButtonOverTheMessageAreaPopsUpTheChannelMenu) {
    UiCopy& ann = SignOnAs("Ann", "ann");
    ChatForm* form = Join(ann, "Lobby Talk");
    ASSERT_NE(form, nullptr);
    Activate(ann, form);
    // Without a position QTest clicks the middle of the widget. No text is selected, so this is
    // the plain right click.
    QTest::mouseClick(Recv(form)->viewport(), Qt::RightButton);
    QMenu* channel = ann.main->Menus().channel;
    EXPECT_TRUE(channel->isVisible());
    // The menu belongs to the main window, but the action is looked up in the form: finding it
    // there shows that the menu carries this channel window's own entries.
    EXPECT_TRUE(channel->actions().contains(form->findChild<QAction*>("mnuChan_11")));
    channel->hide();
}

}  // namespace
}  // namespace quorvel
