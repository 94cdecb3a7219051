// Enter in the input line, the keys of the input line and the User menu's
// ping and whois.
#include <gtest/gtest.h>

#include "channel/channel_window.h"
#include "channel/control_message.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::Record;
using test::Records;

// E opens a control record, and S stands between the sender's mailbox path and nickname in the
// ping records expected below.
const std::string E = test::kEscText;
const std::string S = test::kSubText;

// Ann types here. In her member list index 0 is "Everybody", 1 is Bob and 2 is Carl, and the tests
// pick receivers by these numbers.
class SendingTest : public test::TypingTest {};

TEST_F(SendingTest, PublicLineGoesToEveryOtherMember) {
    EXPECT_EQ(window->PressEnter("hello all"), "");

    EXPECT_EQ(Box("BOB.CMM"), Record("<Ann> hello all"));
    EXPECT_EQ(Box("CARL.CMM"), Record("<Ann> hello all"));
    // Ann's own mailbox stays empty because the "> " echo already shows her line; a record there
    // would show it a second time once read.
    EXPECT_EQ(Box("ANN.CMM"), "");
    EXPECT_EQ(Shown(), "> hello all\r\n");
    EXPECT_EQ(window->sender().lastSent(), "hello all");
}

TEST_F(SendingTest, PrivateLineGoesToTheSelectedMemberOnly) {
    window->members().SetSelectedIndex(1);
    EXPECT_EQ(window->PressEnter("psst"), "");

    EXPECT_EQ(Box("BOB.CMM"), Record("*Ann* psst"));
    EXPECT_EQ(Box("CARL.CMM"), "");
    EXPECT_EQ(Shown(), "> *Bob* psst\r\n");
}

TEST_F(SendingTest, PastedLinesGoOutOneRecordEach) {
    // "\r\n", a lone "\n" and a lone "\r" each end one line. If "\r\n" counted as two ends, an
    // empty record would follow "one".
    EXPECT_EQ(window->PressEnter("one\r\ntwo\nthree\rfour"), "");

    EXPECT_EQ(Box("BOB.CMM"), Records({"<Ann> one", "<Ann> two", "<Ann> three", "<Ann> four"}));
    EXPECT_EQ(Shown(), "> one\r\n> two\r\n> three\r\n> four\r\n");
}

TEST_F(SendingTest, UserMenuPingOfEverybodyPingsOneself) {
    window->members().SetSelectedIndex(0);
    window->UserMenuPing();

    // The record carries the path of Ann's own mailbox, which is where the answer goes, so it is
    // the same here and in Carl's mailbox below.
    EXPECT_EQ(Box("ANN.CMM"), Record(E + "PINGGENERAL.CNL\\ANN.CMM" + S + "Ann"));
    EXPECT_EQ(Shown(), "Ping: Ann\r\n");
    window->members().SetSelectedIndex(2);
    window->UserMenuPing();
    EXPECT_EQ(Box("CARL.CMM"), Record(E + "PINGGENERAL.CNL\\ANN.CMM" + S + "Ann"));
    EXPECT_EQ(Shown(), "Ping: Ann\r\nPing: Carl\r\n");
}

// Bob has left, but no member list pass has run since.
TEST_F(SendingTest, NothingIsEchoedForAMemberWhoseMailboxHasGone) {
    bobWindow->Leave();
    // The list still has Bob at index 1, so the selection and the name both lead to him, and the
    // four sends below fail only at his mailbox.
    window->members().SetSelectedIndex(1);

    EXPECT_EQ(window->PressEnter("psst"), "");
    window->PressEnter("/MSG Bob hi");
    window->PressEnter("/PING Bob");
    window->UserMenuPing();

    EXPECT_EQ(Shown(), "");
    // A delivery must not create the missing file, or Bob would have a mailbox again after
    // leaving.
    EXPECT_FALSE(FileExists(chat.data(dir + "/BOB.CMM")));
}

struct TooLongCase {
    const char* name;
    std::string text;
    int selected;
    // True when prefix and text together are at most 255 characters. "<Ann> " and "*Ann* " take 6,
    // so 249 fit and 250 do not; "Ann " takes 4, so an action has room for 251.
    bool sent;
};

class TooLongTest : public SendingTest, public ::testing::WithParamInterface<TooLongCase> {};

