#include "lobby/channel_list.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ask", "Beta", "Zeta", "alpha"}));
    EXPECT_EQ(list.Entry(4).PrivateFlag, 255);
    EXPECT_EQ(list.Entry(2).PrivateFlag, 0);
    EXPECT_EQ(list.Entry(2).DirName, "BETA.CNL");
}

TEST_F(ChannelListTest, SelectionFollowsItsChannelAndFallsBackToAsk) {
    AddChannel("BETA.CNL", "Beta", "b");
    list.RefreshChannelList(chat.dataDir(), 1);
    ASSERT_EQ(list.Entry(2).DirName, "BETA.CNL");
    AddChannel("ALPHA.CNL", "Alpha", "a");
    auto refresh = list.RefreshChannelList(chat.dataDir(), 2);
    EXPECT_TRUE(refresh.redraw);
    EXPECT_EQ(refresh.selectRow, 3);
    std::filesystem::remove_all(chat.data("BETA.CNL"));
    refresh = list.RefreshChannelList(chat.dataDir(), 3);
    EXPECT_TRUE(refresh.redraw);
    EXPECT_EQ(refresh.selectRow, 1);
}

TEST_F(ChannelListTest, NewChannelMadeThroughTheAskRowIsSelectedWhenItAppears) {
    list.RefreshChannelList(chat.dataDir(), 1);
    AddChannel("NEWONE.CNL", "New One", "");
    list.SetDirName(1, "NEWONE.CNL");
    auto refresh = list.RefreshChannelList(chat.dataDir(), 1);
    EXPECT_EQ(refresh.selectRow, 2);
}

TEST_F(ChannelListTest, ChangeThatKeepsTheSumIsNotRedrawn) {
    AddChannel("ONE.CNL", "One", "stop");
    list.RefreshChannelList(chat.dataDir(), 1);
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
    EXPECT_EQ(list.ChannelCount(), 80);
}

TEST_F(ChannelListTest, ChannelWithoutInformationFilesIsListedEmpty) {
    std::filesystem::create_directory(chat.data("BARE.CNL"));
    WriteBytes(chat.data("FILE.CNL"), "");
    list.RefreshChannelList(chat.dataDir(), 1);
    ASSERT_EQ(list.ChannelCount(), 3);
    EXPECT_EQ(list.Entry(2).LongName, "");
    EXPECT_EQ(list.Entry(3).LongName, "");
}

TEST(ChangeSumTest, ReducesAfterEveryAddition) {
    std::int16_t sum = 32500;
    sum = AddToChangeSum(sum, std::string("\xff", 1));
    EXPECT_EQ(sum, (32500 + 255) % 32512);
    EXPECT_EQ(AddToChangeSum(std::int16_t{0}, std::string("AB")), 131);
}

}  // namespace
}  // namespace quorvel
