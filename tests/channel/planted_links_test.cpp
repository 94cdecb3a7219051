// Links planted on the share, before a join or while a window is open: a
// whole session (join, ticks, a line sent, leaving, closing the program)
// never writes, creates or deletes anything outside the data directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "channel/channel_window.h"
#include "core/channel_store.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::ReadBytes;
using test::TempChatRoot;
using test::WriteBytes;

namespace fs = std::filesystem;

// The files a link could lead to: a directory of the user's own that looks
// like a channel, with a mailbox of each name and both information files.
const std::map<std::string, std::string> kVictims = {
    {"ANN.CMM", "ann's file"},
    {"BOB.CMM", "bob's file"},
    {"INFO.ID", "info file"},
    {"LONGNAME.ID", "long name"},
    {"NOTES.TXT", "nothing to do with chat"},
};

struct LinkCase {
    const char* name;
    // Plants links in the data directory (data, ending in a separator) to victims (a directory path
    // ending in a separator); channel is the existing channel's directory.
    std::function<void(const std::string& data, const std::string& channel,
                       const std::string& victims)>
        beforeJoin;
    std::function<void(const std::string& data, const std::string& channel,
                       const std::string& victims)>
        whileJoined;
    // The directory Ann's window is opened on; empty for the channel itself.
    std::string openOn;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

void Link(const std::string& target, const std::string& at) {
    ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at;
}

// Swaps an entry for a link, keeping what was there under another name.
void Swap(const std::string& at, const std::string& target) {
    fs::rename(at, at + ".OLD");
    Link(target, at);
}

class PlantedLinks : public ChannelTest, public ::testing::WithParamInterface<LinkCase> {
  protected:
    static void ExpectVictimsUntouched(const std::string& victims) {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(victims)) {
            found[entry.path().filename().string()] = ReadBytes(entry.path().string());
        }
        EXPECT_EQ(found, kVictims);
    }
};

TEST_P(PlantedLinks, NothingOutsideTheDataDirectoryIsTouched) {
    const LinkCase& c = GetParam();
    TempChatRoot elsewhere;
    const std::string victims = elsewhere.data("");
    for (const auto& [name, bytes] : kVictims) WriteBytes(victims + name, bytes);

    const std::string channel = MakeChannel("General", "Chat");
    if (c.beforeJoin) c.beforeJoin(chat.data(""), channel, victims);

    Copy& bob = SignOnAs("Bob", "bob");
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& bobWindow = bob.Open(channel);
    ChannelWindow& window = ann.Open(c.openOn.empty() ? channel : c.openOn);
    if (c.whileJoined) c.whileJoined(chat.data(""), channel, victims);

    for (ChannelWindow* each : {&window, &bobWindow}) {
        static_cast<void>(each->InfoTick());
        static_cast<void>(each->NamesTick());
        static_cast<void>(each->ReceiveTick());
        static_cast<void>(each->PressEnter("hello"));
        static_cast<void>(each->ReceiveTick());
    }
    // Ann leaves first (dismissing a refusal leaves too), then Bob, the last
    // member, closes his program and takes the channel with him.
    window.Leave();
    EXPECT_TRUE(ann.program.UnloadMainWindow(false));
    EXPECT_TRUE(bob.program.UnloadMainWindow(false));

    ExpectVictimsUntouched(victims);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedLinks,
    ::testing::Values(
        LinkCase{"ChannelDirectoryIsALink",
                 [](const std::string& data, const std::string&, const std::string& victims) {
                     Link(victims, data + "LINKED.CNL");
                 },
                 nullptr, "LINKED.CNL"},
        LinkCase{"ChannelDirectoryIsALinkInOtherCase",
                 [](const std::string& data, const std::string&, const std::string& victims) {
                     Link(victims, data + "linked.cnl");
                 },
                 nullptr, "LINKED.CNL"},
        LinkCase{
            "MemberMailboxIsALink",
            [](const std::string& data, const std::string& channel, const std::string& victims) {
                Link(victims + "ANN.CMM", data + channel + "/ANN.CMM");
            },
            nullptr, ""},
        LinkCase{
            "InformationFilesAreLinks",
            [](const std::string& data, const std::string& channel, const std::string& victims) {
                Swap(data + channel + "/INFO.ID", victims + "INFO.ID");
                Swap(data + channel + "/LONGNAME.ID", victims + "LONGNAME.ID");
            },
            nullptr, ""},
        LinkCase{
            "ChannelSwappedWhileJoined", nullptr,
            [](const std::string& data, const std::string& channel, const std::string& victims) {
                fs::rename(data + channel, data + "AWAY.CNL");
                Link(victims, data + channel);
            },
            ""},
        LinkCase{
            "MemberMailboxSwappedWhileJoined", nullptr,
            [](const std::string& data, const std::string& channel, const std::string& victims) {
                Swap(data + channel + "/ANN.CMM", victims + "ANN.CMM");
                Swap(data + channel + "/BOB.CMM", victims + "BOB.CMM");
            },
            ""},
        LinkCase{
            "InformationFilesSwappedWhileJoined", nullptr,
            [](const std::string& data, const std::string& channel, const std::string& victims) {
                Swap(data + channel + "/INFO.ID", victims + "INFO.ID");
                Swap(data + channel + "/LONGNAME.ID", victims + "LONGNAME.ID");
            },
            ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Joining by name goes through the channel list's lookup: a planted
// directory that is a link is not taken for the channel, and nothing is made
// through it.
TEST_F(ChannelTest, JoiningByNameNeverCreatesThroughALink) {
    TempChatRoot elsewhere;
    const std::string victims = elsewhere.data("");
    Link(victims, chat.data("LINKED.CNL"));
    struct Opener : ChannelWindowOpener {
        void OpenChannelWindow(const std::string& /*channelDir*/) override {}
    } opener;
    test::FakePort port;
    std::string dirName;
    std::string name = "linked";
    JoinChannel(chat.dataDir(), dirName, name, port, opener);
    // Whatever window it leads to refuses the join (see above).
    EXPECT_TRUE(fs::is_empty(victims));
}

}  // namespace
}  // namespace quorvel
