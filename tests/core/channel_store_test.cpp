/*
 * Runs the channel store on a temporary chat root and compares the files it leaves byte by byte.
 * Joining turns a typed name into a directory holding LONGNAME.ID, then has the opener show a
 * window. Channel info lives in INFO.ID as a topic record, a password record and two flag bytes; a
 * record is one length byte and then its text, so a wrong length would shift whatever follows it.
 * Saving takes either a whole ChannelInfo or a change with optional fields, and the two treat an
 * overlong field differently. The info tests create TALK.CNL themselves before they read or save.
 */
#include "core/channels/channel_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "store/store.h"
#include "tests/support/fake_port.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::ReadBytes;
using test::Record;
using test::TempChatRoot;
using test::WriteBytes;

// Keeps the directory of each requested window in call order, repeats included, so a test can tell
// a second opening of the same channel from none at all.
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

    // Takes both strings by value, so whatever JoinChannel writes back into them is lost to the
    // caller. A test that needs the resolved directory or the trimmed name calls JoinChannel
    // itself.
    ChannelJoin Join(std::string dir, std::string longName) {
        return JoinChannel(chat.dataDir(), dir, longName, port, opener);
    }
};

// The outer blanks go and the inner one stays in the long name. The directory name drops that
// blank too, is upper-cased and stops at eight characters: "General Chat" gives GENERALC.
TEST_F(ChannelStoreTest, JoinByNameCreatesTheChannelAndOpensAWindow) {
    std::string dir;
    std::string longName = "  General Chat ";
    ASSERT_EQ(JoinChannel(chat.dataDir(), dir, longName, port, opener), ChannelJoin::Created);
    EXPECT_EQ(dir, "GENERALC.CNL");
    EXPECT_EQ(longName, "General Chat");
    EXPECT_EQ(ReadBytes(chat.data("GENERALC.CNL/LONGNAME.ID")), Record("General Chat"));
    EXPECT_EQ(opener.opened, std::vector<std::string>{"GENERALC.CNL"});
    EXPECT_TRUE(port.asked.empty());
}

// "general chatter" also shortens to GENERALC, so it lands in the existing directory. The outcome
// is then Opened rather than Created, and the stored long name must remain the first one, not be
// overwritten by the later spelling.
TEST_F(ChannelStoreTest, ASecondNameOfTheSameFileNameJoinsTheFirstChannel) {
    ASSERT_EQ(Join("", "General Chat"), ChannelJoin::Created);
    ASSERT_EQ(Join("", "general chatter"), ChannelJoin::Opened);
    EXPECT_EQ(ReadBytes(chat.data("GENERALC.CNL/LONGNAME.ID")), Record("General Chat"));
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"GENERALC.CNL", "GENERALC.CNL"}));
}

// A name of blanks counts as no name. The port has no answer queued, so the single question ends
// as a cancel, and neither a window nor a directory may come of it.
TEST_F(ChannelStoreTest, BlankNameAsksAndCancelDoesNothing) {
    EXPECT_EQ(Join("", "   "), ChannelJoin::NoName);
    ASSERT_EQ(port.asked.size(), 1U);
    EXPECT_EQ(port.asked[0].prompt, "Enter the name of the channel to join: ");
    EXPECT_EQ(port.asked[0].title, "Quorvel - Join Channel");
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(ListNames(chat.dataDir(), "", true).empty());
}

// With no letter to build on, the directory is NUL plus the sum of the character codes: '!' is 33,
// and three of them make 99.
TEST_F(ChannelStoreTest, NameWithoutLettersGetsASumName) {
    ASSERT_EQ(Join("", "!!!"), ChannelJoin::Created);
    EXPECT_TRUE(DirectoryExists(chat.data("NUL99.CNL")));
}

// A record's length byte counts to 255 at the most, so 256 characters is the first length that
// cannot be stored.
TEST_F(ChannelStoreTest, OverlongTypedNameIsRefusedWithAMessage) {
    EXPECT_EQ(Join("", std::string(256, 'a')), ChannelJoin::NameTooLong);
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].title, "Quorvel - Join Channel");
    EXPECT_TRUE(opener.opened.empty());
}

