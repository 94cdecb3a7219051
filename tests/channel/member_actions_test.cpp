// The User menu's member actions as the sending side forms them: the exact
// record in the member's mailbox, who is addressed, and which answers this
// window then accepts.
#include <gtest/gtest.h>

#include "channel/channel_window.h"
#include "channel/control_message.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::Record;

// Held as std::string so that the case tables can join it to literals and to a single digit
// character with +.
const std::string E = test::kEscText;
const std::string S = test::kSubText;
// Names Ann's own mailbox relative to the data directory. It follows the command in the KICK, HOLD
// and NICK records alike, and it is also where Arrive delivers the answers.
constexpr const char* kAnnPath = "GENERAL.CNL\\ANN.CMM";

// Ann kicks, withholds and renames Bob (and Carl) in one channel.
class MemberActionTest : public ChannelTest {
  protected:
    std::string dir;
    // Points at a copy owned by the fixture. Bob's pointer is taken before Ann signs on and used
    // afterwards, so SignOnAs has to keep earlier copies where they are when it adds another.
    Copy* ann = nullptr;
    Copy* bob = nullptr;
    ChannelWindow* window = nullptr;
    ChannelWindow* bobWindow = nullptr;

    // Bob opens the channel before Ann does, so Ann's first member list already shows him and no
    // names pass is needed before SelectBob. The 3 in Ann's rights string is the kick level that
    // KickRecordTest expects the dialog to receive.
    void SetUp() override {
        ChannelTest::SetUp();
        dir = MakeChannel("General");
        bob = &SignOnAs("Bob", "bob");
        bobWindow = &bob->Open(dir);
        ann = &SignOnAs("Ann", "ann", "0;3;0;0;0;0;0;1;0;1;0;");
        window = &ann->Open(dir);
    }
    std::string BobBox() const { return DataBytes(dir + "\\BOB.CMM"); }
    // Item 0 is "Everybody" and item 1 is Bob; the size check makes sure of that before the index
    // is used. A failed ASSERT leaves only this helper, so the calling test runs on with the
    // selection unchanged.
    void SelectBob() {
        ASSERT_EQ(window->members().items().size(), 2U);
        window->members().SetSelectedIndex(1);
    }
    // Only places the record in Ann's mailbox. Nothing is shown until a later ReceiveTick reads
    // it, which lets a test queue several records for one tick.
    void Arrive(const std::string& record) {
        ASSERT_TRUE(DeliverRecord(chat.dataDir(), kAnnPath, record).delivered());
    }
};

struct KickCase {
    // Becomes the last part of the test's name, so it has to be unique within the suite and free
    // of spaces and punctuation.
    const char* name;
    KickSeverity severity;
    std::string reason;
    std::string record;  // what reaches Bob's mailbox; empty: nothing
};

class KickRecordTest : public MemberActionTest, public ::testing::WithParamInterface<KickCase> {};

TEST_P(KickRecordTest, DialogChoiceBecomesTheKickRecord) {
    const KickCase& c = GetParam();
    SelectBob();
    // The answer is scripted before the menu call because the dialog opens, and is answered,
    // inside UserMenuKick.
    ann->dialogs.kickAnswers.emplace_back(KickChoice{c.severity, c.reason});

    window->UserMenuKick();

    // These two checks hold for the refused cases as well: the dialog opens once and is told Ann's
    // level, and the choice is judged only after it closes.
    EXPECT_EQ(ann->dialogs.captions, std::vector<std::string>{"Kick - Bob"});
    EXPECT_EQ(ann->dialogs.kickLevels, std::vector<int>{3});
    // A refused kick must leave no bytes at all, so it is compared with an empty mailbox and not
    // with a Record made from an empty string.
    EXPECT_EQ(BobBox(), c.record.empty() ? "" : Record(c.record));
    // Only a kick that was sent may claim an answer. A claim left behind by a refused one would
    // let a stray KREP record open a message box later.
    EXPECT_EQ(window->pendingAnswers().outstanding(AnswerKind::Kick), c.record.empty() ? 0 : 1);
}

