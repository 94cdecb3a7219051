// Two and three signed-on copies in one process talk in channel windows on
// one chat root; every record is checked as it stands in the mailbox files.
#include <gtest/gtest.h>

#include "channel/channel_window.h"
#include "channel/control_message.h"
#include "core/channels/channel_store.h"
#include "core/session/signon.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::OwnLogin;
using test::Record;
using test::Records;

// Follows lines and commands from one copy's channel window through the receiver's mailbox file to
// what the receiver shows or does. Pressing Enter or using the user menu writes records at once,
// but the receiving window acts on them at its ReceiveTick, and NamesTick brings its member list
// up to date. The checks sit between these steps, so moving a tick changes what a file or window
// should hold. Control records begin with E and a keyword, which sets them apart from plain text
// lines.
const std::string E = test::kEscText;
// Stands between the sender's mailbox path and the text after it, in the records that carry both.
const std::string S = test::kSubText;

class ChannelsTest : public ChannelTest {
  protected:
    std::string dir;

    void SetUp() override {
        // The base set-up runs first because the channel is created in the chat root it prepares.
        ChannelTest::SetUp();
        dir = MakeChannel("General", "Welcome");
    }

    Copy& Start(const std::string& nickname, const std::string& login,
                const std::string& rights = "") {
        return SignOnAs(nickname, login, rights);
    }

    // Reads the raw bytes of a mailbox in the General channel, so the tests compare records
    // exactly as stored.
    std::string Box(const std::string& file) const { return DataBytes(dir + "\\" + file); }
    static std::string Shown(const ChannelWindow& window) { return window.messageArea().text(); }

    // Selects the list item that shows nickname.
    static void Select(ChannelWindow& window, const std::string& nickname) {
        // The position in items() doubles as the list index. Someone who joined after this window
        // opened is found only once NamesTick has run.
        for (std::size_t i = 0; i < window.members().items().size(); ++i) {
            if (window.members().items()[i].text == nickname) {
                window.members().SetSelectedIndex(static_cast<int>(i));
                return;
            }
        }
        // Recorded without stopping the test; the selection stays as it was.
        ADD_FAILURE() << nickname << " is not listed";
    }
};

TEST_F(ChannelsTest, TwoCopiesExchangePublicAndPrivateLinesAndActions) {
    Copy& ann = Start("Ann", "ann");
    ChannelWindow& annWindow = ann.Open(dir);
    Copy& bob = Start("Bob", "bob");
    ChannelWindow& bobWindow = bob.Open(dir);
    // Bob joined after Ann's window opened, so without this tick she would not list him yet.
    annWindow.NamesTick();
    EXPECT_EQ(annWindow.caption(), "General: Welcome");
    ASSERT_EQ(annWindow.members().items().size(), 2U);
    EXPECT_EQ(annWindow.members().items()[1].text, "Bob");

    annWindow.PressEnter("hello Bob");
    EXPECT_EQ(Box("BOB.CMM"), Record("<Ann> hello Bob"));
    // A public line goes to the others' mailboxes; the writer sees an echo in the window and gets
    // no record.
    EXPECT_EQ(Box("ANN.CMM"), "");

    // Ann was already in the channel when Bob's window opened, so his list has her without a tick.
    // With her selected, the line goes out privately, marked by asterisks.
    Select(bobWindow, "Ann");
    bobWindow.PressEnter("just for you");
    EXPECT_EQ(Box("ANN.CMM"), Record("*Bob* just for you"));

    // Index 0 is "Everybody", which ends the private selection so that the action reaches the
    // whole channel.
    bobWindow.members().SetSelectedIndex(0);
    bobWindow.PressEnter("/ME waves");
    // Unlike a spoken line, an action is also written to the sender's own mailbox, so it turns up
    // in both files.
    EXPECT_EQ(Box("ANN.CMM"), Records({"*Bob* just for you", "Bob waves"}));
    EXPECT_EQ(Box("BOB.CMM"), Records({"<Ann> hello Bob", "Bob waves"}));

    annWindow.ReceiveTick();
    bobWindow.ReceiveTick();
    // Ann's window was open before Bob came in, and said so.
    EXPECT_EQ(Shown(annWindow),
              "--> Bob joined the channel\r\n> hello Bob\r\n*Bob* just for you\r\nBob waves\r\n");
    // Bob's echo came before his loop read Ann's line.
    EXPECT_EQ(Shown(bobWindow), "> *Ann* just for you\r\n<Ann> hello Bob\r\nBob waves\r\n");
}

