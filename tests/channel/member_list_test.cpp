// The member table and the member list box: who is listed, in which order,
// and which member each item stands for.
#include <gtest/gtest.h>

#include "channel/channel_window.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::Records;
using test::WriteBytes;

std::vector<std::string> Texts(const ChannelWindow& window) {
    std::vector<std::string> texts;
    for (const MemberListItem& item : window.items()) texts.push_back(item.text);
    return texts;
}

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

    for (std::int16_t advancedBots : {0, 1}) {
        Copy& ann = SignOnAs("Ann", "ann");
        ann.state.rights.advancedBots = advancedBots;
        ChannelWindow& window = ann.Open(dir);

        if (advancedBots == 0) {
            EXPECT_EQ(Texts(window), (std::vector<std::string>{"Everybody", "Bob", "Robby"}));
        } else {
            EXPECT_EQ(Texts(window), (std::vector<std::string>{"Everybody", "<hidden>",
                                                               "<orphaned>", "Bob", "Robby"}));
            const MemberEntry& orphaned = window.state().Members[2];
            EXPECT_EQ(orphaned.Nick, test::kEscText);
            EXPECT_EQ(orphaned.UserName, "GONE.CMM");
            EXPECT_EQ(orphaned.Path, "GENERAL.CNL\\GONE.CMM");
        }
        const MemberEntry& self = window.state().Members[0];
        EXPECT_EQ(self, (MemberEntry{"Ann", "ann (Win32)", "GENERAL.CNL\\ANN.CMM"}));
        const MemberEntry& robby = window.state().Members.back();
        EXPECT_EQ(robby, (MemberEntry{"Robby", "bot: bob (Win32)", "GENERAL.CNL\\ROBBY.CMM"}));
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
    ann.state.rights.checkUsername = 1;
    ChannelWindow& window = ann.Open(dir);

    ASSERT_EQ(Texts(window).size(), 2u);
    EXPECT_EQ(Texts(window)[1], c.listed);
    window.SetSelectedIndex(1);
    window.UserMenuWhois();
    ASSERT_EQ(ann.port.messages.size(), 1u);
    EXPECT_EQ(ann.port.messages[0].text, c.whois);
    // The table keeps the bytes as they are, so messages still reach him.
    EXPECT_EQ(window.state().Members[1].Nick, c.nick);
}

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

TEST_F(MemberListTest, SortsByCharacterCode) {
    PlaceMember("ADAM.CMM", {"adam (Win32)", "adam"});
    PlaceMember("ZED.CMM", {"zed (Win32)", "Zed"});
    PlaceMember("BETTY.CMM", {"betty (Win32)", "Betty"});
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);

    EXPECT_EQ(Texts(window), (std::vector<std::string>{"Everybody", "Betty", "Zed", "adam"}));
}

TEST_F(MemberListTest, SelectionFollowsItsMemberAcrossARebuild) {
    PlaceMember("CARL.CMM", {"carl (Win32)", "Carl"});
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    window.SetSelectedIndex(1);  // Carl

    PlaceMember("BETTY.CMM", {"betty (Win32)", "Betty"});
    EXPECT_TRUE(window.NamesTick());
    EXPECT_EQ(Texts(window), (std::vector<std::string>{"Everybody", "Betty", "Carl"}));
    EXPECT_EQ(window.selectedIndex(), 2);

    // Nothing changed: no rebuild, the selection stays where the user put it.
    window.SetSelectedIndex(1);
    EXPECT_FALSE(window.NamesTick());
    EXPECT_EQ(window.selectedIndex(), 1);

    // The selected member leaves: "Everybody".
    ASSERT_EQ(DeleteFile(chat.data(dir + "/BETTY.CMM")), kOk);
    EXPECT_TRUE(window.NamesTick());
    EXPECT_EQ(Texts(window), (std::vector<std::string>{"Everybody", "Carl"}));
    EXPECT_EQ(window.selectedIndex(), 0);
}

// Two changes that cancel out in the change sum: "ab" (AB.CMM) leaves as "ba"
// (BA.CMM) arrives, with the same user name. The items stay tied to the
// member they show, so nothing meant for ab ever reaches ba.
TEST_F(MemberListTest, ItemsStayTiedToTheirMemberWhenTheSumHidesAChange) {
    PlaceMember("AB.CMM", {"same (Win32)", "ab"});
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    window.SetSelectedIndex(1);
    const std::int16_t sumBefore = window.state().ListSum;

    ASSERT_EQ(DeleteFile(chat.data(dir + "/AB.CMM")), kOk);
    ASSERT_EQ(DeleteFile(chat.data("AB.CMM")), kOk);
    PlaceMember("BA.CMM", {"same (Win32)", "ba"});

    // Before the next pass the item still means ab, whose mailbox is gone.
    EXPECT_EQ(window.PressEnter("for ab only"), "");
    EXPECT_EQ(DataBytes(dir + "\\BA.CMM"), "");
    EXPECT_EQ(window.messageArea().text(), "");

    EXPECT_TRUE(window.NamesTick());
    EXPECT_EQ(window.state().ListSum, sumBefore);
    EXPECT_EQ(Texts(window), (std::vector<std::string>{"Everybody", "ba"}));
    EXPECT_EQ(window.selectedIndex(), 0);
}

TEST_F(MemberListTest, RenameThatKeepsTheSumStillShowsTheNewName) {
    PlaceMember("AB.CMM", {"same (Win32)", "ab"});
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    window.SetSelectedIndex(1);

    WriteBytes(chat.data("AB.CMM"), Records({"same (Win32)", "ba"}));
    EXPECT_TRUE(window.NamesTick());
    EXPECT_EQ(Texts(window), (std::vector<std::string>{"Everybody", "ba"}));
    EXPECT_EQ(window.selectedIndex(), 1);
    EXPECT_EQ(window.SelectedMember()->Nick, "ba");
}

TEST_F(MemberListTest, HoldsAtMostOneHundredEntries) {
    for (int i = 0; i < 120; ++i) {
        const std::string name = "M" + std::to_string(i);
        PlaceMember(name + ".CMM", {name + " (Win32)", name});
    }
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);

    EXPECT_EQ(window.state().Members.size(), kMaxMembers);
    EXPECT_EQ(window.items().size(), kMaxMembers);
}

TEST_F(MemberListTest, PendingRenameIsAnnouncedOnceToEveryMember) {
    Copy& bob = SignOnAs("Bob", "bob");
    ChannelWindow& bobWindow = bob.Open(dir);
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);

    ann.state.nickname = "Mary";
    window.SetPendingRenameFrom("Ann");
    window.NamesTick();
    window.NamesTick();

    const std::string line = test::Record("Ann is now know as Mary");
    EXPECT_EQ(DataBytes(dir + "\\ANN.CMM"), line);
    EXPECT_EQ(DataBytes(dir + "\\BOB.CMM"), line);
    EXPECT_TRUE(window.state().PendingRenameFrom.empty());
    // Bob's list shows the new name once Ann's header says so.
    ASSERT_TRUE(RewriteMailboxHeader(ann.state).written());
    EXPECT_TRUE(bobWindow.NamesTick());
    EXPECT_EQ(Texts(bobWindow), (std::vector<std::string>{"Everybody", "Mary"}));
}

}  // namespace
}  // namespace quorvel
