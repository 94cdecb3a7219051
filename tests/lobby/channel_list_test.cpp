/*
 * Tests the table behind the channel list window without any window. Rows count from 1: the Ask
 * entry is first, then the channels found in the data directory, sorted by name.
 * RefreshChannelList takes the selected row, rescans the directory, and reports whether to redraw
 * and which row to select. JoinFrom hands out the data for a join and Joined takes the result
 * back, and a refresh may come between the two.
 */
#include "lobby/channel_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/channels/channel_store.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::TempChatRoot;
using test::WriteBytes;

class ChannelListTest : public ::testing::Test {
  protected:
    TempChatRoot chat;
    ChannelList list;

    // May be called again for an existing directory, since creating it a second time is no error;
    // the channel's information is then written anew. A flag of -1 marks the channel private.
    void AddChannel(const std::string& dir, const std::string& longName, const std::string& topic,
                    std::int16_t flag = 0) {
        std::filesystem::create_directory(chat.data(dir));
        EXPECT_EQ(SaveChannelInfo(chat.dataDir(), dir, {longName, topic, "", flag}), kOk);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : list.Channels()) names.push_back(entry.LongName);
        return names;
    }
};

TEST_F(ChannelListTest, EmptyDataDirectoryShowsOnlyTheAskEntry) {
    auto refresh = list.RefreshChannelList(chat.dataDir(), 1);
    // The first scan fills an empty table and asks for a redraw; the repeat at the end finds
    // nothing changed and does not.
    EXPECT_TRUE(refresh.redraw);
    ASSERT_EQ(list.ChannelCount(), 1);
    EXPECT_EQ(list.Entry(1).LongName, "Ask");
    EXPECT_EQ(list.Entry(1).DirName, "");
    EXPECT_EQ(list.Entry(1).Topic, "Choose this item to join a channel by name");
    EXPECT_FALSE(list.RefreshChannelList(chat.dataDir(), 1).redraw);
}

TEST_F(ChannelListTest, SortsByCharacterCodeAndReadsPrivateFlag) {
    AddChannel("ALPHA.CNL", "alpha", "a", -1);
    AddChannel("ZETA.CNL", "Zeta", "z");
    AddChannel("BETA.CNL", "Beta", "b");
    list.RefreshChannelList(chat.dataDir(), 1);
    // Capitals come before small letters: Z is 90 and a is 97, so alpha is last although its
    // directory was made first.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ask", "Beta", "Zeta", "alpha"}));
    // The flag was saved as -1 and reads back as 255, the value of a single 0xff byte.
    EXPECT_EQ(list.Entry(4).PrivateFlag, 255);
    EXPECT_EQ(list.Entry(2).PrivateFlag, 0);
    EXPECT_EQ(list.Entry(2).DirName, "BETA.CNL");
}

TEST_F(ChannelListTest, SelectionFollowsItsChannelAndFallsBackToAsk) {
    AddChannel("BETA.CNL", "Beta", "b");
    list.RefreshChannelList(chat.dataDir(), 1);
    ASSERT_EQ(list.Entry(2).DirName, "BETA.CNL");
    AddChannel("ALPHA.CNL", "Alpha", "a");
    // Row 2 still means Beta in the table as it was before this scan. Alpha then takes row 2, so
    // Beta is to be selected at 3.
    auto refresh = list.RefreshChannelList(chat.dataDir(), 2);
    EXPECT_TRUE(refresh.redraw);
    EXPECT_EQ(refresh.selectRow, 3);
    std::filesystem::remove_all(chat.data("BETA.CNL"));
    // The selected channel is gone from the disk, so the selection falls back to the Ask row.
    refresh = list.RefreshChannelList(chat.dataDir(), 3);
    EXPECT_TRUE(refresh.redraw);
    EXPECT_EQ(refresh.selectRow, 1);
}

TEST_F(ChannelListTest, NewChannelMadeThroughTheAskRowIsSelectedWhenItAppears) {
    list.RefreshChannelList(chat.dataDir(), 1);
    AddChannel("NEWONE.CNL", "New One", "");
    // Puts the directory in the Ask row, as a join from there does. The next refresh finds it
    // among the channels and moves the selection from 1 to 2.
    list.SetDirName(1, "NEWONE.CNL");
    auto refresh = list.RefreshChannelList(chat.dataDir(), 1);
    EXPECT_EQ(refresh.selectRow, 2);
}

TEST_F(ChannelListTest, GridRowPastTheTableKeepsTheLastRow) {
    AddChannel("ONE.CNL", "One", "");
    AddChannel("TWO.CNL", "Two", "");
    list.RefreshChannelList(chat.dataDir(), 1);
    // The table has three rows, so 4 and 9 come back as 3, and 0 is raised to 1.
    for (const auto& [gridRow, kept] :
         std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}, {4, 3}, {9, 3}, {0, 1}}) {
        EXPECT_EQ(list.RowToKeep(gridRow), kept) << gridRow;
    }
}