TEST_F(ChannelsTest, ThreeCopiesPingAndAnswer) {
    Copy& ann = Start("Ann", "ann");
    ChannelWindow& annWindow = ann.Open(dir);
    Copy& bob = Start("Bob", "bob", "0;0;0;0;0;1;");  // tells who is pinging
    ChannelWindow& bobWindow = bob.Open(dir);
    Copy& carl = Start("Carl", "carl");
    ChannelWindow& carlWindow = carl.Open(dir);
    annWindow.NamesTick();
    bobWindow.NamesTick();

    // Carl pings through the menu and his selection, Ann by a typed command with the name in lower
    // case; both must produce the same kind of record.
    Select(carlWindow, "Bob");
    carlWindow.UserMenuPing();
    annWindow.PressEnter("/ping bob");
    // The path behind the keyword tells Bob's copy where to send its answer, and the nickname
    // behind S whom to name on screen.
    EXPECT_EQ(Box("BOB.CMM"), Records({E + "PINGGENERAL.CNL\\CARL.CMM" + S + "Carl",
                                       E + "PINGGENERAL.CNL\\ANN.CMM" + S + "Ann"}));

    // One tick works through both pings in file order and writes an answer to each sender's
    // mailbox.
    bobWindow.ReceiveTick();
    EXPECT_EQ(Shown(bobWindow),
              "--> Carl joined the channel\r\nPing, Pong: Carl\r\nPing, Pong: Ann\r\n");
    EXPECT_EQ(bob.port.beeps, 0);
    EXPECT_EQ(Box("CARL.CMM"), Record("Pong: Bob"));
    EXPECT_EQ(Box("ANN.CMM"), Record("Pong: Bob"));

    carlWindow.ReceiveTick();
    annWindow.ReceiveTick();
    // The "Ping" line is the sender's own echo, and the "Pong" line is read from the mailbox.
    EXPECT_EQ(Shown(carlWindow), "Ping: Bob\r\nPong: Bob\r\n");
    EXPECT_EQ(Shown(annWindow),
              "--> Bob joined the channel\r\n--> Carl joined the channel\r\nPing: Bob\r\n"
              "Pong: Bob\r\n");

    // An answer to a window that has closed meanwhile is lost without trace.
    carlWindow.UserMenuPing();
    carlWindow.Leave();
    // Carl's request is still waiting in Bob's mailbox; answering it must not create Carl's
    // deleted file again.
    bobWindow.ReceiveTick();
    EXPECT_FALSE(FileExists(chat.data(dir + "/CARL.CMM")));
}

// Runs one scenario for each severity, held as the digit that stands in the record.
class KickSeverityTest : public ChannelsTest, public ::testing::WithParamInterface<char> {};

