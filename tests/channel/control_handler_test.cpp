// The message catalogue as a window receives it: what arrives, what is
// shown, what is obeyed and what is answered, byte for byte.
#include "channel/control_handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "channel/channel_window.h"
#include "channel/control_message.h"
#include "core/session/rights.h"
#include "tests/channel/channel_fixture.h"
#include "tests/channel/obeyed_sender.h"
#include "tests/support/fake_port.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::OwnLogin;
using test::Records;
using test::ShownMessage;

// Being std::string, they let a record be written as a sum. E + "PING%R" + S + "Bob" is the
// escape, the four-letter code, the reply path that WithReplyPath puts in for %R, the separator
// and the text.
const std::string E = test::kEscText;
const std::string S = test::kSubText;
using test::kBobPath;
using test::kSenderRights;
using test::WithReplyPath;

// count zero-length records, then the record.
std::vector<std::string> AfterZeroLengthRecords(int count, const std::string& record) {
    std::vector<std::string> records(static_cast<std::size_t>(count), std::string());
    records.push_back(record);
    return records;
}

// The cases fill this by position and stop where the defaults fit, so {"<Bob> after\r\n"} also
// demands no boxes, no beeps, no answers and the nickname Ann. A new field belongs at the end;
// anywhere else it would shift the values of the cases that list more.
struct Expected {
    std::string lines;                                    // the whole message area after one tick
    std::vector<std::vector<std::string>> messages = {};  // text, title
    // A kick that is obeyed shows its text here and not as a box; one refused because Ann can't be
    // kicked goes to messages under the title "Quorvel - Kick".
    std::vector<std::string> kickNotices = {};
    int beeps = 0;
    // Compared as the mailbox's entire content, so an order that is dropped must leave it empty,
    // and one that is answered must be answered once.
    std::vector<std::string> answers = {};  // records in Bob's mailbox
    // For an obeyed kick, severity 1 is a warning and leaves None, 2 gives CloseWindow, and 3, 4
    // and 5 give CloseProgram.
    ReceiveOutcome outcome = ReceiveOutcome::None;
    // The highest severity that was obeyed. It stays 0 when the kick is refused or dropped, even
    // for KICK3.
    std::int16_t kickSeverity = 0;
    // HOLD2 sets it, HOLD3 clears it and HOLD1 only asks. The answer is HELD, a digit and the
    // nickname: 2 for withheld, 3 for free, 0 for can't be withheld.
    bool withheld = false;
    std::string nickname = "Ann";
};

struct CatalogueCase {
    const char* name;
    // A single tick has to work through them all, unless one of them ends it: after KICK1 the line
    // "<Bob> after" stays unshown.
    std::vector<std::string> records;  // delivered to Ann, in order
    // Fields count from the left, and an empty entry leaves them off. In these cases a 1 in the
    // third refuses kicks, in the sixth makes a ping show its sender's name, in the ninth refuses
    // being withheld and in the eleventh refuses renaming.
    const char* receiverRights;        // Ann's own entry
    Expected expected;
    // The second field limits the kicks the sender may order: with "0;2;" a KICK3 is dropped
    // without an answer. Besides a 5 there, the HOLD order that must be dropped has a 1 only in
    // the tenth field and the NICK order only in the eighth, so neither right may pass for the
    // other.
    const char* senderRights = kSenderRights;
    // Comes on top of the ping's own beep: with an empty receiver entry one beep becomes two.
    bool beepOnPing = false;
};

class ReceiveLoopTest : public ChannelTest, public ::testing::WithParamInterface<CatalogueCase> {};

