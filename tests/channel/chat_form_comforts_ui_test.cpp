// The comforts of a real channel window: recall and completion in the input
// line, the Find window over the message area and the history, and the
// unread mark of a window that is not in front.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "channel/ui/channel_windows.h"
#include "channel/ui/chat_form.h"
#include "channel/ui/find_form.h"
#include "core/channels/channel_store.h"
#include "core/session/platform.h"
#include "core/session/signon.h"
#include "frame/ui/chat_mdi_form.h"
#include "tests/channel/ui_copies.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

// Drives channel windows through simulated keys and clicks, with one or two signed-on copies
// sharing a chat root, and reads the results back from the widgets, the engine and the window
// titles. A test signs a copy on, joins a channel and works the returned form. Where a second copy
// must see something, the test calls NamesTick or ReceiveTick itself, in the order the exchange
// needs. Closing a window is followed by FlushDeletes, after which the old form pointer must not
// be used again.
const std::string kChannel = "LOBBYTAL.CNL";
const std::string kBobPath = "LOBBYTAL.CNL\\BOB.CMM";
const std::string kAnnPath = "LOBBYTAL.CNL\\ANN.CMM";

using ChatFormTest = test::UiChatTest;
using test::FlushDeletes;
using test::UiCopy;

QPlainTextEdit* SendBox(ChatForm& form) { return form.findChild<QPlainTextEdit*>("TxtSend"); }
QPlainTextEdit* RecvBox(ChatForm& form) { return form.findChild<QPlainTextEdit*>("TxtRecv"); }