// Here the directory is given and the long name is empty. The channel is made under that
// directory, and its LONGNAME.ID gets an empty record, which is one zero byte and not an empty
// file.
TEST_F(ChannelStoreTest, RowOfARemovedChannelRecreatesItsDirectoryWithoutName) {
    ASSERT_EQ(Join("GONE.CNL", ""), ChannelJoin::Created);
    EXPECT_TRUE(DirectoryExists(chat.data("GONE.CNL")));
    EXPECT_EQ(ReadBytes(chat.data("GONE.CNL/LONGNAME.ID")), Record(""));
}

struct InfoCase {
    const char* name;
    std::string infoBytes;
    std::string topic;
    std::string password;
    // Tells a stored flag of 0 from a file that ends before the flag; the value is 0 in both
    // cases.
    bool flagRead;
    int flag;
};

class ReadChannelInfoTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(ReadChannelInfoTest, ReadsFieldsAndOnlyTheFirstFlagByte) {
    TempChatRoot chat;
    std::filesystem::create_directory(chat.data("TALK.CNL"));
    WriteBytes(chat.data("TALK.CNL/LONGNAME.ID"), Record("Talk"));
    WriteBytes(chat.data("TALK.CNL/INFO.ID"), GetParam().infoBytes);
    // The directory is passed with a trailing backslash here and without one in the missing-files
    // test; both forms must reach the same files.
    ChannelInfoReading reading = ReadChannelInfo(chat.dataDir(), "TALK.CNL\\");
    EXPECT_EQ(reading.info.longName, "Talk");
    EXPECT_EQ(reading.info.topic, GetParam().topic);
    EXPECT_EQ(reading.info.scrambledPassword, GetParam().password);
    EXPECT_EQ(reading.privateFlagRead, GetParam().flagRead);
    EXPECT_EQ(reading.info.privateFlag, GetParam().flag);
}

// A record cut short yields an empty field, not the part that is there: length 5 followed by "ab"
// gives no topic, and nothing after it is read. FF FF, FF 00 and a lone FF all read as 255, since
// the second flag byte is ignored. The topic literal is split because "\x05ab" would be taken as
// one hex escape, and the strings with a zero byte pass their length because a plain literal would
// end there.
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

// Reading is not free of side effects: it creates both files when they are absent, and the new
// INFO.ID has no bytes at all rather than two empty records.
TEST(ReadChannelInfoTest, MissingFilesAreCreatedEmpty) {
    TempChatRoot chat;
    std::filesystem::create_directory(chat.data("TALK.CNL"));
    ChannelInfoReading reading = ReadChannelInfo(chat.dataDir(), "TALK.CNL");
    EXPECT_EQ(reading.info.longName, "");
    EXPECT_TRUE(FileExists(chat.data("TALK.CNL/INFO.ID")));
    EXPECT_TRUE(FileExists(chat.data("TALK.CNL/LONGNAME.ID")));
    EXPECT_EQ(ReadBytes(chat.data("TALK.CNL/INFO.ID")), "");
}

// The flag is written as 16 bits with the low byte first, so -1 becomes FF FF, while the 255 that
// reading returns for it becomes FF 00. Both still read as private because the first byte is the
// same.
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
    // The topic and password records take 1 + 4 bytes each, so the flag starts at offset 10.
    EXPECT_EQ(ReadBytes(chat.data("TALK.CNL/INFO.ID")).substr(10), std::string("\xff\0", 2));
}

// Saving a whole ChannelInfo still succeeds when a field does not fit: the 300-character topic is
// passed over in favour of the stored one, while the new flag is written. The password must read
// back intact, which it would not if the overlong topic had been written with a wrong length.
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

struct ChangeCase {
    const char* name;
    std::string before;  // INFO.ID as it stands
    // A field left as nullopt keeps its stored value; an empty string is a real change and clears
    // it.
    ChannelInfoChange change;
    std::string after;

