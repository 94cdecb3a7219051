// Enter in the input line, the slash commands, the keys of the input line
// and the User menu's ping and whois.
#include <gtest/gtest.h>

#include "channel/channel_window.h"
#include "channel/control_message.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::Record;
using test::Records;
using test::WriteBytes;

const std::string E = test::kEscText;
const std::string S = test::kSubText;

// Ann, Bob and Carl in one channel; Ann types.
class SendingTest : public ChannelTest {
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
        ASSERT_EQ(window->members().items().size(), 3u);  // Everybody, Bob, Carl
    }
    std::string Box(const char* file) const { return DataBytes(dir + "\\" + file); }
    std::string Shown() const { return window->messageArea().text(); }
};

TEST_F(SendingTest, PublicLineGoesToEveryOtherMember) {
    EXPECT_EQ(window->PressEnter("hello all"), "");

    EXPECT_EQ(Box("BOB.CMM"), Record("<Ann> hello all"));
    EXPECT_EQ(Box("CARL.CMM"), Record("<Ann> hello all"));
    EXPECT_EQ(Box("ANN.CMM"), "");
    EXPECT_EQ(Shown(), "> hello all\r\n");
    EXPECT_EQ(window->state().LastSent, "hello all");
}

TEST_F(SendingTest, PrivateLineGoesToTheSelectedMemberOnly) {
    window->members().SetSelectedIndex(1);
    EXPECT_EQ(window->PressEnter("psst"), "");

    EXPECT_EQ(Box("BOB.CMM"), Record("*Ann* psst"));
    EXPECT_EQ(Box("CARL.CMM"), "");
    EXPECT_EQ(Shown(), "> *Bob* psst\r\n");
}

TEST_F(SendingTest, PastedLinesGoOutOneRecordEach) {
    EXPECT_EQ(window->PressEnter("one\r\ntwo\nthree\rfour"), "");

    EXPECT_EQ(Box("BOB.CMM"), Records({"<Ann> one", "<Ann> two", "<Ann> three", "<Ann> four"}));
    EXPECT_EQ(Shown(), "> one\r\n> two\r\n> three\r\n> four\r\n");
}

TEST_F(SendingTest, ActionReachesEveryMemberAndIsShownOnceWhenReadBack) {
    EXPECT_EQ(window->PressEnter("/me waves"), "");

    for (const char* box : {"ANN.CMM", "BOB.CMM", "CARL.CMM"}) {
        EXPECT_EQ(Box(box), Record("Ann waves")) << box;
    }
    EXPECT_EQ(Shown(), "");
    window->ReceiveTick();
    EXPECT_EQ(Shown(), "Ann waves\r\n");
}

TEST_F(SendingTest, MsgReachesEveryMemberOfThatNickname) {
    // After a forced rename two members can carry one nickname.
    WriteBytes(chat.data("CARL.CMM"), Records({"carl (Win32)", "Bob"}));
    window->NamesTick();

    EXPECT_EQ(window->PressEnter("/MSG bob hi there"), "");
    EXPECT_EQ(window->PressEnter("/notice BOB again"), "");

    EXPECT_EQ(Box("BOB.CMM"), Records({"*Ann* hi there", "*Ann* again"}));
    EXPECT_EQ(Box("CARL.CMM"), Records({"*Ann* hi there", "*Ann* again"}));
    EXPECT_EQ(Shown(),
              "> *Bob* hi there\r\n> *Bob* hi there\r\n> *Bob* again\r\n> *Bob* again\r\n");
}

TEST_F(SendingTest, CommandsThatReachNobodyOnlyEmptyTheInputLine) {
    for (const char* text : {"/MSG ann to myself", "/MSG bob", "/MSG ", "/PING nobody",
                             "/WHOIS nobody", "/FOO bar", "/WHOIS", "/"}) {
        EXPECT_EQ(window->PressEnter(text), "") << text;
    }
    EXPECT_EQ(Box("ANN.CMM"), "");
    EXPECT_EQ(Box("BOB.CMM"), "");
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(ann->port.messages.empty());
    EXPECT_EQ(ann->windows.size(), 1u);
    EXPECT_TRUE(ann->port.asked.empty());
}

