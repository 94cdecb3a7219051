// The channel information refresh: caption and private tick from the files.
#include <gtest/gtest.h>

#include "channel/channel_window.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::Record;
using test::WriteBytes;

// One INFO.ID given byte for byte, with the caption and tick a newly opened window must draw from
// it. The channel's long name comes from its own file and is "General" in each case.
struct CaptionCase {
    const char* name;
    // Raw bytes rather than a ChannelInfo, so that a case can also hold a file that is empty or
    // breaks off early.
    std::string infoBytes;  // the whole of INFO.ID
    const char* caption;
    bool privateTicked;
};

class CaptionTest : public ChannelTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionTest, CaptionAndPrivateTickFollowTheFiles) {
    const CaptionCase& c = GetParam();
    const std::string dir = MakeChannel("General");
    // Replaces what MakeChannel wrote. It has to happen before Open, whose first read sets the
    // caption checked below.
    WriteBytes(chat.data(dir + "/INFO.ID"), c.infoBytes);
    Copy& ann = SignOnAs("Ann", "ann");
    // Lets the private cases join without a password question, for which this test queues no
    // answer.
    ann.state.rights.joinPrivate = 1;
    ChannelWindow& window = ann.Open(dir);

    EXPECT_EQ(window.caption(), c.caption);
    EXPECT_EQ(window.privateTicked(), c.privateTicked);
}

// The flag is the last two bytes, low byte first: FF FF is -1 and FF 00 is 255, and either one
// ticks private. FlagCutOff ends after the password, so no flag is read and the tick stays off.
// The zero flags need std::string with a length of 2, because a plain literal would end at its
// first zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionTest,
    ::testing::Values(
        CaptionCase{"Public", Record("Chat") + Record("") + std::string("\0\0", 2), "General: Chat",
                    false},
        CaptionCase{"PrivateWrittenByTheDialog", Record("Chat") + Record("") + "\xFF\xFF",
                    "General: Chat (private)", true},
        CaptionCase{"PrivateWrittenBackByAWindow",
                    Record("Chat") + Record("") + std::string("\xFF\0", 2),
                    "General: Chat (private)", true},
        CaptionCase{"EmptyTopic", Record("") + Record("") + std::string("\0\0", 2),
                    "General: ", false},
        CaptionCase{"EmptyFile", "", "General: ", false},
        CaptionCase{"FlagCutOff", Record("Chat") + Record("pw"), "General: Chat", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Open has already read the files, so the first tick finds nothing new. The tick after the save
// returns true once, and the next one compares with the updated caption and returns false.
TEST_F(ChannelTest, InfoTickReportsOnlyAChangedCaption) {
    const std::string dir = MakeChannel("General", "Chat");
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);

    EXPECT_FALSE(window.InfoTick());
    ASSERT_EQ(SaveChannelInfo(chat.dataDir(), dir, ChannelInfo{"General", "New topic", "", -1}),
              kOk);
    EXPECT_TRUE(window.InfoTick());
    EXPECT_EQ(window.caption(), "General: New topic (private)");
    EXPECT_TRUE(window.privateTicked());
    EXPECT_EQ(window.state().Topic, "New topic");
    EXPECT_FALSE(window.InfoTick());
}

TEST_F(ChannelTest, RemovedInformationFilesReadEmptyAndKeepThePrivateState) {
    const std::string dir = MakeChannel("General", "Chat", -1);
    Copy& ann = SignOnAs("Ann", "ann");
    ann.state.rights.joinPrivate = 1;
    ChannelWindow& window = ann.Open(dir);
    ASSERT_EQ(window.caption(), "General: Chat (private)");

    ASSERT_EQ(DeleteFile(chat.data(dir + "/INFO.ID")), kOk);
    ASSERT_EQ(DeleteFile(chat.data(dir + "/LONGNAME.ID")), kOk);
    EXPECT_TRUE(window.InfoTick());

    // An empty name, ": ", an empty topic and " (private)" are joined, hence the two spaces. An
    // empty INFO.ID has no flag to read, so the tick keeps the value it had before the files went.
    EXPECT_EQ(window.caption(), ":  (private)");
    EXPECT_TRUE(window.privateTicked());
    // Reading creates them again, empty, as every reader does.
    EXPECT_EQ(DataBytes(dir + "\\INFO.ID"), "");
    EXPECT_EQ(DataBytes(dir + "\\LONGNAME.ID"), "");
}

}  // namespace
}  // namespace quorvel
