// Closing a channel window: the withhold refusal, the mailbox going, and the
// last member taking the channel with him, also while other copies race him.
#include <gtest/gtest.h>

#include <chrono>

#include "channel/channel_window.h"
#include "channel/control_message.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::OwnLogin;
using test::Record;
using test::WriteBytes;
using namespace std::string_literals;

// Fixture with one channel named General that has the topic "Chat", a flag of -1 that makes it
// private, and the password "PW". The tests built on it set rights.joinPrivate on a copy before it
// opens the channel, and they look at the files on disk afterwards.
class LeaveTest : public ChannelTest {
  protected:
    std::string dir;
    void SetUp() override {
        ChannelTest::SetUp();
        dir = MakeChannel("General", "Chat", -1, "PW");
    }
    // Asks the disk afresh on each call, so it can be used before and after a Leave.
    bool ChannelExists() const { return DirectoryExists(chat.data(dir)); }
};

// Bob and Ann are both in the channel and leave one after the other, which shows that the first
// departure takes only its own mailbox and the second takes the whole directory.
TEST_F(LeaveTest, LastMemberRemovesTheChannel) {
    Copy& bob = SignOnAs("Bob", "bob");
    bob.state.rights.joinPrivate = 1;
    ChannelWindow& bobWindow = bob.Open(dir);
    Copy& ann = SignOnAs("Ann", "ann");
    ann.state.rights.joinPrivate = 1;
    ChannelWindow& window = ann.Open(dir);

    window.Leave();
    EXPECT_FALSE(FileExists(chat.data(dir + "/ANN.CMM")));
    EXPECT_TRUE(ChannelExists());
    EXPECT_EQ(DataBytes(dir + "\\LONGNAME.ID"), Record("General"));

    // Ann's mailbox is already gone, so Bob is the last member here and his Leave has to remove
    // the directory too.
    bobWindow.Leave();
    EXPECT_FALSE(ChannelExists());
    // Leaving again does nothing.
    bobWindow.Leave();
    EXPECT_FALSE(ChannelExists());
}

// Robby has mailbox files but no running copy in this test, and his mailbox in the channel is even
// empty. The file being there is enough to count as a member, so Ann's leaving must spare the
// channel and its name.
TEST_F(LeaveTest, BotMailboxKeepsTheChannel) {
    WriteBytes(chat.data("ROBBY.CMM"), test::Records({"bot: ann (Win32)", "Robby"}));
    WriteBytes(chat.data(dir + "/ROBBY.CMM"), "");
    Copy& ann = SignOnAs("Ann", "ann");
    ann.state.rights.joinPrivate = 1;
    ann.Open(dir).Leave();

    EXPECT_FALSE(FileExists(chat.data(dir + "/ANN.CMM")));
    EXPECT_TRUE(ChannelExists());
    EXPECT_EQ(DataBytes(dir + "\\LONGNAME.ID"), Record("General"));
}

// Another handle on Ann's mailbox stands in for a copy that is delivering to it. Leave has to give
// up a turn and try again, and the first turn closes that handle, so both the mailbox and the
// channel can still go.
TEST_F(LeaveTest, DeletionWaitsForACopyThatIsAppending) {
    Copy& ann = SignOnAs("Ann", "ann");
    ann.state.rights.joinPrivate = 1;
    ChannelWindow& window = ann.Open(dir);
    FileHandle deliverer;
    ASSERT_EQ(OpenFile(chat.data(dir + "/ANN.CMM"), OpenMode::SharedReadWriteNoCreate, deliverer),
              kOk);
    ann.port.onTurn = [&] { deliverer.close(); };

    window.Leave();

    // Without at least one turn the handle would never have been closed during Leave, and the
    // waiting would not have been tested.
    EXPECT_GE(ann.port.turns, 1);
    EXPECT_FALSE(FileExists(chat.data(dir + "/ANN.CMM")));
    EXPECT_FALSE(ChannelExists());
}

// Here no turn ever releases the handle, so Leave must come back by itself after a bounded wait.
// The mailbox it could not delete still lies in the directory, and the channel therefore stays as
// well.
TEST_F(LeaveTest, GivesUpOnAMailboxHeldForGood) {
    Copy& ann = SignOnAs("Ann", "ann");
    ann.state.rights.joinPrivate = 1;
    ChannelWindow& window = ann.Open(dir);
    FileHandle holder;
    ASSERT_EQ(OpenFile(chat.data(dir + "/ANN.CMM"), OpenMode::SharedReadWriteNoCreate, holder),
              kOk);

    window.Leave();

    // It waited about two seconds of the program's time, none of the test's.
    EXPECT_GE(ann.port.paused, std::chrono::milliseconds(1900));
    EXPECT_TRUE(FileExists(chat.data(dir + "/ANN.CMM")));
    EXPECT_TRUE(ChannelExists());
}

