#include "core/channel_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/store.h"
#include "tests/support/fake_port.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::ReadBytes;
using test::Record;
using test::TempChatRoot;
using test::WriteBytes;

class RecordingOpener : public ChannelWindowOpener {
  public:
    std::vector<std::string> opened;
    void OpenChannelWindow(const std::string& channelDir) override { opened.push_back(channelDir); }
};

class ChannelStoreTest : public ::testing::Test {
  protected:
    TempChatRoot chat;
    FakePort port;
    RecordingOpener opener;

    bool Join(std::string dir, std::string longName) {
        return JoinChannel(chat.dataDir(), dir, longName, port, opener);
    }
};

TEST_F(ChannelStoreTest, JoinByNameCreatesTheChannelAndOpensAWindow) {
    std::string dir;
    std::string longName = "  General Chat ";
    ASSERT_TRUE(JoinChannel(chat.dataDir(), dir, longName, port, opener));
    EXPECT_EQ(dir, "GENERALC.CNL");
    EXPECT_EQ(longName, "General Chat");
    EXPECT_EQ(ReadBytes(chat.data("GENERALC.CNL/LONGNAME.ID")), Record("General Chat"));
    EXPECT_EQ(opener.opened, std::vector<std::string>{"GENERALC.CNL"});
    EXPECT_TRUE(port.asked.empty());
}

TEST_F(ChannelStoreTest, ASecondNameOfTheSameFileNameJoinsTheFirstChannel) {
    ASSERT_TRUE(Join("", "General Chat"));
    ASSERT_TRUE(Join("", "general chatter"));
    EXPECT_EQ(ReadBytes(chat.data("GENERALC.CNL/LONGNAME.ID")), Record("General Chat"));
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"GENERALC.CNL", "GENERALC.CNL"}));
}

TEST_F(ChannelStoreTest, BlankNameAsksAndCancelDoesNothing) {
    EXPECT_FALSE(Join("", "   "));
    ASSERT_EQ(port.asked.size(), 1U);
    EXPECT_EQ(port.asked[0].prompt, "Enter the name of the channel to join: ");
    EXPECT_EQ(port.asked[0].title, "Quorvel - Join Channel");
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(ListNames(chat.dataDir(), "", true).empty());
}

TEST_F(ChannelStoreTest, NameWithoutLettersGetsASumName) {
    ASSERT_TRUE(Join("", "!!!"));
    EXPECT_TRUE(DirectoryExists(chat.data("NUL99.CNL")));
}

TEST_F(ChannelStoreTest, OverlongTypedNameIsRefusedWithAMessage) {
    EXPECT_FALSE(Join("", std::string(256, 'a')));
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].title, "Quorvel - Join Channel");
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(ChannelStoreTest, RowOfARemovedChannelRecreatesItsDirectoryWithoutName) {
    ASSERT_TRUE(Join("GONE.CNL", ""));
    EXPECT_TRUE(DirectoryExists(chat.data("GONE.CNL")));
    EXPECT_EQ(ReadBytes(chat.data("GONE.CNL/LONGNAME.ID")), Record(""));
}

struct InfoCase {
    const char* name;
    std::string infoBytes;
    std::string topic;
    std::string password;
    bool flagRead;
    int flag;
};

class ReadChannelInfoTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(ReadChannelInfoTest, ReadsFieldsAndOnlyTheFirstFlagByte) {
    TempChatRoot chat;
    std::filesystem::create_directory(chat.data("TALK.CNL"));
    WriteBytes(chat.data("TALK.CNL/LONGNAME.ID"), Record("Talk"));
    WriteBytes(chat.data("TALK.CNL/INFO.ID"), GetParam().infoBytes);
    ChannelInfoReading reading = ReadChannelInfo(chat.dataDir(), "TALK.CNL\\");
    EXPECT_EQ(reading.info.longName, "Talk");
    EXPECT_EQ(reading.info.topic, GetParam().topic);
    EXPECT_EQ(reading.info.scrambledPassword, GetParam().password);
    EXPECT_EQ(reading.privateFlagRead, GetParam().flagRead);
    EXPECT_EQ(reading.info.privateFlag, GetParam().flag);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ReadChannelInfoTest,
    ::testing::Values(
        InfoCase{"Empty", "", "", "", false, 0},
        InfoCase{"EndsAfterRecords", Record("hi") + Record(""), "hi", "", false, 0},
        InfoCase{"PrivateFFFF", Record("hi") + Record("ab") + "\xff\xff", "hi", "ab", true, 255},
        InfoCase{"PrivateFF00", Record("hi") + Record("") + std::string("\xff\0", 2), "hi", "",
                 true, 255},
        InfoCase{"Public", Record("") + Record("") + std::string("\0\0", 2), "", "", true, 0},
        InfoCase{"OnlyTheFirstFlagByte", Record("hi") + Record("") + "\xff", "hi", "", true, 255},
        InfoCase{"CutInsideTheTopic",
                 "\x05"
                 "ab",
                 "", "", false, 0},
        InfoCase{"CutAtTheTopicLength", "\x05", "", "", false, 0},
        InfoCase{"CutInsideThePassword", Record("hi") + "\x04" + "ab", "hi", "", false, 0},
        InfoCase{"CutAtThePasswordLength", Record("hi") + "\x04", "hi", "", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadChannelInfoTest, MissingFilesAreCreatedEmpty) {
    TempChatRoot chat;
    std::filesystem::create_directory(chat.data("TALK.CNL"));
    ChannelInfoReading reading = ReadChannelInfo(chat.dataDir(), "TALK.CNL");
    EXPECT_EQ(reading.info.longName, "");
    EXPECT_TRUE(FileExists(chat.data("TALK.CNL/INFO.ID")));
    EXPECT_TRUE(FileExists(chat.data("TALK.CNL/LONGNAME.ID")));
    EXPECT_EQ(ReadBytes(chat.data("TALK.CNL/INFO.ID")), "");
}

TEST(SaveChannelInfoTest, WritesBothFilesInTheSharedByteFormat) {
    TempChatRoot chat;
    std::filesystem::create_directory(chat.data("TALK.CNL"));
    ChannelInfo info{"Talk", "news", std::string("\x05\x02PW", 4), -1};
    ASSERT_EQ(SaveChannelInfo(chat.dataDir(), "TALK.CNL\\", info), kOk);
    EXPECT_EQ(ReadBytes(chat.data("TALK.CNL/LONGNAME.ID")), Record("Talk"));
    EXPECT_EQ(ReadBytes(chat.data("TALK.CNL/INFO.ID")),
              Record("news") + Record(std::string("\x05\x02PW", 4)) + "\xff\xff");
    info.privateFlag = 255;  // a flag read back (FF 00) and written again
    ASSERT_EQ(SaveChannelInfo(chat.dataDir(), "TALK.CNL\\", info), kOk);
    EXPECT_EQ(ReadBytes(chat.data("TALK.CNL/INFO.ID")).substr(10), std::string("\xff\0", 2));
}

TEST(SaveChannelInfoTest, FieldTooLongForARecordKeepsItsStoredValueAndNothingShifts) {
    TempChatRoot chat;
    std::filesystem::create_directory(chat.data("TALK.CNL"));
    ChannelInfo info{"Talk", "old topic", "\x01\x01X", -1};
    ASSERT_EQ(SaveChannelInfo(chat.dataDir(), "TALK.CNL", info), kOk);
    info.topic = std::string(300, 't');
    info.privateFlag = 0;
    ASSERT_EQ(SaveChannelInfo(chat.dataDir(), "TALK.CNL", info), kOk);
    ChannelInfoReading reading = ReadChannelInfo(chat.dataDir(), "TALK.CNL");
    EXPECT_EQ(reading.info.topic, "old topic");
    EXPECT_EQ(reading.info.scrambledPassword, "\x01\x01X");
    EXPECT_EQ(reading.info.privateFlag, 0);
}

}  // namespace
}  // namespace quorvel