// The severity digit appears twice, after KICK and in the text: OffChannel with "out" gives KICK2,
// the path, S and "Ann(2): out". Blanks, the semicolon and the control character in a reason
// travel unchanged. The 240-character reason is refused because of what surrounds it: 5 for KICK1,
// 19 for the path and 8 for "Ann(1): " make 272 even before E and S are counted.
INSTANTIATE_TEST_SUITE_P(
    Severities, KickRecordTest,
    ::testing::Values(KickCase{"Warning", KickSeverity::Warning, "calm down",
                               E + "KICK1" + kAnnPath + S + "Ann(1): calm down"},
                      KickCase{"OffChannel", KickSeverity::OffChannel, "out",
                               E + "KICK2" + kAnnPath + S + "Ann(2): out"},
                      KickCase{"OffChat", KickSeverity::OffChat, "  spaced; and\x1a odd ",
                               E + "KICK3" + kAnnPath + S + "Ann(3):   spaced; and\x1a odd "},
                      // Ann's level is 3: what the dialog could never offer is not sent.
                      KickCase{"AboveTheKickLevel", KickSeverity::OffChatAndLogout, "bye", ""},
                      KickCase{"NoSeverity", KickSeverity::None, "bye", ""},
                      KickCase{"EmptyReason", KickSeverity::Warning, "", ""},
                      KickCase{"TooLongForOneRecord", KickSeverity::Warning, std::string(240, 'x'),
                               ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct WithholdCase {
    const char* name;
    WithholdMode mode;
    // The digit in the HOLD request. The digits in HELD answers have meanings of their own: HOLD3
    // asks for a release, while HELD3 reports that the member is not withheld.
    char digit;
};

class WithholdRecordTest : public MemberActionTest,
                           public ::testing::WithParamInterface<WithholdCase> {};

TEST_P(WithholdRecordTest, DialogChoiceBecomesTheHoldRecord) {
    SelectBob();
    ann->dialogs.withholdAnswers.emplace_back(GetParam().mode);

    window->UserMenuWithhold();

    EXPECT_EQ(ann->dialogs.captions, std::vector<std::string>{"Withhold - Bob"});
    // The record ends with the path. Unlike KICK and NICK it carries no S and no text after it.
    EXPECT_EQ(BobBox(), Record(E + "HOLD" + GetParam().digit + kAnnPath));
}

INSTANTIATE_TEST_SUITE_P(Modes, WithholdRecordTest,
                         ::testing::Values(WithholdCase{"Check", WithholdMode::Check, '1'},
                                           WithholdCase{"Withhold", WithholdMode::Withhold, '2'},
                                           WithholdCase{"Release", WithholdMode::Release, '3'}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RenameCase {
    const char* name;
    // No value means that the prompt was cancelled, which sends nothing. An empty string means OK
    // on an empty field, which still sends a record.
    std::optional<std::string> answer;
    std::string record;  // empty: nothing
    bool toldTooLong = false;
};

class RenameRecordTest : public MemberActionTest,
                         public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameRecordTest, PromptAnswerBecomesTheNickRecord) {
    const RenameCase& c = GetParam();
    SelectBob();
    ann->port.textAnswers = {c.answer};

    window->UserMenuRename();

    // An ASSERT, because the checks below index asked[0] and must not run when no prompt was
    // opened.
    ASSERT_EQ(ann->port.asked.size(), 1U);
    EXPECT_EQ(ann->port.asked[0].prompt, "Please enter a nickname: ");
    EXPECT_EQ(ann->port.asked[0].title, "Quorvel - Nickname");
    EXPECT_EQ(ann->port.asked[0].defaultText, "Bob");
    EXPECT_EQ(BobBox(), c.record.empty() ? "" : Record(c.record));
    // A cancelled prompt ends without a word; the only case here that explains itself in a message
    // box is the answer that is too long.
    EXPECT_EQ(ann->port.messages.size(), c.toldTooLong ? 1U : 0U);
}

// Typed text is put into nickname form before it is sent: "Bob by\tthe way" becomes
// "Bob_bythe_way", with each blank turned into an underscore and the tab dropped. An empty answer
// gives Bob the login name of the one who renames, here "ann", not his own.
INSTANTIATE_TEST_SUITE_P(
    Answers, RenameRecordTest,
    ::testing::Values(RenameCase{"Plain", "Robert", E + "NICK" + kAnnPath + S + "Robert"},
                      RenameCase{"NicknameForm", "Bob by\tthe way",
                                 E + "NICK" + kAnnPath + S + "Bob_bythe_way"},
                      RenameCase{"EmptyGivesOwnLoginName", "", E + "NICK" + kAnnPath + S + "ann"},
                      RenameCase{"Cancelled", std::nullopt, ""},
                      RenameCase{"TooLongForTheLines", std::string(225, 'r'), "", true}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Action { Kick, Withhold, Rename, Ping, Whois };
// Says when Bob leaves relative to the action. DuringTheDialog also runs a names pass, so the list
// changes under the open dialog; BeforeTheListFollows runs none, so Ann still sees and selects a
// Bob who has gone.
enum class BobGoes { Stays, DuringTheDialog, BeforeTheListFollows };

struct NobodyCase {
    const char* name;
    Action action;
    int selected;  // -1: nothing selected
    // The defaults describe the plain case, so rows for a Bob who stays and an action that makes
    // no sound can end after the selected index.
    BobGoes bob = BobGoes::Stays;
    bool beeps = false;
};

class AddressesNobodyTest : public MemberActionTest,
                            public ::testing::WithParamInterface<NobodyCase> {
  protected:
    // Runs the menu item on whatever is selected at that moment; the selection and the scripted
    // answers must be in place before the call.
    void Run(Action action) {
        switch (action) {
            case Action::Kick:
                window->UserMenuKick();
                break;
            case Action::Withhold:
                window->UserMenuWithhold();
                break;
            case Action::Rename:
                window->UserMenuRename();
                break;
            case Action::Ping:
                window->UserMenuPing();
                break;
            case Action::Whois:
                window->UserMenuWhois();
                break;
        }
    }
};

// Every dialog is scripted to say OK, so only the addressing can stop a record.
TEST_P(AddressesNobodyTest, SendsNothingAndClaimsNothing) {
    const NobodyCase& c = GetParam();
    // Grants the right to look up user names, so that a missing right cannot be the reason why
    // Whois stays silent.
    ann->state.rights.checkUsername = 1;
    ann->dialogs.kickAnswers.emplace_back(KickChoice{KickSeverity::Warning, "go"});
    ann->dialogs.withholdAnswers.emplace_back(WithholdMode::Withhold);
    ann->port.textAnswers = {"Robert"};
    window->members().SetSelectedIndex(c.selected);
    if (c.bob == BobGoes::DuringTheDialog) {
        // Runs inside the menu call, while the dialog is up. The names pass takes Bob's row away
        // and the selection falls back to "Everybody", yet the action must neither beep as if that
        // had been chosen nor send to anybody.
        ann->dialogs.onOpen = [&] {
            bobWindow->Leave();
            window->NamesTick();
        };
    } else if (c.bob == BobGoes::BeforeTheListFollows) {
        // Without a names pass the selected row still stands for Bob, so the list cannot stop the
        // action and the attempt to send has to come to nothing by itself.
        bobWindow->Leave();
    }

    Run(c.action);

    // "Everybody" is answered with one beep, because these actions need a single member. With
    // nothing selected they end silently.
    EXPECT_EQ(ann->port.beeps, c.beeps ? 1 : 0);
    EXPECT_EQ(BobBox(), "");
    // Row 0 stands over Ann's own table entry, so an action that took the selected member without
    // first ruling out "Everybody" would write to Ann's own mailbox.
    EXPECT_EQ(DataBytes(kAnnPath), "");
    // At most the window's own news that Bob left; nothing about the action.
    const std::string shown = window->messageArea().text();
    EXPECT_TRUE(shown.empty() || shown == "<-- Bob left the channel\r\n") << shown;
    EXPECT_TRUE(ann->port.messages.empty());
    // A claim without a request behind it would let a later answer through, so the counts must
    // stay at zero even where the dialog was confirmed.
    for (AnswerKind kind : {AnswerKind::Kick, AnswerKind::Withhold, AnswerKind::Rename}) {
        EXPECT_EQ(window->pendingAnswers().outstanding(kind), 0);
    }
}

// DuringTheDialog appears only with Kick and Withhold, whose answers come from ann->dialogs, where
// onOpen is hooked in. The rename prompt is answered through ann->port instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressesNobodyTest,
    ::testing::Values(
        NobodyCase{"KickEverybody", Action::Kick, 0, BobGoes::Stays, true},
        NobodyCase{"WithholdEverybody", Action::Withhold, 0, BobGoes::Stays, true},
        NobodyCase{"RenameEverybody", Action::Rename, 0, BobGoes::Stays, true},
        NobodyCase{"KickNothingSelected", Action::Kick, -1},
        NobodyCase{"WithholdNothingSelected", Action::Withhold, -1},
        NobodyCase{"RenameNothingSelected", Action::Rename, -1},
        NobodyCase{"PingNothingSelected", Action::Ping, -1},
        NobodyCase{"WhoisNothingSelected", Action::Whois, -1},
        NobodyCase{"KickMemberLeftDuringDialog", Action::Kick, 1, BobGoes::DuringTheDialog},
        NobodyCase{"WithholdMemberLeftDuringDialog", Action::Withhold, 1, BobGoes::DuringTheDialog},
        NobodyCase{"KickMemberLeftListNotYetFollowed", Action::Kick, 1,
                   BobGoes::BeforeTheListFollows},
        NobodyCase{"WithholdMemberLeftListNotYetFollowed", Action::Withhold, 1,
                   BobGoes::BeforeTheListFollows},
        NobodyCase{"RenameMemberLeftListNotYetFollowed", Action::Rename, 1,
                   BobGoes::BeforeTheListFollows},
        NobodyCase{"PingMemberLeftListNotYetFollowed", Action::Ping, 1,
                   BobGoes::BeforeTheListFollows}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberActionTest, WindowKickedOffDuringTheDialogSendsNothing) {
    SelectBob();
    ann->dialogs.kickAnswers.emplace_back(KickChoice{KickSeverity::Warning, "late"});
    // Here Ann's own window leaves while Bob stays. His mailbox could still take the record, so
    // its being empty shows that the confirmed choice is dropped because the sending window has
    // left the channel.
    ann->dialogs.onOpen = [&] { window->Leave(); };

    window->UserMenuKick();

    EXPECT_EQ(BobBox(), "");
}

struct AnswerCase {
    const char* name;
    std::vector<Action> requests;       // sent to Bob first, through the menu
    std::vector<std::string> arriving;  // then these land in Ann's mailbox
    std::vector<std::string> shown;     // message box texts, in order
};

class AnswerTest : public MemberActionTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, OnlyAnswersToOutstandingRequestsAreShown) {
    const AnswerCase& c = GetParam();
    SelectBob();
    // Each request goes through the real menu, so the claims are counted as in use. The loop
    // handles Kick, Withhold and Rename; a Ping or Whois in the list would be passed over without
    // an error.
    for (Action request : c.requests) {
        if (request == Action::Kick)
            ann->dialogs.kickAnswers.emplace_back(KickChoice{KickSeverity::Warning, "x"});
        if (request == Action::Withhold) {
            ann->dialogs.withholdAnswers.emplace_back(WithholdMode::Check);
        }
        if (request == Action::Rename) ann->port.textAnswers.emplace_back("Robert");
        if (request == Action::Kick) window->UserMenuKick();
        if (request == Action::Withhold) window->UserMenuWithhold();
        if (request == Action::Rename) window->UserMenuRename();
    }
    for (const std::string& record : c.arriving) Arrive(record);
    // An ordinary line queued behind all the answers. Seeing it in the message area proves that
    // the tick read on past every record before it.
    Arrive("<Bob> after");

    EXPECT_EQ(window->ReceiveTick(), ReceiveOutcome::None);

    std::vector<std::string> shown;
    for (const test::ShownMessage& message : ann->port.messages) shown.push_back(message.text);
    EXPECT_EQ(shown, c.shown);
    // No answer, shown or not, keeps the loop from the rest of the mailbox.
    EXPECT_EQ(window->messageArea().text(), "<Bob> after\r\n");
}

// A shown answer uses up one claim of its kind: two KREP records after one kick show one box,
// after two kicks both. A malformed answer, such as KREP without a name or HELD with the digit 9,
// is dropped without using the claim, so the proper one behind it still shows. Rename answers say
// "now know as" in the record and "now known as" in the box, and one that lacks the new name is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    ::testing::Values(
        AnswerCase{"KickAnswered",
                   {Action::Kick},
                   {E + "KREPBob's kick was successful"},
                   {"Bob's kick was successful"}},
        AnswerCase{"OneKickOneAnswer",
                   {Action::Kick},
                   {E + "KREPBob's kick was successful", E + "KREPBob's kick was successful"},
                   {"Bob's kick was successful"}},
        AnswerCase{"TwoKicksTwoAnswers",
                   {Action::Kick, Action::Kick},
                   {E + "KREPBob can't be kicked", E + "KREPBob's kick was successful"},
                   {"Bob can't be kicked", "Bob's kick was successful"}},
        AnswerCase{
            "EmptyAnswerIsDroppedAndTheRealOneStillShows",
            {Action::Kick},
            {E + "KREP", E + "KREP's kick was successful", E + "KREPBob's kick was successful"},
            {"Bob's kick was successful"}},
        AnswerCase{"AnswerOfAnotherKindIsDropped",
                   {Action::Withhold},
                   {E + "KREPBob's kick was successful", E + "NREPBob is now know as Robert",
                    E + "HELD3Bob"},
                   {"Bob is not withheld"}},
        AnswerCase{"HoldAnswerWithoutNameOrWithUnknownStatusIsDropped",
                   {Action::Withhold},
                   {E + "HELD3", E + "HELD9Bob", E + "HELD0Bob"},
                   {"Bob can't be withheld"}},
        AnswerCase{"RenameAnswered",
                   {Action::Rename},
                   {E + "NREPBob is now know as", E + "NREPBob is now know as Robert"},
                   {"Bob is now known as Robert"}},
        AnswerCase{
            "NothingAsked",
            {},
            {E + "KREPBob's kick was successful", E + "HELD2Bob", E + "NREPBob can't be renamed"},
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The answer box is modal: a tick that runs while it is up shows no second
// box and reads nothing, and every answer still shows once, in order.
TEST_F(MemberActionTest, AnswerBoxHoldsBackTheNextAnswerUntilItCloses) {
    SelectBob();
    // Two requests are needed so that two claims are open; with one, the second HELD record would
    // be dropped and the test would say nothing about the modal box.
    ann->dialogs.withholdAnswers = {WithholdMode::Check, WithholdMode::Withhold};
    window->UserMenuWithhold();
    window->UserMenuWithhold();
    std::vector<std::size_t> boxesWhileUp;
    std::vector<std::string> linesWhileUp;
    // Called while a box is up, this stands for timers firing behind a modal box. It runs both
    // ticks first and records afterwards, so anything they had shown or read would appear in the
    // two vectors.
    ann->port.onMessage = [&] {
        window->ReceiveTick();
        window->NamesTick();
        boxesWhileUp.push_back(ann->port.messages.size());
        linesWhileUp.push_back(window->messageArea().text());
    };
    Arrive(E + "HELD3Bob");
    Arrive("<Bob> between");
    Arrive(E + "HELD2Bob");

    window->ReceiveTick();

    // Each box is counted before its callback runs, hence 1 and then 2. Had the nested tick opened
    // the second box, the first one would not have recorded 1. The lines tell the same story:
    // "between" is still unread under the first box and already shown under the second.
    EXPECT_EQ(boxesWhileUp, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(linesWhileUp, (std::vector<std::string>{"", "<Bob> between\r\n"}));
    ASSERT_EQ(ann->port.messages.size(), 2U);
    EXPECT_EQ(ann->port.messages[0].text, "Bob is not withheld");
    EXPECT_EQ(ann->port.messages[1].text, "Bob is withheld");
    EXPECT_EQ(window->messageArea().text(), "<Bob> between\r\n");
    // A further tick finds nothing left, so the nested ticks did not leave an answer to be shown
    // twice.
    window->ReceiveTick();
    EXPECT_EQ(ann->port.messages.size(), 2U);
}

// Another window of the same copy never asked: its answer goes nowhere.
TEST_F(MemberActionTest, AnswerInAnotherWindowOfTheSameCopyIsDropped) {
    const std::string lounge = MakeChannel("Lounge");
    // Claims belong to a window, not to the copy. The kick is sent from General, so the same KREP
    // text arriving in the Lounge mailbox meets a window with no open claim.
    ChannelWindow& other = ann->Open(lounge);
    SelectBob();
    ann->dialogs.kickAnswers.emplace_back(KickChoice{KickSeverity::Warning, "x"});
    window->UserMenuKick();

    ASSERT_TRUE(DeliverRecord(chat.dataDir(), other.state().MailboxPath,
                              E + "KREPBob's kick was successful")
                    .delivered());
    other.ReceiveTick();
    EXPECT_TRUE(ann->port.messages.empty());
}

}  // namespace
}  // namespace quorvel
