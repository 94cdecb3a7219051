// The member table and the member list box: who is listed, in which order,
// and which member each item stands for; on its own and in a window.
#include "channel/member_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "channel/channel_window.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::Records;
using test::WriteBytes;

// Gives the rows as displayed, with "Everybody" first, and not the nicknames stored in the table's
// entries.
std::vector<std::string> Texts(const MemberTable& table) {
    std::vector<std::string> texts;
    for (const MemberListItem& item : table.items()) texts.push_back(item.text);
    return texts;
}

std::vector<std::string> Texts(const ChannelWindow& window) { return Texts(window.members()); }

// The table on its own, over a channel directory laid out by hand: Ann's
// window on GENERAL.CNL without a running copy behind anybody.
class MemberTableTest : public ::testing::Test {
  protected:
    test::TempChatRoot chat;
    SignOnState signOn;
    ChannelState channel;
    // Declared after signOn and channel, which it is built from, so that they exist before it and
    // outlive it. SetUp fills them in only after the table has been constructed, so the table has
    // to read their current values at each refresh.
    MemberTable table{signOn, channel};

    void SetUp() override {
        signOn.dataDir = chat.dataDir();
        signOn.nickname = "Ann";
        signOn.userName = "ann (Win32)";
        // The trailing backslash belongs to the value: member paths such as "GENERAL.CNL\\ANN.CMM"
        // are the directory followed directly by the file name.
        channel.ChannelDir = "GENERAL.CNL\\";
        channel.MailboxPath = "GENERAL.CNL\\ANN.CMM";
        std::filesystem::create_directory(chat.data("GENERAL.CNL"));
        // Ann gets a channel mailbox but no personal one with a header. Her own entry is therefore
        // expected to come from signOn and not from a file.
        WriteBytes(chat.data("GENERAL.CNL/ANN.CMM"), "");
    }
    // A member consists of two files of the same name: the personal mailbox, whose header gives
    // the user name and then the nickname, and the empty mailbox in the channel directory, which
    // makes him a member there.
    void PlaceMember(const std::string& file, const std::vector<std::string>& header) {
        WriteBytes(chat.data(file), Records(header));
        WriteBytes(chat.data("GENERAL.CNL/" + file), "");
    }
    std::string MailboxBytes(const std::string& file) const {
        return test::ReadBytes(chat.data("GENERAL.CNL/" + file));
    }
};

// Capitals come before small letters, so "adam" (a is 97) follows "Zed" (Z is 90). The user's own
// entry is not sorted in; it stays at the front, under the "Everybody" row.
TEST_F(MemberTableTest, SortsByCharacterCode) {
    PlaceMember("ADAM.CMM", {"adam (Win32)", "adam"});
    PlaceMember("ZED.CMM", {"zed (Win32)", "Zed"});
    PlaceMember("BETTY.CMM", {"betty (Win32)", "Betty"});

    EXPECT_TRUE(table.Refresh());
    EXPECT_EQ(Texts(table), (std::vector<std::string>{"Everybody", "Betty", "Zed", "adam"}));
    EXPECT_EQ(table.entries().front(), (MemberEntry{"Ann", "ann (Win32)", "GENERAL.CNL\\ANN.CMM"}));
}

// The limit includes the user's own entry, so of the 120 members placed here 99 fit. Entries and
// items have the same size because "Everybody" takes the place of the user's own row.
TEST_F(MemberTableTest, HoldsAtMostOneHundredEntries) {
    for (int i = 0; i < 120; ++i) {
        const std::string name = "M" + std::to_string(i);
        PlaceMember(name + ".CMM", {name + " (Win32)", name});
    }
    EXPECT_TRUE(table.Refresh());

    EXPECT_EQ(table.entries().size(), kMaxMembers);
    EXPECT_EQ(table.items().size(), kMaxMembers);
}