struct JoinCase {
    // Also becomes the test's name, so it must be unique and hold no blanks.
    const char* name;
    int row;               // the grid's selected row
    bool joins;            // a join is asked for at all
    bool askRow;           // the join starts from the Ask row
    std::string ledTo;     // what JoinChannel left in the directory name
    bool shrinkMeanwhile;  // the table is rescanned empty during the join
    std::string rowAfter;  // the row's directory name afterwards (the Ask row's once shrunk)
};

class ChannelJoinTest : public ChannelListTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(ChannelJoinTest, OnlyTheAskRowKeepsTheDirectoryItLedTo) {
    const JoinCase& c = GetParam();
    AddChannel("ONE.CNL", "One", "");
    list.RefreshChannelList(chat.dataDir(), 1);
    std::optional<ChannelList::Join> join = list.JoinFrom(c.row);
    ASSERT_EQ(join.has_value(), c.joins);
    // For a row outside the table the missing join is the whole result, and the remaining fields
    // of the case do not matter.
    if (!join) return;
    EXPECT_EQ(join->row, c.row);
    EXPECT_EQ(join->askRow, c.askRow);
    EXPECT_EQ(join->dirName, list.Entry(c.row).DirName);
    // Stands for what JoinChannel does to the name while the join runs.
    join->dirName = c.ledTo;
    if (c.shrinkMeanwhile) {
        std::filesystem::remove_all(chat.data("ONE.CNL"));
        list.RefreshChannelList(chat.dataDir(), 1);
    }
    // In the shrunken case the join still carries row 2 while the table holds the Ask row alone,
    // so the row has to be checked again before anything is written.
    list.Joined(*join);
    // A row the rescan took away is left alone; the Ask row stays.
    const int shownRow = c.shrinkMeanwhile ? 1 : c.row;
    EXPECT_EQ(list.Entry(shownRow).DirName, c.rowAfter);
}

// The table holds Ask and One, so row 3 is the first past its end.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChannelJoinTest,
    ::testing::Values(
        JoinCase{"AskRowLedToANewChannel", 1, true, true, "NEW.CNL", false, "NEW.CNL"},
        JoinCase{"AskRowCancelled", 1, true, true, "", false, ""},
        JoinCase{"ChannelRowKeepsItsOwn", 2, true, false, "OTHER.CNL", false, "ONE.CNL"},
        JoinCase{"RowPastTheTable", 3, false, false, "", false, ""},
        JoinCase{"NoRowBeforeTheFirst", 0, false, false, "", false, ""},
        JoinCase{"TableShrankDuringTheJoin", 2, true, false, "ONE.CNL", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelListTest, ChangeThatKeepsTheSumIsNotRedrawn) {
    AddChannel("ONE.CNL", "One", "stop");
    list.RefreshChannelList(chat.dataDir(), 1);
    // The same letters in another order: 115+116+111+112 and 112+111+116+115 both give 454. The
    // sum cannot tell the topics apart, so no redraw is asked for.
    AddChannel("ONE.CNL", "One", "pots");
    EXPECT_FALSE(list.RefreshChannelList(chat.dataDir(), 1).redraw);
    // The table itself is renewed every tick.
    EXPECT_EQ(list.Entry(2).Topic, "pots");
}

TEST_F(ChannelListTest, AtMostSeventyNineChannelsAreListed) {
    for (int i = 0; i < 85; ++i) {
        std::filesystem::create_directory(chat.data("C" + std::to_string(i) + ".CNL"));
    }
    list.RefreshChannelList(chat.dataDir(), 1);
    // Of the 85 directories 79 are kept, and the Ask row makes 80.
    EXPECT_EQ(list.ChannelCount(), 80);
}

TEST_F(ChannelListTest, ChannelWithoutInformationFilesIsListedEmpty) {
    std::filesystem::create_directory(chat.data("BARE.CNL"));
    // A plain file with the .CNL ending is listed as well, which makes three rows with Ask.
    WriteBytes(chat.data("FILE.CNL"), "");
    list.RefreshChannelList(chat.dataDir(), 1);
    ASSERT_EQ(list.ChannelCount(), 3);
    EXPECT_EQ(list.Entry(2).LongName, "");
    EXPECT_EQ(list.Entry(3).LongName, "");
}

TEST(ChangeSumTest, ReducesAfterEveryAddition) {
    std::int16_t sum = 32500;
    sum = AddToChangeSum(sum, std::string("\xff", 1));
    // The byte counts as 255 and not -1: 32500+255 is 32755, which leaves 243. Reducing after each
    // byte keeps the sum below 32512, so adding another 255 gives at most 32766 and still fits in
    // 16 signed bits.
    EXPECT_EQ(sum, (32500 + 255) % 32512);
    // 65+66 is 131, below the modulus and so left as it is.
    EXPECT_EQ(AddToChangeSum(std::int16_t{0}, std::string("AB")), 131);
}

}  // namespace
}  // namespace quorvel