TEST_P(KickSeverityTest, KickActsOnItsSeverity) {
    const char severity = GetParam();
    Copy& ann = Start("Ann", "ann");
    ChannelWindow& annWindow = ann.Open(dir);
    Copy& bob = Start("Bob", OwnLogin(), "SUP;");
    ChannelWindow& bobWindow = bob.Open(dir);
    // For severity '2' this is "Bob(2): behave", and the record becomes KICK2, Bob's mailbox path,
    // S and this text.
    const std::string kickText = std::string("Bob(") + severity + "): behave";

    // Bob picks Ann in his list and kicks her through the dialog.
    bobWindow.NamesTick();
    Select(bobWindow, "Ann");
    // SeverityFromDigit's result is dereferenced unchecked, so the parameters must be digits it
    // knows. The answer is queued before the menu call opens the dialog.
    bob.dialogs.kickAnswers.emplace_back(KickChoice{*SeverityFromDigit(severity), "behave"});
    bobWindow.UserMenuKick();
    EXPECT_EQ(bob.dialogs.captions, std::vector<std::string>{"Kick - Ann"});
    EXPECT_EQ(Box("ANN.CMM"),
              Record(E + "KICK" + severity + "GENERAL.CNL\\BOB.CMM" + S + kickText));

    // Ann's own copy carries out the kick: this tick shows the notice, writes the confirmation for
    // Bob and reports through outcome what must be closed, leaving the closing to the caller.
    const ReceiveOutcome outcome = annWindow.ReceiveTick();
    EXPECT_EQ(ann.port.kickNotices, std::vector<std::string>{kickText});
    EXPECT_EQ(Box("BOB.CMM"), Record(E + "KREPAnn's kick was successful"));
    bobWindow.ReceiveTick();
    ASSERT_EQ(bob.port.messages.size(), 1U);
    EXPECT_EQ(bob.port.messages[0].text, "Ann's kick was successful");
    EXPECT_EQ(bob.port.messages[0].title, "Quorvel - Kicked");

    switch (severity) {
        case '1':
            // The mildest kick is just a notice, and she stays in the channel.
            EXPECT_EQ(outcome, ReceiveOutcome::None);
            EXPECT_TRUE(annWindow.joined());
            break;
        case '2':
            // The widget closes the window; the close query lets it go.
            ASSERT_EQ(outcome, ReceiveOutcome::CloseWindow);
            ASSERT_TRUE(annWindow.QueryClose(false));
            annWindow.Leave();
            EXPECT_FALSE(FileExists(chat.data(dir + "/ANN.CMM")));
            EXPECT_TRUE(FileHeld(chat.data("ANN.CMM")));  // still signed on
            break;
        // Severities '3', '4' and '5' end the whole program, so her lobby header disappears along
        // with the channel mailbox.
        default:
            ASSERT_EQ(outcome, ReceiveOutcome::CloseProgram);
            ASSERT_TRUE(ann.program.UnloadMainWindow(false));
            EXPECT_FALSE(FileExists(chat.data(dir + "/ANN.CMM")));
            EXPECT_FALSE(FileExists(chat.data("ANN.CMM")));
            break;
    }
    bobWindow.NamesTick();
    // Two rows are "Everybody" and Ann, who stayed; in the other cases "Everybody" is left alone.
    EXPECT_EQ(bobWindow.members().items().size(), severity == '1' ? 2U : 1U);
}

INSTANTIATE_TEST_SUITE_P(Severities, KickSeverityTest, ::testing::Values('1', '2', '3', '4', '5'),
                         [](const auto& info) { return std::string(1, info.param); });