TEST_P(TooLongTest, LineThatNoRecordCanCarryStaysInTheInputLine) {
    const TooLongCase& c = GetParam();
    window->members().SetSelectedIndex(c.selected);

    const std::string kept = window->PressEnter(c.text);

    if (c.sent) {
        EXPECT_EQ(kept, "");
        EXPECT_TRUE(ann->port.messages.empty());
        // Bob is a receiver in each case that goes out, public, private or action; Carl would get
        // nothing from the private one.
        EXPECT_NE(Box("BOB.CMM"), "");
        return;
    }
    // In the paste case the first line, "short", would fit by itself. It must stay too, so every
    // line has to be measured before the first is delivered.
    EXPECT_EQ(kept, c.text);
    ASSERT_EQ(ann->port.messages.size(), 1U);
    EXPECT_EQ(ann->port.messages[0].title, "Quorvel - Message too long");
    EXPECT_EQ(ann->port.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_FALSE(ann->port.messages[0].text.empty());
    // Nothing went anywhere, not even a part, and nothing was echoed.
    EXPECT_EQ(Box("ANN.CMM"), "");
    EXPECT_EQ(Box("BOB.CMM"), "");
    EXPECT_EQ(Box("CARL.CMM"), "");
    EXPECT_EQ(Shown(), "");
}

// "<Ann> ", "*Ann* " and "Ann " come before the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, TooLongTest,
    ::testing::Values(
        TooLongCase{"PublicAtTheLimit", std::string(249, 'p'), 0, true},
        TooLongCase{"PublicOverTheLimit", std::string(250, 'p'), 0, false},
        TooLongCase{"PrivateAtTheLimit", std::string(249, 'q'), 1, true},
        TooLongCase{"PrivateOverTheLimit", std::string(250, 'q'), 1, false},
        TooLongCase{"OneLongLineOfAPaste", "short\r\n" + std::string(250, 'r'), 0, false},
        TooLongCase{"ActionAtTheLimit", "/me " + std::string(251, 'a'), 0, true},
        TooLongCase{"ActionOverTheLimit", "/me " + std::string(252, 'a'), 0, false},
        TooLongCase{"MsgOverTheLimit", "/msg Bob " + std::string(250, 'm'), 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendingTest, WhoisNeedsTheRight) {
    window->PressEnter("/whois carl");
    ASSERT_EQ(ann->port.messages.size(), 1U);
    EXPECT_EQ(ann->port.messages[0].text, "Carl's realname is carl (Win32)");
    EXPECT_EQ(ann->port.messages[0].title, "Quorvel - RealName");
    EXPECT_EQ(ann->port.messages[0].icon, MessageIcon::Information);

    // Shift+Tab: the selected member, "Everybody" being the user himself.
    window->members().SetSelectedIndex(1);
    window->ShiftTab();
    window->members().SetSelectedIndex(0);
    window->ShiftTab();
    ASSERT_EQ(ann->port.messages.size(), 3U);
    EXPECT_EQ(ann->port.messages[1].text, "Bob's realname is bob (Win32)");
    EXPECT_EQ(ann->port.messages[2].text, "Ann's realname is ann (Win32)");
    EXPECT_EQ(ann->port.beeps, 0);

    // Without the right none of the three ways below opens another message box, so the count stays
    // at 3. The one beep is the total for all three.
    ann->state.rights.checkUsername = 0;
    window->PressEnter("/WHOIS carl");
    window->UserMenuWhois();
    window->ShiftTab();
    EXPECT_EQ(ann->port.messages.size(), 3U);
    EXPECT_EQ(ann->port.beeps, 1);
}

// The selection stops at both ends instead of wrapping round: previous from 0 stays at 0, and next
// from 2 stays at 2.
TEST_F(SendingTest, ArrowKeysMoveTheSelectionAndRecallTheLastText) {
    window->members().SetSelectedIndex(0);
    window->members().SelectPrevious();
    EXPECT_EQ(window->members().selectedIndex(), 0);
    window->members().SelectNext();
    window->members().SelectNext();
    EXPECT_EQ(window->members().selectedIndex(), 2);
    window->members().SelectNext();
    EXPECT_EQ(window->members().selectedIndex(), 2);
    window->members().SelectPrevious();
    EXPECT_EQ(window->members().selectedIndex(), 1);

    window->PressEnter("again");
    // The last text fills only an empty input line; "typing" comes back unchanged.
    EXPECT_EQ(window->KeyRight(""), "again");
    EXPECT_EQ(window->KeyRight("typing"), "typing");
    // Enter on an empty line replaces "again" as the last text, so the next recall yields nothing.
    EXPECT_EQ(window->PressEnter(""), "");
    EXPECT_EQ(window->KeyRight(""), "");
}

}  // namespace
}  // namespace quorvel