// Bob is signed on and in the channel first, so that an order has a sender with rights and a
// mailbox to answer to. Then the records are put into Ann's mailbox, one tick reads them, and the
// checks look at her screen, her state and his mailbox, so that a case fails on an effect it does
// not list as well as on a missing one.
TEST_P(ReceiveLoopTest, HandlesTheCatalogue) {
    const CatalogueCase& c = GetParam();
    const std::string dir = MakeChannel("General");
    Copy& bob = SignOnAs("Bob", OwnLogin(), c.senderRights);
    bob.Open(dir);
    Copy& ann = SignOnAs("Ann", "ann.smith");
    // Replaces whatever rights sign-on gave her, so the case alone decides how she reacts.
    ann.state.rights = ParseRightsEntry(c.receiverRights).rights;
    ChannelWindow& window = ann.Open(dir);
    window.SetBeepOnPing(c.beepOnPing);
    // %R is filled in here, so the cases need not spell Bob's reply path. Delivery is asserted
    // because a record that never arrived would let a case that expects nothing pass for the wrong
    // reason.
    for (const std::string& record : c.records) {
        ASSERT_TRUE(DeliverRecord(chat.dataDir(), window.state().MailboxPath, WithReplyPath(record))
                        .delivered());
    }

    const ReceiveOutcome outcome = window.ReceiveTick();

    const Expected& want = c.expected;
    EXPECT_EQ(window.messageArea().text(), want.lines);
    std::vector<std::vector<std::string>> messages;
    for (const ShownMessage& shown : ann.port.messages)
        messages.push_back({shown.text, shown.title});
    EXPECT_EQ(messages, want.messages);
    // The title picks the icon: only the kick box carries the exclamation mark.
    for (const ShownMessage& shown : ann.port.messages) {
        EXPECT_EQ(shown.icon, shown.title == "Quorvel - Kick" ? MessageIcon::Exclamation
                                                              : MessageIcon::Information);
    }
    EXPECT_EQ(ann.port.kickNotices, want.kickNotices);
    EXPECT_EQ(ann.port.beeps, want.beeps);
    EXPECT_EQ(DataBytes(kBobPath), Records(want.answers));
    EXPECT_EQ(outcome, want.outcome);
    EXPECT_EQ(SeverityNumber(window.highestKick()), want.kickSeverity);
    EXPECT_EQ(window.withheld(), want.withheld);
    // For NICK this is the name after it was put into nickname form: "Mary Ann" with a line break
    // and a control byte behind it ends up as Mary_Ann. A name of 230 letters is refused whole and
    // not cut, so Ann remains.
    EXPECT_EQ(ann.state.nickname, want.nickname);
    // The personal mailbox header always tells the current nickname.
    EXPECT_EQ(DataBytes("ANN.CMM").substr(0, Records({"ann.smith (Win32)", want.nickname}).size()),
              Records({"ann.smith (Win32)", want.nickname}));
}