TEST_F(ChannelsTest, WithholdRequestsAreAnsweredAndHoldTheUser) {
    Copy& ann = Start("Ann", "ann");
    ChannelWindow& annWindow = ann.Open(dir);
    Copy& bob = Start("Bob", OwnLogin(), "0;2;0;0;0;0;0;1;0;0;0;");
    ChannelWindow& bobWindow = bob.Open(dir);
    Copy& carl = Start("Carl", "carl");  // holds no withhold right
    ChannelWindow& carlWindow = carl.Open(dir);

    // Bob withholds Ann, then checks on her, through his dialog.
    bobWindow.NamesTick();
    Select(bobWindow, "Ann");
    // Taken in order, one for each menu call below: first the hold, then the query.
    bob.dialogs.withholdAnswers = {WithholdMode::Withhold, WithholdMode::Check};
    bobWindow.UserMenuWithhold();
    bobWindow.UserMenuWithhold();
    EXPECT_EQ(bob.dialogs.captions, (std::vector<std::string>{"Withhold - Ann", "Withhold - Ann"}));
    // Carl's own copy would offer him no withhold; a forged request from
    // him is refused by Ann's copy.
    DeliverRecord(chat.dataDir(), "GENERAL.CNL\\ANN.CMM",
                  HoldRecord('3', carlWindow.state().MailboxPath));
    // The digit is the requested mode: 2 from Withhold, 1 from Check, and 3 from the forged
    // record. The path says who asked, which is how Ann's copy can judge the request.
    EXPECT_EQ(Box("ANN.CMM"),
              Records({E + "HOLD2GENERAL.CNL\\BOB.CMM", E + "HOLD1GENERAL.CNL\\BOB.CMM",
                       E + "HOLD3GENERAL.CNL\\CARL.CMM"}));
    // One tick handles the three in order: the first sets the hold, the second asks about it, the
    // third is turned down.
    annWindow.ReceiveTick();

    EXPECT_TRUE(annWindow.withheld());
    // Both answers carry a 2 because the hold was already in place when the query was read. Carl's
    // file stays empty, as a refused request gets no reply.
    EXPECT_EQ(Box("BOB.CMM"), Records({E + "HELD2Ann", E + "HELD2Ann"}));
    EXPECT_EQ(Box("CARL.CMM"), "");
    bobWindow.ReceiveTick();
    ASSERT_EQ(bob.port.messages.size(), 2U);
    EXPECT_EQ(bob.port.messages[0].text, "Ann is withheld");
    EXPECT_EQ(bob.port.messages[0].title, "Quorvel - Withhold");
    EXPECT_EQ(bob.port.messages[1].text, "Ann is withheld");

    // Neither the menu's exit nor the window's close box lets Ann go.
    EXPECT_FALSE(ann.program.UnloadMainWindow(false));
    EXPECT_FALSE(annWindow.QueryClose(false));
    EXPECT_TRUE(FileHeld(chat.data(dir + "/ANN.CMM")));

    // A kick off the channel lifts the hold for this window.
    bob.dialogs.kickAnswers.emplace_back(KickChoice{KickSeverity::OffChannel, "go away"});
    bobWindow.UserMenuKick();
    ASSERT_EQ(annWindow.ReceiveTick(), ReceiveOutcome::CloseWindow);
    EXPECT_TRUE(annWindow.QueryClose(false));
    annWindow.Leave();
    EXPECT_FALSE(FileExists(chat.data(dir + "/ANN.CMM")));
}

TEST_F(ChannelsTest, ForcedRenameRewritesTheHeaderAndIsAnswered) {
    Copy& ann = Start("Ann", "ann.smith");
    ChannelWindow& annWindow = ann.Open(dir);
    Copy& bob = Start("Bob", OwnLogin(), "0;0;0;0;0;0;0;0;0;1;0;");
    ChannelWindow& bobWindow = bob.Open(dir);
    Copy& carl = Start("Carl", "carl", "0;0;0;0;0;0;0;0;0;0;1;");  // can't be renamed
    ChannelWindow& carlWindow = carl.Open(dir);
    const std::string bobPath = bobWindow.state().MailboxPath;

    // Bob renames both through his prompt.
    bobWindow.NamesTick();
    // The prompts take these in order, so Ann must be renamed before Carl.
    bob.port.textAnswers = {"Annie Lou", "Charles"};
    Select(bobWindow, "Ann");
    bobWindow.UserMenuRename();
    Select(bobWindow, "Carl");
    bobWindow.UserMenuRename();
    // The space of "Annie Lou" is replaced by an underscore before the request is sent.
    EXPECT_EQ(Box("ANN.CMM"), Record(E + "NICK" + bobPath + S + "Annie_Lou"));
    // The renamed user's copy does the work: it changes its own state, rewrites its header and
    // answers Bob, or declines as Carl's does.
    annWindow.ReceiveTick();
    carlWindow.ReceiveTick();

    EXPECT_EQ(ann.state.nickname, "Annie_Lou");
    // The header holds two records, login with platform and then nickname; only the second one
    // changes.
    EXPECT_EQ(test::ReadBytes(chat.data("ANN.CMM")), Records({"ann.smith (Win32)", "Annie_Lou"}));
    EXPECT_EQ(carl.state.nickname, "Carl");
    // The wording in the record and the wording in Bob's message box differ, so each is checked on
    // its own.
    EXPECT_EQ(Box("BOB.CMM"),
              Records({E + "NREPAnn is now know as Annie_Lou", E + "NREPCarl can't be renamed"}));

    bobWindow.ReceiveTick();
    ASSERT_EQ(bob.port.messages.size(), 2U);
    EXPECT_EQ(bob.port.messages[0].text, "Ann is now known as Annie_Lou");
    EXPECT_EQ(bob.port.messages[0].title, "Quorvel - Nick change");
    EXPECT_EQ(bob.port.messages[1].text, "Carl can't be renamed");
    bobWindow.NamesTick();
    std::vector<std::string> listed;
    for (const MemberListItem& item : bobWindow.members().items()) listed.push_back(item.text);
    EXPECT_EQ(listed, (std::vector<std::string>{"Everybody", "Annie_Lou", "Carl"}));
    // No announcement: the rename reaches the others through their lists.
    EXPECT_EQ(Box("CARL.CMM"), Record(E + "NICKGENERAL.CNL\\BOB.CMM" + S + "Charles"));
}

