// The commands of the input line: how a line is read as a command, and what
// each command does in a channel of three.
#include "channel/slash_commands.h"

#include <gtest/gtest.h>

#include "channel/channel_window.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::Record;
using test::Records;
using test::WriteBytes;

const std::string E = test::kEscText;
const std::string S = test::kSubText;

struct ParseCase {
    const char* name;
    std::string text;
    SlashCommand command;
};

class ParseSlashCommandTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseSlashCommandTest, ReadsTheWordAndWhatFollowsIt) {
    EXPECT_EQ(ParseSlashCommand(GetParam().text), GetParam().command);
}

using K = SlashCommandKind;

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseSlashCommandTest,
    ::testing::Values(
        ParseCase{"Action", "/me waves  twice", {K::Me, "waves  twice"}},
        ParseCase{"Message", "/MSG bob hi there", {K::Message, "bob hi there", "bob", "hi there"}},
        ParseCase{
            "NoticeIsAMessage", "/Notice BOB again", {K::Message, "BOB again", "BOB", "again"}},
        // A second space right after the word names the empty nickname.
        ParseCase{"MessageToTheEmptyName", "/MSG  hi", {K::Message, " hi", "", "hi"}},
        ParseCase{"MessageWithoutText", "/MSG bob", {}},
        ParseCase{"MessageWithNothing", "/MSG ", {}},
        ParseCase{"Ping", "/ping Bob", {K::Ping, "Bob"}},
        ParseCase{"NickKeepsItsSpaces", "/NICK Mary Ann", {K::Nick, "Mary Ann"}},
        ParseCase{"WhoisOfNobody", "/WHOIS ", {K::Whois, ""}},
        ParseCase{"Join", "/join General Chat", {K::Join, "General Chat"}},
        ParseCase{"WordWithoutItsSpace", "/WHOIS", {}}, ParseCase{"WordGlued", "/WHOISbob x", {}},
        ParseCase{"UnknownWord", "/FOO bar", {}}, ParseCase{"SlashAlone", "/", {}},
        ParseCase{"WordInMixedCase", "/mSg bob x", {K::Message, "bob x", "bob", "x"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Ann, Bob and Carl in one channel; Ann types the commands.
class SlashCommandTest : public test::TypingTest {};

TEST_F(SlashCommandTest, ActionReachesEveryMemberAndIsShownOnceWhenReadBack) {
    EXPECT_EQ(window->PressEnter("/me waves"), "");

    for (const char* box : {"ANN.CMM", "BOB.CMM", "CARL.CMM"}) {
        EXPECT_EQ(Box(box), Record("Ann waves")) << box;
    }
    EXPECT_EQ(Shown(), "");
    window->ReceiveTick();
    EXPECT_EQ(Shown(), "Ann waves\r\n");
}

TEST_F(SlashCommandTest, MsgReachesEveryMemberOfThatNickname) {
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

TEST_F(SlashCommandTest, CommandsThatReachNobodyOnlyEmptyTheInputLine) {
    for (const char* text : {"/MSG ann to myself", "/MSG bob", "/MSG ", "/PING nobody",
                             "/WHOIS nobody", "/WHOIS", "/me", "/Join"}) {
        EXPECT_EQ(window->PressEnter(text), "") << text;
    }
    EXPECT_EQ(Box("ANN.CMM"), "");
    EXPECT_EQ(Box("BOB.CMM"), "");
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(ann->port.messages.empty());
    EXPECT_EQ(ann->windows.size(), 1U);
    EXPECT_TRUE(ann->port.asked.empty());
}

struct UnknownCase {
    const char* text;
    const char* word;
};

class UnknownCommandTest : public test::TypingTest,
                           public ::testing::WithParamInterface<UnknownCase> {};

TEST_P(UnknownCommandTest, IsToldAndTheLineKept) {
    EXPECT_EQ(window->PressEnter(GetParam().text), GetParam().text);
    EXPECT_EQ(Box("BOB.CMM"), "");
    EXPECT_EQ(Shown(), "");
    ASSERT_EQ(ann->port.messages.size(), 1U);
    EXPECT_EQ(ann->port.messages[0].text,
              std::string(GetParam().word) +
                  " is not a command. The commands are /ME, /MSG, /NOTICE, /PING, /NICK, "
                  "/WHOIS and /JOIN.");
    EXPECT_EQ(ann->port.messages[0].title, "Quorvel - Command");
}

INSTANTIATE_TEST_SUITE_P(Words, UnknownCommandTest,
                         ::testing::Values(UnknownCase{"/jion lunch", "/jion"},
                                           UnknownCase{"/FOO bar", "/FOO"},
                                           UnknownCase{"/quit", "/quit"}, UnknownCase{"/", "/"},
                                           UnknownCase{"/usr/bin is here", "/usr/bin"}));

TEST_F(SlashCommandTest, PingByNameIncludingOneself) {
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

TEST_F(SlashCommandTest, JoinAndNickReachBeyondTheWindow) {
    window->PressEnter("/join General Chat");
    ASSERT_EQ(ann->windows.size(), 2U);
    EXPECT_EQ(ann->windows.back()->caption(), "General Chat: ");
    EXPECT_TRUE(ann->windows.back()->joined());

    // Without a name the channel is asked for; cancelling opens nothing.
    window->PressEnter("/JOIN ");
    ASSERT_EQ(ann->port.asked.size(), 1U);
    EXPECT_EQ(ann->port.asked[0].prompt, "Enter the name of the channel to join: ");
    EXPECT_EQ(ann->windows.size(), 2U);

    window->PressEnter("/Nick Mary Ann");
    EXPECT_EQ(ann->state.nickname, "Mary_Ann");
    // Both open windows announce the change at their next member list pass.
    for (const auto& each : ann->windows) EXPECT_EQ(each->members().pendingRenameFrom(), "Ann");
}

// Each answer of "/WHOIS " is a message box, during which the member timer
// rebuilds the table; the command goes on over the table it started with.
TEST_F(SlashCommandTest, WhoisSurvivesAMemberPassDuringItsMessageBox) {
    ann->port.onMessage = [&] {
        ann->port.onMessage = nullptr;
        for (const char* nick : {"Cy", "Di", "Ed", "Flo", "Gus", "Hal", "Ivy", "Jo", "Kim"}) {
            SignOnAs(nick, std::string(nick) + "x").Open(dir);
        }
        window->NamesTick();
    };
    window->PressEnter("/WHOIS bob");
    ASSERT_EQ(ann->port.messages.size(), 1U);
    EXPECT_EQ(ann->port.messages[0].text, "Bob's realname is bob (Win32)");
}

}  // namespace
}  // namespace quorvel