TEST_F(SendingTest, PingByNameIncludingOneself) {
    window->PressEnter("/ping BOB");
    window->PressEnter("/PING ann");

    EXPECT_EQ(Box("BOB.CMM"), Record(E + "PINGGENERAL.CNL\\ANN.CMM" + S + "Ann"));
    EXPECT_EQ(Shown(), "Ping: Bob\r\nPing: Ann\r\n");
    // Ann's own loop answers her own ping, and reads the answer in the same tick.
    window->ReceiveTick();
    EXPECT_EQ(Shown(), "Ping: Bob\r\nPing: Ann\r\nPing, Pong!\r\nPong: Ann\r\n");
    // Bob's answer comes back to Ann's window.
    bobWindow->ReceiveTick();
    window->ReceiveTick();
    EXPECT_EQ(Shown(), "Ping: Bob\r\nPing: Ann\r\nPing, Pong!\r\nPong: Ann\r\nPong: Bob\r\n");
}

TEST_F(SendingTest, UserMenuPingOfEverybodyPingsOneself) {
    window->members().SetSelectedIndex(0);
    window->UserMenuPing();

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
    window->members().SetSelectedIndex(1);

    EXPECT_EQ(window->PressEnter("psst"), "");
    window->PressEnter("/MSG Bob hi");
    window->PressEnter("/PING Bob");
    window->UserMenuPing();

    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(FileExists(chat.data(dir + "/BOB.CMM")));
}

struct TooLongCase {
    const char* name;
    std::string text;
    int selected;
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
        EXPECT_NE(Box("BOB.CMM"), "");
        return;
    }
    EXPECT_EQ(kept, c.text);
    ASSERT_EQ(ann->port.messages.size(), 1u);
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
    ASSERT_EQ(ann->port.messages.size(), 1u);
    EXPECT_EQ(ann->port.messages[0].text, "Carl's realname is carl (Win32)");
    EXPECT_EQ(ann->port.messages[0].title, "Quorvel - RealName");
    EXPECT_EQ(ann->port.messages[0].icon, MessageIcon::Information);

    // Shift+Tab: the selected member, "Everybody" being the user himself.
    window->members().SetSelectedIndex(1);
    window->ShiftTab();
    window->members().SetSelectedIndex(0);
    window->ShiftTab();
    ASSERT_EQ(ann->port.messages.size(), 3u);
    EXPECT_EQ(ann->port.messages[1].text, "Bob's realname is bob (Win32)");
    EXPECT_EQ(ann->port.messages[2].text, "Ann's realname is ann (Win32)");
    EXPECT_EQ(ann->port.beeps, 0);

    ann->state.rights.checkUsername = 0;
    window->PressEnter("/WHOIS carl");
    window->UserMenuWhois();
    window->ShiftTab();
    EXPECT_EQ(ann->port.messages.size(), 3u);
    EXPECT_EQ(ann->port.beeps, 1);
}

TEST_F(SendingTest, JoinAndNickReachBeyondTheWindow) {
    window->PressEnter("/join General Chat");
    ASSERT_EQ(ann->windows.size(), 2u);
    EXPECT_EQ(ann->windows.back()->caption(), "General Chat: ");
    EXPECT_TRUE(ann->windows.back()->joined());

    // Without a name the channel is asked for; cancelling opens nothing.
    window->PressEnter("/JOIN ");
    ASSERT_EQ(ann->port.asked.size(), 1u);
    EXPECT_EQ(ann->port.asked[0].prompt, "Enter the name of the channel to join: ");
    EXPECT_EQ(ann->windows.size(), 2u);

    window->PressEnter("/Nick Mary Ann");
    EXPECT_EQ(ann->state.nickname, "Mary_Ann");
    // Both open windows announce the change at their next member list pass.
    for (const auto& each : ann->windows) EXPECT_EQ(each->members().pendingRenameFrom(), "Ann");
}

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
    EXPECT_EQ(window->KeyRight(""), "again");
    EXPECT_EQ(window->KeyRight("typing"), "typing");
    EXPECT_EQ(window->PressEnter(""), "");
    EXPECT_EQ(window->KeyRight(""), "");
}

// Each answer of "/WHOIS " is a message box, during which the member timer
// rebuilds the table; the command goes on over the table it started with.
TEST_F(SendingTest, WhoisSurvivesAMemberPassDuringItsMessageBox) {
    ann->port.onMessage = [&] {
        ann->port.onMessage = nullptr;
        for (const char* nick : {"Cy", "Di", "Ed", "Flo", "Gus", "Hal", "Ivy", "Jo", "Kim"}) {
            SignOnAs(nick, std::string(nick) + "x").Open(dir);
        }
        window->NamesTick();
    };
    window->PressEnter("/WHOIS bob");
    ASSERT_EQ(ann->port.messages.size(), 1u);
    EXPECT_EQ(ann->port.messages[0].text, "Bob's realname is bob (Win32)");
}

}  // namespace
}  // namespace quorvel