TEST_F(ChannelsTest, OwnNicknameChangeIsAnnouncedInEveryOpenChannel) {
    const std::string lounge = MakeChannel("Lounge");
    Copy& ann = Start("Ann", "ann");
    ChannelWindow& general = ann.Open(dir);
    ChannelWindow& other = ann.Open(lounge);
    Copy& bob = Start("Bob", "bob");
    // Bob's window needs no reference; his mailbox just has to exist to receive the announcement.
    bob.Open(dir);

    general.PressEnter("/nick Mary");
    EXPECT_EQ(ann.state.nickname, "Mary");
    general.NamesTick();
    other.NamesTick();
    // The second tick in General must not announce the change again, as each mailbox below is
    // expected to hold a single record.
    general.NamesTick();

    EXPECT_EQ(Box("ANN.CMM"), Record("Ann is now known as Mary"));
    EXPECT_EQ(Box("BOB.CMM"), Record("Ann is now known as Mary"));
    EXPECT_EQ(DataBytes(lounge + "\\ANN.CMM"), Record("Ann is now known as Mary"));
    EXPECT_EQ(test::ReadBytes(chat.data("ANN.CMM")), Records({"ann (Win32)", "Mary"}));
}

TEST_F(ChannelsTest, JoinCommandOpensAnotherChannelWindow) {
    Copy& ann = Start("Ann", "ann");
    ChannelWindow& general = ann.Open(dir);

    general.PressEnter("/JOIN Coffee Corner");

    // Fatal because the next line takes the last window as the new one.
    ASSERT_EQ(ann.windows.size(), 2U);
    ChannelWindow& coffee = *ann.windows.back();
    EXPECT_TRUE(coffee.joined());
    // The directory name is the long name in capitals, without the space and cut to eight letters:
    // COFFEECORNER becomes COFFEECO.
    EXPECT_EQ(coffee.state().ChannelDir, "COFFEECO.CNL\\");
    // A new channel has no topic, so the caption ends after the colon and space.
    EXPECT_EQ(coffee.caption(), "Coffee Corner: ");
    EXPECT_TRUE(FileHeld(chat.data("COFFEECO.CNL/ANN.CMM")));

    // Joining the same channel again only brings its window forward.
    general.PressEnter("/join coffee corner");
    // The second join still adds a window object, but it has already left again; the one that gets
    // the focus is the window opened first.
    ASSERT_EQ(ann.windows.size(), 3U);
    EXPECT_TRUE(ann.windows.back()->left());
    EXPECT_EQ(ann.focused, std::vector<const ChannelWindow*>{&coffee});
}

}  // namespace
}  // namespace quorvel