// Refresh returns true only when it rebuilt the box. ForgetSum makes the next call rebuild
// although nothing on disk changed, and that rebuild stores the sum again, so the call after it is
// quiet.
TEST_F(MemberTableTest, ForgottenSumRebuildsTheSameBoxOnce) {
    PlaceMember("BOB.CMM", {"bob (Win32)", "Bob"});
    EXPECT_TRUE(table.Refresh());
    EXPECT_FALSE(table.Refresh());
    table.ForgetSum();
    EXPECT_TRUE(table.Refresh());
    EXPECT_FALSE(table.Refresh());
}

TEST_F(MemberTableTest, AllMembersIncludeTheUserAndOtherMembersDoNot) {
    PlaceMember("BOB.CMM", {"bob (Win32)", "Bob"});
    ASSERT_TRUE(table.Refresh());

    EXPECT_TRUE(table.SendToOtherMembers("<Ann> hi").empty());
    EXPECT_TRUE(table.SendToAllMembers("Ann waves").empty());

    // Bob's mailbox holds both lines in the order they were sent, while Ann's holds only the one
    // meant for all members.
    EXPECT_EQ(MailboxBytes("BOB.CMM"), Records({"<Ann> hi", "Ann waves"}));
    EXPECT_EQ(MailboxBytes("ANN.CMM"), Records({"Ann waves"}));
}

// One step on the selection of a box of three items: Everybody, Bob, Carl.
struct SelectionCase {
    const char* name;
    int start;
    // The step works on the fixture's table, after Refresh has filled the box and the start index
    // has been set.
    std::function<void(MemberTable&)> step;
    int selected;
    const char* member;  // the nickname SelectedMember gives, "" for none
};

class MemberSelectionTest : public MemberTableTest,
                            public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(MemberSelectionTest, StaysInsideTheBoxAndNamesItsMember) {
    const SelectionCase& c = GetParam();
    PlaceMember("BOB.CMM", {"bob (Win32)", "Bob"});
    PlaceMember("CARL.CMM", {"carl (Win32)", "Carl"});
    ASSERT_TRUE(table.Refresh());
    table.SetSelectedIndex(c.start);

    c.step(table);

    EXPECT_EQ(table.selectedIndex(), c.selected);
    // With index 0 this gives the user's own entry, which is why the "Everybody" cases expect
    // "Ann". Only index -1 gives no member, and the next line turns that into an empty string.
    const std::optional<MemberEntry> member = table.SelectedMember();
    EXPECT_EQ(member ? member->Nick : std::string(), c.member);
    // True from index 1 upwards. A caller that needs a single other member has to ask this, since
    // SelectedMember also returns an entry for "Everybody".
    EXPECT_EQ(table.OtherMemberSelected(), c.selected > 0);
}