// A channel list scan of another copy opens LONGNAME.ID while it is being
// deleted, and re-creates INFO.ID after it went.
TEST_F(LeaveTest, InformationFilesRecreatedMidRemovalDoNotKeepAnEmptyChannel) {
    Copy& ann = SignOnAs("Ann", "ann");
    ann.state.rights.joinPrivate = 1;
    ChannelWindow& window = ann.Open(dir);
    FileHandle scanner;
    // Holding LONGNAME.ID makes the removal wait partway through, which gives the turn below its
    // moment to interfere.
    ASSERT_EQ(OpenFile(chat.data(dir + "/LONGNAME.ID"), OpenMode::SharedReadWrite, scanner), kOk);
    bool raced = false;
    ann.port.onTurn = [&] {
        // Only the first turn races. Repeating it would bring INFO.ID back on later turns too, and
        // the removal would be chasing a file that keeps returning.
        if (raced) return;
        raced = true;
        ReadChannelInfo(chat.dataDir(), dir);  // re-creates the deleted INFO.ID, empty
        scanner.close();
    };

    window.Leave();

    // Guards against a pass in which the removal never waited and INFO.ID was therefore never
    // re-created.
    EXPECT_TRUE(raced);
    EXPECT_FALSE(ChannelExists());
}

// A rewrite's temporary file in the channel when its last member leaves.
// One left by a copy that died in the middle of its rewrite is held by
// nobody and goes with the channel; one that a live rewrite holds stays, so
// the channel cannot go and keeps its name instead of standing there
// nameless.
class LeaveWithTemporaryTest : public LeaveTest, public ::testing::WithParamInterface<bool> {};

// The same half-written temporary file is there in both runs; the only difference is whether an
// exclusive handle is open on it while Ann leaves.
TEST_P(LeaveWithTemporaryTest, OnlyALiveRewriteKeepsTheChannel) {
    const bool rewriting = GetParam();
    const std::string temporary = chat.data(dir + "/.~INFO.ID.tmp001");
    WriteBytes(temporary, "half");
    FileHandle writer;
    if (rewriting) {
        ASSERT_EQ(OpenFile(temporary, OpenMode::ReadWriteExclusive, writer), kOk);
    }
    Copy& ann = SignOnAs("Ann", "ann");
    ann.state.rights.joinPrivate = 1;
    ann.Open(dir).Leave();

    // One check serves both runs: with the handle open the channel must still exist, without it
    // the channel must be gone, and then there is nothing left to read.
    ASSERT_EQ(ChannelExists(), rewriting);
    if (!rewriting) return;
    EXPECT_EQ(DataBytes(dir + "\\LONGNAME.ID"), Record("General"));
    // A channel that stays must also keep its topic and private flag, or it would turn up in a
    // list as an open channel without a topic.
    ChannelInfoReading reading = ReadChannelInfo(chat.dataDir(), dir);
    EXPECT_EQ(reading.info.topic, "Chat");
    EXPECT_NE(reading.info.privateFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(Writers, LeaveWithTemporaryTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "LiveRewrite" : "DeadCopy");
});

// Bob joins while Ann, the last member, is removing the channel.
TEST_F(LeaveTest, MemberJoiningMidRemovalKeepsTheNameAndTopic) {
    Copy& ann = SignOnAs("Ann", "ann");
    ann.state.rights.joinPrivate = 1;
    ChannelWindow& window = ann.Open(dir);
    Copy& bob = SignOnAs("Bob", "bob");
    bob.state.rights.joinPrivate = 1;
    FileHandle scanner;
    ASSERT_EQ(OpenFile(chat.data(dir + "/LONGNAME.ID"), OpenMode::SharedReadWrite, scanner), kOk);
    ChannelWindow* bobWindow = nullptr;
    // Bob has signed on beforehand, so only his joining falls inside Ann's removal. The pointer
    // doubles as the guard that lets him open the window once, and closing the scanner afterwards
    // lets the removal go on.
    ann.port.onTurn = [&] {
        if (bobWindow != nullptr) return;
        bobWindow = &bob.Open(dir);
        scanner.close();
    };

    window.Leave();

    ASSERT_NE(bobWindow, nullptr);
    ASSERT_TRUE(bobWindow->joined());
    EXPECT_TRUE(ChannelExists());
    EXPECT_EQ(DataBytes(dir + "\\LONGNAME.ID"), Record("General"));
    // The flag as this window read it: its first byte only.
    EXPECT_EQ(DataBytes(dir + "\\INFO.ID"), Record("Chat") + Record("PW") + "\xFF\x00"s);
    // The flag bytes FF 00 are not zero, so Bob's window must still call the channel private after
    // reading the file again.
    bobWindow->InfoTick();
    EXPECT_EQ(bobWindow->caption(), "General: Chat (private)");
}