// Return goes out as a key press of its own, so the line takes the same path as one a person
// enters. Text already in the input line is sent along with it, so callers start from an empty
// one.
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
    // Taken after both sends and before the first recall, so the comparison at the end shows what
    // the recall keys alone did to the selection.
    const int selected = form->Engine().members().selectedIndex();

    QTest::keyClick(SendBox(*form), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(SendBox(*form)->toPlainText(), "second");
    QTest::keyClick(SendBox(*form), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(SendBox(*form)->toPlainText(), "first");
    // The first Down goes from "first" to "second", the next one past the newest sent line and
    // back to the unsent draft.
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
    // Runs a member list pass by hand with Bob already in the channel, so that "b" has a nickname
    // to complete to.
    form->NamesTick();
    SendBox(*form)->setFocus();

    QTest::keyClicks(SendBox(*form), "hi b");
    QTest::keyClick(SendBox(*form), Qt::Key_Tab);
    EXPECT_EQ(SendBox(*form)->toPlainText(), "hi Bob ");
    // "hi Bob " is 2 + 1 + 3 + 1 = 7 characters, so the cursor stands behind the added space and
    // typing carries on with the next word.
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
    // A closed window is deleted later, not inside close(). Running the pending deletes here makes
    // sure the old form is gone before the channel is joined again.
    FlushDeletes();
    form = Join(ann, "Lobby talk");
    ASSERT_NE(form, nullptr);
    // Holds no match, so the count of 2 below comes from one history line and one new line.
    Type(*form, "plain line");
    Type(*form, "more LUNCH later");

    FindForm* find = form->ShowFind();
    ASSERT_NE(find, nullptr);
    // No button is pressed: typing the word is enough to search. The match ignores case, and the
    // newest one, the second of two, is selected first.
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

// The colour a block of the message area is drawn in.
QColor ColourOf(const QTextBlock& block) {
    // charFormat() describes the character before the cursor, so the cursor first steps over the
    // block's first character. Text without a colour of its own yields black here, whatever the
    // palette says.
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.charFormat().foreground().color();
}

TEST_F(ChatFormTest, AWindowOpensWithItsHistoryDimmedBeforeTheNewLines) {
    UiCopy& ann = SignOnAs("Ann", "ann");
    ChatForm* form = Join(ann, "Lobby talk");
    ASSERT_NE(form, nullptr);
    Type(*form, "lunch at noon");
    Type(*form, "bring cake");
    form->close();
    FlushDeletes();
    form = Join(ann, "Lobby talk");
    ASSERT_NE(form, nullptr);
    Type(*form, "plain line");

    QPlainTextEdit* recv = RecvBox(*form);
    const QTextDocument* document = recv->document();
    // The two history lines, the divider, the new line and one more block behind it. Asserted
    // first because the block numbers below rely on it.
    ASSERT_EQ(document->blockCount(), 5) << recv->toPlainText().toStdString();
    // The end alone is compared, since a history line carries something in front of its " > ",
    // while the new line in block 3 starts with the mark.
    EXPECT_TRUE(document->findBlockByNumber(0).text().endsWith(" > lunch at noon"));
    EXPECT_TRUE(document->findBlockByNumber(1).text().endsWith(" > bring cake"));
    EXPECT_EQ(document->findBlockByNumber(2).text(), "--- earlier ---");
    EXPECT_EQ(document->findBlockByNumber(3).text(), "> plain line");
    const QColor text = recv->palette().color(QPalette::Text);
    const QColor plain = ColourOf(document->findBlockByNumber(3));
    EXPECT_TRUE(plain == text || plain == QColor(Qt::black)) << plain.name().toStdString();
    // Covers the divider as well as both history lines. Dimmed text must differ from normal text
    // and also from the background, or it could not be read.
    for (int block = 0; block < 3; ++block) {
        const QColor dim = ColourOf(document->findBlockByNumber(block));
        EXPECT_NE(dim, text) << block;
        EXPECT_NE(dim, plain) << block;
        EXPECT_NE(dim, recv->palette().color(QPalette::Base)) << block;
    }
}

// The place in the message area where text first shows; -1 when it does not.
int PlaceOf(QPlainTextEdit* box, const QString& text) {
    // An index into the plain text serves as a cursor position too: both count UTF-16 units, and a
    // line break takes one in each.
    return static_cast<int>(box->toPlainText().indexOf(text));
}

struct LinkCase {
    const char* name;
    const char* adminFile;  // what QUORVEL.INI holds
    const char16_t* line;   // what Ann says; the address is in it
};

class ChatFormLinkTest : public test::UiChatTest, public ::testing::WithParamInterface<LinkCase> {};

// On a root kept in UTF-8 a character outside the basic plane is two units
// of the area's text: a link after one must still start at its address.
TEST_P(ChatFormLinkTest, AddressesShowAsLinksAndAClickOpensThemInTheBrowser) {
    // Written before either copy signs on, so both start under the same settings.
    test::WriteBytes(chat.adminFile(), GetParam().adminFile);
    UiCopy& ann = SignOnAs("Ann", "ann");
    UiCopy& bob = SignOnAs("Bob", "bob");
    ChatForm* annForm = Join(ann, "Lobby talk");
    ChatForm* bobForm = Join(bob, "Lobby talk");
    ASSERT_NE(annForm, nullptr);
    ASSERT_NE(bobForm, nullptr);
    annForm->NamesTick();
    // Inserted in one piece because simulated key clicks go character by character, and the emoji
    // is a pair of UTF-16 units.
    SendBox(*annForm)->insertPlainText(QString::fromUtf16(GetParam().line));
    QTest::keyClick(SendBox(*annForm), Qt::Key_Return);
    bobForm->ReceiveTick();
    QPlainTextEdit* recv = RecvBox(*bobForm);
    const int at = PlaceOf(recv, "https://lan.example/menu");
    ASSERT_GE(at, 0);

    // Drawn as a link over exactly the address, the comma left out.
    QTextCursor cursor(recv->document());
    // A position speaks for the character before it: at + 1 tests the "h", at + 24 the final "u",
    // at + 25 the comma, and at itself the space in front of the address.
    cursor.setPosition(at + 1);
    EXPECT_TRUE(cursor.charFormat().isAnchor());
    EXPECT_EQ(cursor.charFormat().anchorHref(), "https://lan.example/menu");
    EXPECT_TRUE(cursor.charFormat().fontUnderline());
    cursor.setPosition(at + static_cast<int>(QString("https://lan.example/menu").size()));
    EXPECT_TRUE(cursor.charFormat().isAnchor());
    cursor.setPosition(at + static_cast<int>(QString("https://lan.example/menu,").size()));
    EXPECT_FALSE(cursor.charFormat().isAnchor());
    cursor.setPosition(at);
    EXPECT_FALSE(cursor.charFormat().isAnchor());
    cursor.setPosition(PlaceOf(recv, "or ask") + 1);
    EXPECT_FALSE(cursor.charFormat().isAnchor());

    // A stand-in browser, through the desktop's own handler of such links.
    QTextBrowser browser;
    // Handlers are process-wide. This one sends the address to the local browser object, and it is
    // removed before that object goes out of scope.
    QDesktopServices::setUrlHandler("https", &browser, "setSource");
    bobForm->show();
    cursor.setPosition(at + 3);
    // cursorRect() is in viewport coordinates, so the click goes to the viewport rather than to
    // the text box around it.
    const QPoint point = recv->cursorRect(cursor).center();
    QTest::mouseClick(recv->viewport(), Qt::LeftButton, {}, point);
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(browser.source(), QUrl("https://lan.example/menu"));
}

// In the emoji case the address starts at unit 2 + 1 + 4 + 1 = 8 of the line; counting the emoji
// as one would put the link a place too early.
INSTANTIATE_TEST_SUITE_P(
    Roots, ChatFormLinkTest,
    ::testing::Values(LinkCase{"Windows1252", "", u"menu at https://lan.example/menu, or ask"},
                      LinkCase{
                          "Utf8AfterAnEmoji", "[Text]\r\nEncoding=UTF-8\r\n",
                          u"\U0001F355 \u03c4\u03ce\u03c1\u03b1 https://lan.example/menu, or ask"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatFormTest, APrivateLineMarksAWindowBehindAnotherUntilItIsActivated) {
    UiCopy& bob = SignOnAs("Bob", "bob");
    ChatForm* bobForm = Join(bob, "Lobby talk");
    ASSERT_NE(bobForm, nullptr);
    ChatForm* other = Join(bob, "Elsewhere");
    ASSERT_NE(other, nullptr);
    // Puts Bob's lobby window behind the other one before the line arrives, which is the condition
    // for the mark.
    bob.main->Area()->setActiveSubWindow(other);
    UiCopy& ann = SignOnAs("Ann", "ann");
    ChatForm* annForm = Join(ann, "Lobby talk");
    ASSERT_NE(annForm, nullptr);
    annForm->NamesTick();
    // Picks the addressee from the list the pass above filled, so the order of these two calls
    // matters.
    annForm->Engine().members().SetSelectedIndex(1);
    Type(*annForm, "psst");

    // Read before the tick, as the unmarked caption that the marked one must contain and that must
    // return unchanged on activation.
    const QString caption = bobForm->windowTitle();
    ASSERT_EQ(bob.main->windowTitle(), "Quorvel");
    bobForm->ReceiveTick();
    EXPECT_NE(bobForm->windowTitle(), caption);
    EXPECT_TRUE(bobForm->windowTitle().contains(caption));
    EXPECT_TRUE(bobForm->Engine().unread());
    // The main window says so too, for a person looking at another program.
    EXPECT_EQ(bob.main->windowTitle(), "(*) Quorvel");

    bob.main->Area()->setActiveSubWindow(bobForm);
    EXPECT_EQ(bobForm->windowTitle(), caption);
    EXPECT_FALSE(bobForm->Engine().unread());
    EXPECT_EQ(bob.main->windowTitle(), "Quorvel");
}

TEST_F(ChatFormTest, AnUnreadWindowThatClosesTakesItsMarkFromTheMainWindow) {
    UiCopy& bob = SignOnAs("Bob", "bob");
    ChatForm* bobForm = Join(bob, "Lobby talk");
    ChatForm* other = Join(bob, "Elsewhere");
    ASSERT_NE(bobForm, nullptr);
    ASSERT_NE(other, nullptr);
    bob.main->Area()->setActiveSubWindow(other);
    UiCopy& ann = SignOnAs("Ann", "ann");
    ChatForm* annForm = Join(ann, "Lobby talk");
    ASSERT_NE(annForm, nullptr);
    annForm->NamesTick();
    annForm->Engine().members().SetSelectedIndex(1);
    Type(*annForm, "psst");
    bobForm->ReceiveTick();
    ASSERT_EQ(bob.main->windowTitle(), "(*) Quorvel");

    // Closed while still unread and without the test activating it first, so the main window's
    // mark has to go with the window itself.
    bobForm->close();
    FlushDeletes();
    EXPECT_EQ(bob.main->windowTitle(), "Quorvel");
}

}  // namespace
}  // namespace quorvel