// An index outside the box is ignored, not clamped: with three items, 3 leaves the selection on
// Bob at 1, where clamping would move it to Carl at 2. The lowest index accepted is -1, which
// clears the selection; -2 changes nothing. SelectNext from -1 arrives at 0.
INSTANTIATE_TEST_SUITE_P(
    Steps, MemberSelectionTest,
    ::testing::Values(
        SelectionCase{"UpStopsAtEverybody", 0, [](MemberTable& t) { t.SelectPrevious(); }, 0,
                      "Ann"},
        SelectionCase{"UpFromAMember", 2, [](MemberTable& t) { t.SelectPrevious(); }, 1, "Bob"},
        SelectionCase{"DownStopsAtTheLast", 2, [](MemberTable& t) { t.SelectNext(); }, 2, "Carl"},
        SelectionCase{"DownFromNothingSelected", -1, [](MemberTable& t) { t.SelectNext(); }, 0,
                      "Ann"},
        SelectionCase{"NothingSelectedIsNobody", 1, [](MemberTable& t) { t.SetSelectedIndex(-1); },
                      -1, ""},
        SelectionCase{"IndexBeyondTheBoxIsIgnored", 1,
                      [](MemberTable& t) { t.SetSelectedIndex(3); }, 1, "Bob"},
        SelectionCase{"IndexBelowNothingIsIgnored", 2,
                      [](MemberTable& t) { t.SetSelectedIndex(-2); }, 2, "Carl"}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the same table through a real window, where NamesTick drives the refresh and the
// selection decides whom the menu and the input line address.
class MemberListTest : public ChannelTest {
  protected:
    std::string dir;
    void SetUp() override {
        ChannelTest::SetUp();
        dir = MakeChannel("General");
    }
    // A member whose copy is not running: his two files as they stand.
    void PlaceMember(const std::string& file, const std::vector<std::string>& header) {
        WriteBytes(chat.data(file), Records(header));
        WriteBytes(chat.data(dir + "/" + file), "");
    }
};

TEST_F(MemberListTest, HiddenAndOrphanedOnlyWithAdvancedBots) {
    Copy& bob = SignOnAs("Bob", "bob");
    bob.Open(dir);
    PlaceMember("ROBBY.CMM", {"bot: bob (Win32)", "Robby"});
    PlaceMember("HIDE.CMM", {"hide (Win32)", ""});
    WriteBytes(chat.data(dir + "/GONE.CMM"), "");  // its personal mailbox is gone

    // Each round signs Ann on afresh, with the right set before the window opens, because the list
    // is first built on opening.
    for (const std::int16_t advancedBots : {std::int16_t{0}, std::int16_t{1}}) {
        Copy& ann = SignOnAs("Ann", "ann");
        ann.state.rights.advancedBots = advancedBots;
        ChannelWindow& window = ann.Open(dir);

        if (advancedBots == 0) {
            EXPECT_EQ(Texts(window), (std::vector<std::string>{"Everybody", "Bob", "Robby"}));
        } else {
            EXPECT_EQ(Texts(window), (std::vector<std::string>{"Everybody", "<hidden>",
                                                               "<orphaned>", "Bob", "Robby"}));
            // Entries and items share their index: 0 is Ann under "Everybody", 1 the hidden member
            // and 2 the orphaned one. With no personal mailbox to read a header from, the orphan
            // carries a marker as its nickname and its file name as its user name.
            const MemberEntry& orphaned = window.members().entries()[2];
            EXPECT_EQ(orphaned.Nick, test::kEscText);
            EXPECT_EQ(orphaned.UserName, "GONE.CMM");
            EXPECT_EQ(orphaned.Path, "GENERAL.CNL\\GONE.CMM");
        }
        const MemberEntry& self = window.members().entries()[0];
        EXPECT_EQ(self, (MemberEntry{"Ann", "ann (Win32)", "GENERAL.CNL\\ANN.CMM"}));
        const MemberEntry& robby = window.members().entries().back();
        EXPECT_EQ(robby, (MemberEntry{"Robby", "bot: bob (Win32)", "GENERAL.CNL\\ROBBY.CMM"}));
        // The window goes before the copy it belongs to. Ann signed on last, so pop_back removes
        // her and leaves Bob; the references ann, window, self and robby must not be used after
        // this.
        ann.windows.clear();
        copies.pop_back();
    }
}

struct HostileHeaderCase {
    const char* name;
    std::string userName;  // the header as another copy wrote it
    std::string nick;
    std::string listed;  // what the member list shows
    std::string whois;   // what the realname message box shows
};

class HostileHeaderTest : public MemberListTest,
                          public ::testing::WithParamInterface<HostileHeaderCase> {};

TEST_P(HostileHeaderTest, NamesShowTheirControlCharactersAsCaretForms) {
    const HostileHeaderCase& c = GetParam();
    PlaceMember("EVE.CMM", {c.userName, c.nick});
    Copy& ann = SignOnAs("Ann", "ann");
    // Whois needs this right; without it there would be no message box to compare.
    ann.state.rights.checkUsername = 1;
    ChannelWindow& window = ann.Open(dir);

    ASSERT_EQ(Texts(window).size(), 2U);
    EXPECT_EQ(Texts(window)[1], c.listed);
    window.members().SetSelectedIndex(1);
    window.UserMenuWhois();
    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].text, c.whois);
    // The table keeps the bytes as they are, so messages still reach him.
    EXPECT_EQ(window.members().entries()[1].Nick, c.nick);
}