    // Makes a failure show the case name instead of a dump of the raw bytes.
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

class ChannelInfoChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// Every byte the change does not touch is written back as it was.
TEST_P(ChannelInfoChangeTest, ChangesOnlyItsFieldAndKeepsTheOtherBytes) {
    const ChangeCase& c = GetParam();
    TempChatRoot chat;
    std::filesystem::create_directory(chat.data("TALK.CNL"));
    WriteBytes(chat.data("TALK.CNL/LONGNAME.ID"), Record("Talk"));
    WriteBytes(chat.data("TALK.CNL/INFO.ID"), c.before);
    ASSERT_EQ(SaveChannelInfo(chat.dataDir(), "TALK.CNL\\", c.change), kOk);
    EXPECT_EQ(ReadBytes(chat.data("TALK.CNL/INFO.ID")), c.after);
    EXPECT_EQ(ReadBytes(chat.data("TALK.CNL/LONGNAME.ID")), Record("Talk"));
}

// Ten bytes, 04 "news" 04 05 02 "PW", to which the cases append a flag.
const std::string kStored = Record("news") + Record(std::string("\x05\x02PW", 4));
const std::string kFF00("\xff\0", 2);
const std::string k0000("\0\0", 2);

// An incomplete file is completed on saving. A lone FF is written back as FF 00, an absent flag
// becomes 00 00, and a password cut short becomes an empty record, so that the new flag follows
// whole records.
INSTANTIATE_TEST_SUITE_P(
    Forms, ChannelInfoChangeTest,
    ::testing::Values(ChangeCase{"TopicKeepsPasswordAndFlagWrittenBack",
                                 kStored + kFF00,
                                 {"lunch", std::nullopt, std::nullopt},
                                 Record("lunch") + Record(std::string("\x05\x02PW", 4)) + kFF00},
                      ChangeCase{"PasswordKeepsTopicAndFlag",
                                 kStored + "\xff\xff",
                                 {std::nullopt, std::string("\x30\x01Q", 3), std::nullopt},
                                 Record("news") + Record(std::string("\x30\x01Q", 3)) + "\xff\xff"},
                      ChangeCase{"PrivateWritesBothFlagBytes",
                                 kStored + k0000,
                                 {std::nullopt, std::nullopt, std::int16_t{-1}},
                                 kStored + "\xff\xff"},
                      ChangeCase{"PublicAfterAFlagWrittenBack",
                                 kStored + kFF00,
                                 {std::nullopt, std::nullopt, std::int16_t{0}},
                                 kStored + k0000},
                      ChangeCase{"OneFlagByteOnly",
                                 kStored + "\xff",
                                 {"lunch", std::nullopt, std::nullopt},
                                 Record("lunch") + Record(std::string("\x05\x02PW", 4)) + kFF00},
                      ChangeCase{"EmptyFileIsAPublicChannel",
                                 "",
                                 {"lunch", std::nullopt, std::nullopt},
                                 Record("lunch") + Record("") + k0000},
                      ChangeCase{"CutInsideThePasswordKeepsNoFlag",
                                 Record("news") + "\x04" + "ab",
                                 {std::nullopt, std::nullopt, std::int16_t{-1}},
                                 Record("news") + Record("") + "\xff\xff"},
                      ChangeCase{"EmptyTopic",
                                 kStored + k0000,
                                 {std::string(), std::nullopt, std::nullopt},
                                 Record("") + Record(std::string("\x05\x02PW", 4)) + k0000}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike the save of a whole ChannelInfo, a change with an overlong field is refused outright with
// EMSGSIZE. The exclusive handle then makes a valid change fail, and the same change succeeds once
// it is closed, which shows the hold was the only obstacle.
TEST(ChannelInfoChangeTest, HeldFileOrTooLongFieldWritesNothing) {
    TempChatRoot chat;
    std::filesystem::create_directory(chat.data("TALK.CNL"));
    WriteBytes(chat.data("TALK.CNL/INFO.ID"), kStored + k0000);
    const ChannelInfoChange tooLong{std::string(256, 't'), std::nullopt, std::nullopt};
    EXPECT_EQ(SaveChannelInfo(chat.dataDir(), "TALK.CNL", tooLong), EMSGSIZE);
    FileHandle held;
    ASSERT_EQ(OpenFile(chat.data("TALK.CNL/INFO.ID"), OpenMode::ReadWriteExclusive, held), kOk);
    const ChannelInfoChange topic{"lunch", std::nullopt, std::nullopt};
    EXPECT_EQ(SaveChannelInfo(chat.dataDir(), "TALK.CNL", topic), kSharingViolation);
    held.close();
    // Compared before the last save, because that one does alter the file.
    EXPECT_EQ(ReadBytes(chat.data("TALK.CNL/INFO.ID")), kStored + k0000);
    EXPECT_EQ(SaveChannelInfo(chat.dataDir(), "TALK.CNL", topic), kOk);
}

}  // namespace
}  // namespace quorvel