// One run of the closing question: the records are delivered in order, then QueryClose is asked
// with systemEnding and must answer allowed.
struct CloseCase {
    const char* name;
    std::vector<std::string> received;  // "%R": the withholding member's reply path
    bool systemEnding;
    bool allowed;
};

class QueryCloseTest : public ChannelTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(QueryCloseTest, WithheldUserCannotQuitUnlessKickedOrTheSystemEnds) {
    const CloseCase& c = GetParam();
    const std::string dir = MakeChannel("General");
    Copy& bob = SignOnAs("Bob", OwnLogin(), "SUP;");
    // Bob joins first because his mailbox path is what the records must carry as the reply path.
    const std::string replyPath = bob.Open(dir).state().MailboxPath;
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    for (std::string record : c.received) {
        // Every record needs its "%R": if it were absent, find would return npos and replace would
        // throw. The loop works on a copy of each record because the parameter is const.
        record.replace(record.find("%R"), 2, replyPath);
        DeliverRecord(chat.dataDir(), window.state().MailboxPath, record);
        window.ReceiveTick();
    }
    // Receiving the records may have shown messages of its own; from here on only those of
    // QueryClose count.
    ann.port.messages.clear();

    EXPECT_EQ(window.QueryClose(c.systemEnding), c.allowed);

    if (c.allowed) {
        EXPECT_TRUE(ann.port.messages.empty());
    } else {
        ASSERT_EQ(ann.port.messages.size(), 1U);
        EXPECT_EQ(ann.port.messages[0].text, "You cannot quit the channel, you are withheld.");
        EXPECT_EQ(ann.port.messages[0].title, "Quorvel - Withheld");
        EXPECT_EQ(ann.port.messages[0].icon, MessageIcon::Critical);
    }
}

// The record with '2' withholds Ann and the one with '3' releases her. A warning after '2' leaves
// her withheld, so closing is refused, while being kicked off the channel lets her go. The system
// ending overrides the hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryCloseTest,
    ::testing::Values(
        CloseCase{"Free", {}, false, true},
        CloseCase{"Withheld", {HoldRecord('2', "%R")}, false, false},
        CloseCase{"WithheldWhileTheSystemEnds", {HoldRecord('2', "%R")}, true, true},
        CloseCase{"ReleasedAgain", {HoldRecord('2', "%R"), HoldRecord('3', "%R")}, false, true},
        CloseCase{"WarnedOnly",
                  {HoldRecord('2', "%R"), KickRecord(KickSeverity::Warning, "%R", "Bob(1): x")},
                  false,
                  false},
        CloseCase{
            "KickedOffTheChannel",
            {HoldRecord('2', "%R"), KickRecord(KickSeverity::OffChannel, "%R", "Bob(2): out")},
            false,
            true}),
    [](const auto& info) { return std::string(info.param.name); });

// Ann has two windows and only the second is withheld. A refused exit must be all or nothing, so
// the free window may not be closed before the withheld one has had its say.
TEST_F(ChannelTest, OneWithheldWindowStopsTheWholeExit) {
    const std::string general = MakeChannel("General");
    const std::string other = MakeChannel("Other");
    Copy& bob = SignOnAs("Bob", OwnLogin(), "SUP;");
    const std::string replyPath = bob.Open(general).state().MailboxPath;
    Copy& ann = SignOnAs("Ann", "ann");
    ann.Open(other);
    ChannelWindow& withheld = ann.Open(general);
    DeliverRecord(chat.dataDir(), withheld.state().MailboxPath, HoldRecord('2', replyPath));
    withheld.ReceiveTick();

    EXPECT_FALSE(ann.program.UnloadMainWindow(false));
    // Held, not merely present: Ann is still a working member of both channels and still signed
    // on.
    EXPECT_TRUE(FileHeld(chat.data("OTHER.CNL/ANN.CMM")));
    EXPECT_TRUE(FileHeld(chat.data("GENERAL.CNL/ANN.CMM")));
    EXPECT_TRUE(FileHeld(chat.data("ANN.CMM")));

    EXPECT_TRUE(ann.program.UnloadMainWindow(true));
    // Ann was alone in Other, so it goes with her. Bob is still in General, which is why only her
    // mailbox is checked there.
    EXPECT_FALSE(DirectoryExists(chat.data(other)));
    EXPECT_FALSE(FileExists(chat.data("GENERAL.CNL/ANN.CMM")));
    EXPECT_FALSE(FileExists(chat.data("ANN.CMM")));
}

}  // namespace
}  // namespace quorvel