// KICK and HOLD have a digit behind the four letters. For E + "KICK2%R" + S + "Bob(2): out" the
// window takes 2 as the severity, sends KREP to Bob's path, puts "Bob(2): out" in a notice and
// reports CloseWindow. Without S nothing marks the end of the reply path, so such a PING, KICK or
// NICK is skipped; HOLD carries no text and needs none. Text is shown in visible form, with a
// carriage return as ^M and a line feed as ^J, so one record can't draw two lines.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, ReceiveLoopTest,
    ::testing::Values(
        CatalogueCase{"PlainLines",
                      {"<Bob> hello", "*Bob* psst", "Bob waves", "Pong: Bob"},
                      "",
                      {"<Bob> hello\r\n*Bob* psst\r\nBob waves\r\nPong: Bob\r\n"}},
        CatalogueCase{"PlainLineCannotDrawExtraLines",
                      {"<Bob> hi\r\n<Carl> I am not Carl"},
                      "",
                      {"<Bob> hi^M^J<Carl> I am not Carl\r\n"}},
        CatalogueCase{"PingTellsWhoIsPinging",
                      {E + "PING%R" + S + "Bob"},
                      "0;0;0;0;0;1;",
                      {"Ping, Pong: Bob\r\n", {}, {}, 0, {"Pong: Ann"}}},
        CatalogueCase{"ZeroLengthRecordsDoNotHoldBackAPing",
                      AfterZeroLengthRecords(20, E + "PING%R" + S + "Bob"),
                      "0;0;0;0;0;1;",
                      {"Ping, Pong: Bob\r\n", {}, {}, 0, {"Pong: Ann"}}},
        CatalogueCase{"PingTellsOfAPing",
                      {E + "PING%R" + S + "Bob"},
                      "",
                      {"Ping, Pong!\r\n", {}, {}, 1, {"Pong: Ann"}}},
        CatalogueCase{"PingBeepsTwiceWithBeepOnPing",
                      {E + "PING%R" + S + "Bob"},
                      "",
                      {"Ping, Pong!\r\n", {}, {}, 2, {"Pong: Ann"}},
                      kSenderRights,
                      true},
        CatalogueCase{
            "PingWithoutSubIsSkipped", {E + "PING%RBob", "<Bob> after"}, "", {"<Bob> after\r\n"}},
        CatalogueCase{"KickWarningEndsTheTick",
                      {E + "KICK1%R" + S + "Bob(1): behave", "<Bob> after"},
                      "",
                      {"",
                       {},
                       {"Bob(1): behave"},
                       0,
                       {E + "KREPAnn's kick was successful"},
                       ReceiveOutcome::None,
                       1}},
        CatalogueCase{"KickOffChannelClosesTheWindow",
                      {E + "KICK2%R" + S + "Bob(2): out"},
                      "",
                      {"",
                       {},
                       {"Bob(2): out"},
                       0,
                       {E + "KREPAnn's kick was successful"},
                       ReceiveOutcome::CloseWindow,
                       2}},
        CatalogueCase{"KickOffChatEndsTheProgram",
                      {E + "KICK3%R" + S + "Bob(3): bye"},
                      "",
                      {"",
                       {},
                       {"Bob(3): bye"},
                       0,
                       {E + "KREPAnn's kick was successful"},
                       ReceiveOutcome::CloseProgram,
                       3}},
        CatalogueCase{"KickAndLogoutIsLikeKickOffChat",
                      {E + "KICK4%R" + S + "Bob(4): bye"},
                      "",
                      {"",
                       {},
                       {"Bob(4): bye"},
                       0,
                       {E + "KREPAnn's kick was successful"},
                       ReceiveOutcome::CloseProgram,
                       4}},
        CatalogueCase{"KickAndRebootIsLikeKickOffChat",
                      {E + "KICK5%R" + S + "Bob(5): bye"},
                      "",
                      {"",
                       {},
                       {"Bob(5): bye"},
                       0,
                       {E + "KREPAnn's kick was successful"},
                       ReceiveOutcome::CloseProgram,
                       5}},
        CatalogueCase{"CantBeKickedShowsTheTextAndReadsOn",
                      {E + "KICK3%R" + S + "Bob(3): bye", "<Bob> after"},
                      "0;0;1;",
                      {"<Bob> after\r\n",
                       {{"Bob(3): bye", "Quorvel - Kick"}},
                       {},
                       0,
                       {E + "KREPAnn can't be kicked"}}},
        CatalogueCase{"KickAboveTheSendersLevelIsDropped",
                      {E + "KICK3%R" + S + "Bob(3): bye", "<Bob> after"},
                      "",
                      {"<Bob> after\r\n"},
                      "0;2;"},
        CatalogueCase{"KickWithoutSenderRightIsDroppedEvenWhenItCantBeObeyed",
                      {E + "KICK1%R" + S + "Bob(1): hi"},
                      "0;0;1;",
                      {""},
                      ""},
        CatalogueCase{"KickSeverityOutsideOneToFiveIsSkipped",
                      {E + "KICK0%R" + S + "t", E + "KICK6%R" + S + "t", E + "KICKx%R" + S + "t",
                       E + "KICK", "<Bob> after"},
                      "",
                      {"<Bob> after\r\n"}},
        CatalogueCase{"KickWithoutSubIsSkipped",
                      {E + "KICK2%RBob(2): out", "<Bob> after"},
                      "",
                      {"<Bob> after\r\n"}},
        // Answers that this window never asked for: no box stops the loop.
        CatalogueCase{"UnaskedKickAnswerIsDropped",
                      {E + "KREPCarl's kick was successful", "<Bob> after"},
                      "",
                      {"<Bob> after\r\n"}},
        CatalogueCase{"HoldWithholds",
                      {E + "HOLD2%R"},
                      "",
                      {"", {}, {}, 0, {E + "HELD2Ann"}, ReceiveOutcome::None, 0, true}},
        CatalogueCase{"HoldCheckWhileFree", {E + "HOLD1%R"}, "", {"", {}, {}, 0, {E + "HELD3Ann"}}},
        CatalogueCase{
            "HoldCheckWhileWithheldChangesNothing",
            {E + "HOLD2%R", E + "HOLD1%R"},
            "",
            {"", {}, {}, 0, {E + "HELD2Ann", E + "HELD2Ann"}, ReceiveOutcome::None, 0, true}},
        CatalogueCase{"HoldReleases",
                      {E + "HOLD2%R", E + "HOLD3%R"},
                      "",
                      {"", {}, {}, 0, {E + "HELD2Ann", E + "HELD3Ann"}}},
        CatalogueCase{"CantBeWithheldAnswersZero",
                      {E + "HOLD2%R"},
                      "0;0;0;0;0;0;0;0;1;",
                      {"", {}, {}, 0, {E + "HELD0Ann"}}},
        CatalogueCase{
            "HoldWithoutSenderRightIsDropped", {E + "HOLD2%R"}, "", {""}, "0;5;0;0;0;0;0;0;0;1;0;"},
        // A mode the dialog never sends changes nothing and is not
        // answered: its digit would come back as a status, and 0 would
        // read "can't be withheld".
        CatalogueCase{
            "HoldModeOutsideOneToThreeIsDropped",
            {E + "HOLD0%R", E + "HOLD4%R", E + "HOLD9%R", E + "HOLDx%R", E + "HOLD", "<Bob> after"},
            "",
            {"<Bob> after\r\n"}},
        CatalogueCase{"CantBeWithheldDropsModesOutsideOneToThree",
                      {E + "HOLD0%R", E + "HOLD4%R", "<Bob> after"},
                      "0;0;0;0;0;0;0;0;1;",
                      {"<Bob> after\r\n"}},
        CatalogueCase{"UnaskedHoldAnswersAreDropped",
                      {E + "HELD0Bob", E + "HELD2Carl", E + "HELD3Dora", E + "HELD9Eve"},
                      "",
                      {""}},
        CatalogueCase{"NickRenames",
                      {E + "NICK%R" + S + "Mary"},
                      "",
                      {"",
                       {},
                       {},
                       0,
                       {E + "NREPAnn is now know as Mary"},
                       ReceiveOutcome::None,
                       0,
                       false,
                       "Mary"}},
        CatalogueCase{"NickIsPutIntoNicknameForm",
                      {E + "NICK%R" + S + "Mary Ann\r\n\x01"},
                      "",
                      {"",
                       {},
                       {},
                       0,
                       {E + "NREPAnn is now know as Mary_Ann"},
                       ReceiveOutcome::None,
                       0,
                       false,
                       "Mary_Ann"}},
        // Bob, who sends the order, is signed on: his name and whatever
        // shares his mailbox name are his.
        CatalogueCase{"NickOfAnotherSignedOnUserIsRefused",
                      {E + "NICK%R" + S + "Bob"},
                      "",
                      {"", {}, {}, 0, {E + "NREPAnn can't be renamed"}}},
        CatalogueCase{"NickSharingAnotherUsersMailboxNameIsRefused",
                      {E + "NICK%R" + S + "BOB!"},
                      "",
                      {"", {}, {}, 0, {E + "NREPAnn can't be renamed"}}},
        CatalogueCase{"NickWithNothingLeftIsSkipped", {E + "NICK%R" + S + "\r\n"}, "", {""}},
        CatalogueCase{"CantBeRenamed",
                      {E + "NICK%R" + S + "Mary"},
                      "0;0;0;0;0;0;0;0;0;0;1;",
                      {"", {}, {}, 0, {E + "NREPAnn can't be renamed"}}},
        CatalogueCase{"NickWithoutSenderRightIsDropped",
                      {E + "NICK%R" + S + "Mary"},
                      "",
                      {""},
                      "0;5;0;0;0;0;0;1;0;0;0;"},
        CatalogueCase{"NickWithoutSubIsSkipped", {E + "NICK%RMary"}, "", {""}},
        CatalogueCase{
            "UnaskedNickAnswerIsDropped", {E + "NREPBob is now know as Robert"}, "", {""}},
        CatalogueCase{"NickTooLongForTheLinesIsRefusedWhole",
                      {E + "NICK%R" + S + std::string(230, 'm')},
                      "",
                      {"", {}, {}, 0, {E + "NREPAnn can't be renamed"}}},
        CatalogueCase{"KickTextShowsInVisibleForm",
                      {E + "KICK1%R" + S + "Bob\r\nBoss(1): behave"},
                      "",
                      {"",
                       {},
                       {"Bob^M^JBoss(1): behave"},
                       0,
                       {E + "KREPAnn's kick was successful"},
                       ReceiveOutcome::None,
                       1}},
        CatalogueCase{
            "CantBeKickedShowsTheKickTextInVisibleForm",
            {E + "KICK3%R" + S + "Bob\x1b(3): out"},
            "0;0;1;",
            {"", {{"Bob^[(3): out", "Quorvel - Kick"}}, {}, 0, {E + "KREPAnn can't be kicked"}}},
        CatalogueCase{"UnknownAndShortCodesAreSkipped",
                      {E + "WHAT%R", E + "PIN", E, "<Bob> after"},
                      "",
                      {"<Bob> after\r\n"}},
        // Records made of the bytes that mean something to the format or to
        // a terminal: shown, never obeyed.
        CatalogueCase{"RecordsOfNulEscAndSubShowInVisibleForm",
                      {std::string(3, '\0'), S + S, E + std::string(4, '\0'), E + E + E + E + E,
                       "<Bob> a" + E + "[2J" + S + "b"},
                      "",
                      {"^@^@^@\r\n^Z^Z\r\n<Bob> a^[[2J^Zb\r\n"}},
        // Orders with an empty field where the reply path belongs.
        CatalogueCase{"OrdersWithoutAReplyPathAreDropped",
                      {E + "PING" + S + "Bob", E + "PING" + S + S + S, E + "KICK1" + S + "out",
                       E + "HOLD2", E + "HOLD", E + "NICK" + S + "Mary", "<Bob> after"},
                      "",
                      {"<Bob> after\r\n"}},
        CatalogueCase{"KickTextOfNulsShowsInVisibleForm",
                      {E + "KICK1%R" + S + std::string(3, '\0')},
                      "",
                      {"",
                       {},
                       {"^@^@^@"},
                       0,
                       {E + "KREPAnn's kick was successful"},
                       ReceiveOutcome::None,
                       1}},
        CatalogueCase{"UnaskedAnswersOfNulsAndEmptyOnesAreDropped",
                      {E + "KREP" + std::string(3, '\0'), E + "HELD" + std::string(1, '\0'),
                       E + "NREP", E + "HELD", E + "KREP", "<Bob> after"},
                      "",
                      {"<Bob> after\r\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CraftedPathCase {
    const char* name;
    // The temporary root differs from run to run, so a case can't spell the absolute path itself.
    std::string replyPath;  // "%O" stands for the absolute path of a file outside DATA
};

class CraftedReplyPathTest : public ChannelTest,
                             public ::testing::WithParamInterface<CraftedPathCase> {};

// Each crafted path names a file that exists, so an unguarded answer would
// land there.
TEST_P(CraftedReplyPathTest, ControlMessageIsDroppedAndNothingIsWritten) {
    const std::string dir = MakeChannel("General");
    Copy& bob = SignOnAs("Bob", OwnLogin(), "SUP;");
    bob.Open(dir);
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    // The file lies beside DATA, where "..\\OUTSIDE.CMM" leads from inside it, and is made empty
    // before the tick, so a single answer written there would show.
    const std::string outside = chat.root() + "OUTSIDE.CMM";
    test::WriteBytes(outside, "");
    std::string path = GetParam().replyPath;
    if (path == "%O") path = outside;

    // One order of each kind, each with a trace of its own to look for below: a ping line, a kick
    // notice, the withheld state and the nickname. The path is joined in directly, without %R,
    // because it must arrive exactly as the case spells it.
    const std::vector<std::string> records = {E + "PING" + path + S + "Bob",
                                              E + "KICK1" + path + S + "Bob(1): x",
                                              E + "HOLD2" + path, E + "NICK" + path + S + "Mary"};
    for (const std::string& record : records) {
        DeliverRecord(chat.dataDir(), window.state().MailboxPath, record);
    }

    EXPECT_EQ(window.ReceiveTick(), ReceiveOutcome::None);
    EXPECT_EQ(window.messageArea().text(), "");
    EXPECT_TRUE(ann.port.kickNotices.empty());
    EXPECT_FALSE(window.withheld());
    EXPECT_EQ(ann.state.nickname, "Ann");
    EXPECT_EQ(test::ReadBytes(outside), "");
    // Several cases spell Bob's own mailbox in another way, such as lower case, a forward slash or
    // a doubled backslash. They are dropped too, so his file must be as empty as the outside one:
    // a path that merely leads to the right file is not enough.
    EXPECT_EQ(DataBytes(kBobPath), "");
}

// NulBeforeAnEscape gives its length so that the bytes behind the zero stay in: 19 for
// GENERAL.CNL\BOB.CMM, 1 for the zero and 6 for \..\.. make 26. OverLongName has nine letters
// before the dot, one more than an 8.3 name holds, and OverLong comes to 12 + 200 + 4 = 216
// characters.
INSTANTIATE_TEST_SUITE_P(
    Paths, CraftedReplyPathTest,
    ::testing::Values(
        CraftedPathCase{"ParentDirectory", "..\\OUTSIDE.CMM"},
        CraftedPathCase{"ChannelThenParents", "GENERAL.CNL\\..\\..\\OUTSIDE.CMM"},
        CraftedPathCase{"Absolute", "%O"}, CraftedPathCase{"ForwardSlash", "GENERAL.CNL/BOB.CMM"},
        CraftedPathCase{"LowerCase", "general.cnl\\bob.cmm"},
        CraftedPathCase{"OverLongName", "GENERAL.CNL\\BOBBOBBOB.CMM"}, CraftedPathCase{"Empty", ""},
        CraftedPathCase{"LeadingBackslash", "\\GENERAL.CNL\\BOB.CMM"},
        CraftedPathCase{"TrailingBackslash", "GENERAL.CNL\\BOB.CMM\\"},
        CraftedPathCase{"DoubleBackslash", "GENERAL.CNL\\\\BOB.CMM"},
        CraftedPathCase{"DotComponent", "GENERAL.CNL\\.\\BOB.CMM"},
        CraftedPathCase{"ChannelInAChannel", "GENERAL.CNL\\GENERAL.CNL\\BOB.CMM"},
        CraftedPathCase{"DriveLetter", "C:\\OUTSIDE.CMM"},
        CraftedPathCase{"NulBeforeAnEscape", std::string("GENERAL.CNL\\BOB.CMM\0\\..\\..", 26)},
        CraftedPathCase{"OverLong", "GENERAL.CNL\\" + std::string(200, 'B') + ".CMM"}),
    [](const auto& info) { return std::string(info.param.name); });

// The handler on its own, for the messages that need no vouched sender:
// the ping anyone may send, and the answers to requests this window sent.
struct HandledCase {
    const char* name;
    // Four letters without the escape. A digit behind the code belongs to the payload, as in HELD
    // with "2Bob".
    std::string code;
    std::string payload;                 // "%R" stands for Bob's reply path
    // An answer is shown only when its own kind is awaited: HELD is dropped while a kick answer is
    // due, just as KREP is dropped when nothing was asked.
    std::optional<AnswerKind> expected;  // the request this window had sent, if any
    bool beepOnPing;
    std::string lines;                  // the message area afterwards
    // Empty means that no box may appear, and also that a request named in expected must still be
    // waiting.
    std::vector<std::string> messages;  // text, then title, of the one box shown
    int beeps;
    std::vector<std::string> answers;  // records in Bob's mailbox
};

// Ann's window in GENERAL.CNL as the handler sees it.
struct HandlerWindow : ControlledWindow {
    // The window holds only what the handler asks for, so a message can be tried without a mailbox
    // file or receive loop for Ann. Both paths are relative to DATA, and the channel ends in a
    // backslash so that a file name can follow it directly.
    std::string channel = "GENERAL.CNL\\";
    std::string mailbox = "GENERAL.CNL\\ANN.CMM";
    MessageArea messages;
    PendingAnswers pending;

    const std::string& channelDir() const override { return channel; }
    const std::string& mailboxPath() const override { return mailbox; }
    bool left() const override { return false; }
    void ShowLine(std::string_view line) override { messages.ShowLine(line); }
    // Passes the question on to the list of awaited answers, so a test can set up a request with
    // Expect and read back through outstanding whether it was settled.
    bool AcceptAnswer(AnswerKind kind, std::string_view payload) override {
        return pending.Accept(kind, payload);
    }
};

class ControlHandlerTest : public ::testing::TestWithParam<HandledCase> {
  protected:
    test::TempChatRoot chat;
    test::FakePort port;
    SignOnState signOn;
    HandlerWindow window;
    // These refer into window and must stay below it. handler in turn is built from signOn, port
    // and window, and as members are constructed from top to bottom and destroyed the other way
    // round, it has to come last.
    MessageArea& messages = window.messages;
    PendingAnswers& pending = window.pending;
    ControlHandler handler{signOn, port, window};

    void SetUp() override {
        // signOn is filled after the handler was built from it, so the tests rely on the handler
        // reading it only when a message comes.
        signOn.dataDir = chat.dataDir();
        signOn.nickname = "Ann";
        // Makes a ping show "Ping, Pong: Bob" without a beep of its own. The beep counted in
        // PingBeepsWhenAsked therefore comes from SetBeepOnPing alone.
        signOn.rights.pingResponse = 1;
        std::filesystem::create_directory(chat.data("GENERAL.CNL"));
        // Bob's mailbox must exist and be empty: it is where an answer goes, and its whole content
        // is compared afterwards.
        test::WriteBytes(chat.data("GENERAL.CNL/BOB.CMM"), "");
    }
};

TEST_P(ControlHandlerTest, ShowsAndAnswersOnlyWhatItShould) {
    const HandledCase& c = GetParam();
    // Has to come before Handle, which is where the answer is matched with the request.
    if (c.expected) pending.Expect(*c.expected);
    handler.SetBeepOnPing(c.beepOnPing);
    ReceiveOutcome outcome = ReceiveOutcome::None;

    // True is expected for dropped and unknown messages as well, so it says nothing about whether
    // something was shown or answered. The checks below do that.
    EXPECT_TRUE(handler.Handle(ControlMessage{c.code, WithReplyPath(c.payload)}, outcome));

    EXPECT_EQ(outcome, ReceiveOutcome::None);
    EXPECT_EQ(messages.text(), c.lines);
    std::vector<std::string> shown;
    // Each box adds its text and then its title, so a second box would make the list four long and
    // fail the comparison.
    for (const test::ShownMessage& message : port.messages) {
        shown.push_back(message.text);
        shown.push_back(message.title);
    }
    EXPECT_EQ(shown, c.messages);
    EXPECT_EQ(port.beeps, c.beeps);
    EXPECT_EQ(test::ReadBytes(chat.data("GENERAL.CNL/BOB.CMM")), Records(c.answers));
    // A shown answer settles its request; a dropped one leaves it waiting.
    if (c.expected) {
        // After WithholdAnswerOfAnotherKindIsDropped the kick request still counts 1; after
        // KickAnswerAwaited it counts 0.
        EXPECT_EQ(pending.outstanding(*c.expected), c.messages.empty() ? 1 : 0);
    }
}

// The payload is not always the text shown. "3Bob" is the status 3 and a name and becomes "Bob is
// not withheld", and "now know as", the spelling NREP carries, is shown as "now known as". The
// catalogue above expects the carried spelling in outgoing answers too, so changing it on one side
// alone would break the match.
INSTANTIATE_TEST_SUITE_P(
    Messages, ControlHandlerTest,
    ::testing::Values(
        HandledCase{"PingIsShownAndAnswered",
                    "PING",
                    "%R" + S + "Bob",
                    std::nullopt,
                    false,
                    "Ping, Pong: Bob\r\n",
                    {},
                    0,
                    {"Pong: Ann"}},
        HandledCase{"PingBeepsWhenAsked",
                    "PING",
                    "%R" + S + "Bob",
                    std::nullopt,
                    true,
                    "Ping, Pong: Bob\r\n",
                    {},
                    1,
                    {"Pong: Ann"}},
        HandledCase{
            "PingWithoutItsSeparatorIsDropped", "PING", "%RBob", std::nullopt, true, "", {}, 0, {}},
        HandledCase{"KickAnswerAwaited",
                    "KREP",
                    "Bob's kick was successful",
                    AnswerKind::Kick,
                    false,
                    "",
                    {"Bob's kick was successful", "Quorvel - Kicked"},
                    0,
                    {}},
        HandledCase{"KickAnswerNotAwaited",
                    "KREP",
                    "Bob's kick was successful",
                    std::nullopt,
                    false,
                    "",
                    {},
                    0,
                    {}},
        HandledCase{"WithholdAnswerOfAnotherKindIsDropped",
                    "HELD",
                    "2Bob",
                    AnswerKind::Kick,
                    false,
                    "",
                    {},
                    0,
                    {}},
        HandledCase{"WithholdAnswerAwaited",
                    "HELD",
                    "3Bob",
                    AnswerKind::Withhold,
                    false,
                    "",
                    {"Bob is not withheld", "Quorvel - Withhold"},
                    0,
                    {}},
        HandledCase{"RenameAnswerAwaited",
                    "NREP",
                    "Bob is now know as Rob",
                    AnswerKind::Rename,
                    false,
                    "",
                    {"Bob is now known as Rob", "Quorvel - Nick change"},
                    0,
                    {}},
        HandledCase{"UnknownCodeDoesNothing", "WHAT", "%R", std::nullopt, true, "", {}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