// A control character is shown as a caret and the character 64 codes higher: carriage return (13)
// becomes ^M (77) and escape (27) becomes ^[ (91), while 127 becomes ^?. The last case passes the
// length 14, 3 letters, 3 control characters and 8 for " (Win32)", because otherwise the string
// would end at the embedded zero after "eve".
INSTANTIATE_TEST_SUITE_P(
    Headers, HostileHeaderTest,
    ::testing::Values(HostileHeaderCase{"PlainNames", "eve (Win32)", "Eve", "Eve",
                                        "Eve's realname is eve (Win32)"},
                      HostileHeaderCase{"LineBreakInTheNickname", "eve (Win32)", "Eve\r\nBoss",
                                        "Eve^M^JBoss", "Eve^M^JBoss's realname is eve (Win32)"},
                      HostileHeaderCase{"EscapeSequenceInTheNickname", "eve (Win32)", "\x1b[2JEve",
                                        "^[[2JEve", "^[[2JEve's realname is eve (Win32)"},
                      HostileHeaderCase{"ControlCharactersInTheUserName",
                                        std::string("eve\0\t\x7f (Win32)", 14), "Eve", "Eve",
                                        "Eve's realname is eve^@^I^? (Win32)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberListTest, SelectionFollowsItsMemberAcrossARebuild) {
    PlaceMember("CARL.CMM", {"carl (Win32)", "Carl"});
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    window.members().SetSelectedIndex(1);  // Carl

    // Betty sorts before Carl, so Carl moves from row 1 to row 2 and the selection has to move
    // with him.
    PlaceMember("BETTY.CMM", {"betty (Win32)", "Betty"});
    EXPECT_TRUE(window.NamesTick());
    EXPECT_EQ(Texts(window), (std::vector<std::string>{"Everybody", "Betty", "Carl"}));
    EXPECT_EQ(window.members().selectedIndex(), 2);

    // Nothing changed: no rebuild, the selection stays where the user put it.
    window.members().SetSelectedIndex(1);
    EXPECT_FALSE(window.NamesTick());
    EXPECT_EQ(window.members().selectedIndex(), 1);

    // The selected member leaves: "Everybody".
    ASSERT_EQ(DeleteFile(chat.data(dir + "/BETTY.CMM")), kOk);
    // Removing the file in the channel directory is enough to end a membership; Betty's personal
    // mailbox is still there.
    EXPECT_TRUE(window.NamesTick());
    EXPECT_EQ(Texts(window), (std::vector<std::string>{"Everybody", "Carl"}));
    EXPECT_EQ(window.members().selectedIndex(), 0);
}

// Two changes that cancel out in the change sum: "ab" (AB.CMM) leaves as "ba"
// (BA.CMM) arrives, with the same user name. The items stay tied to the
// member they show, so nothing meant for ab ever reaches ba.
TEST_F(MemberListTest, ItemsStayTiedToTheirMemberWhenTheSumHidesAChange) {
    PlaceMember("AB.CMM", {"same (Win32)", "ab"});
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    window.members().SetSelectedIndex(1);
    // The names ab and ba, like their file names, hold the same characters in another order, so
    // the sum taken here must come out equal again after the exchange.
    const std::int16_t sumBefore = window.members().listSum();

    ASSERT_EQ(DeleteFile(chat.data(dir + "/AB.CMM")), kOk);
    ASSERT_EQ(DeleteFile(chat.data("AB.CMM")), kOk);
    PlaceMember("BA.CMM", {"same (Win32)", "ba"});

    // Before the next pass the item still means ab, whose mailbox is gone.
    EXPECT_EQ(window.PressEnter("for ab only"), "");
    // Row 1 is about to become ba. An empty mailbox here shows that the text was addressed to the
    // member the row was built for, and not to whoever now fills that place.
    EXPECT_EQ(DataBytes(dir + "\\BA.CMM"), "");
    EXPECT_EQ(window.messageArea().text(), "");

    // The pass reports a rebuild although the sum is the same as before, so an equal sum alone
    // must not be taken to mean an unchanged list.
    EXPECT_TRUE(window.NamesTick());
    EXPECT_EQ(window.members().listSum(), sumBefore);
    EXPECT_EQ(Texts(window), (std::vector<std::string>{"Everybody", "ba"}));
    EXPECT_EQ(window.members().selectedIndex(), 0);
}

TEST_F(MemberListTest, RenameThatKeepsTheSumStillShowsTheNewName) {
    PlaceMember("AB.CMM", {"same (Win32)", "ab"});
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    window.members().SetSelectedIndex(1);

    // Only the header changes and the file keeps its name. That makes it the same member under a
    // new nickname, so the selection stays on row 1, whereas in the test above a different file
    // sent it back to "Everybody".
    WriteBytes(chat.data("AB.CMM"), Records({"same (Win32)", "ba"}));
    EXPECT_TRUE(window.NamesTick());
    EXPECT_EQ(Texts(window), (std::vector<std::string>{"Everybody", "ba"}));
    EXPECT_EQ(window.members().selectedIndex(), 1);
    EXPECT_EQ(window.members().SelectedMember()->Nick, "ba");
}

TEST_F(MemberListTest, PendingRenameIsAnnouncedOnceToEveryMember) {
    Copy& bob = SignOnAs("Bob", "bob");
    ChannelWindow& bobWindow = bob.Open(dir);
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);

    ann.state.nickname = "Mary";
    window.members().SetPendingRenameFrom("Ann");
    // The first pass sends the announcement and clears the pending name; the second finds nothing
    // pending. A repeated line would make the mailboxes below longer than the single expected
    // record.
    window.NamesTick();
    window.NamesTick();

    const std::string line = test::Record("Ann is now known as Mary");
    EXPECT_EQ(DataBytes(dir + "\\ANN.CMM"), line);
    EXPECT_EQ(DataBytes(dir + "\\BOB.CMM"), line);
    EXPECT_TRUE(window.members().pendingRenameFrom().empty());
    // Bob's list shows the new name once Ann's header says so.
    ASSERT_TRUE(RewriteMailboxHeader(ann.state).written());
    // Bob's table takes nicknames from the header files, so neither Ann's changed state nor the
    // announcement in his mailbox is enough to rename her row.
    EXPECT_TRUE(bobWindow.NamesTick());
    EXPECT_EQ(Texts(bobWindow), (std::vector<std::string>{"Everybody", "Mary"}));
}

// In a channel of more members than one pass stats, a header rewrite waits
// its turn; the announcement that comes with a nickname change must not: the
// list shows the new name at the pass after the line, every time.
TEST_F(MemberListTest, AnnouncedRenameShowsAtTheNextPassInALargeChannel) {
    for (std::size_t i = 0; i < 3 * kHeaderLooksPerPass; ++i) {
        const std::string nick = "m" + std::to_string(i);
        PlaceMember("M" + std::to_string(i) + ".CMM", {nick + " (Win32)", nick});
    }
    Copy& bob = SignOnAs("Bob", "bob");
    bob.port.steadyStep = std::chrono::milliseconds(400);
    ChannelWindow& bobWindow = bob.Open(dir);
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& annWindow = ann.Open(dir);
    for (int pass = 0; pass < 6; ++pass) bobWindow.NamesTick();

    std::string shown = "Ann";
    for (const char* next : {"Mary", "Ann", "Mary"}) {
        ASSERT_TRUE(ann.state.TakeNickname(next));
        annWindow.members().SetPendingRenameFrom(shown);
        annWindow.NamesTick();
        shown = next;
        bobWindow.ReceiveTick();
        bobWindow.NamesTick();
        const std::vector<std::string> texts = Texts(bobWindow);
        EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
    }
}

}  // namespace
}  // namespace quorvel
