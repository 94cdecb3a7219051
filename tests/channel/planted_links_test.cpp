// Links planted on the share, before a join or while a window is open: a
// whole session (join, ticks, a line sent, leaving, closing the program)
// never writes, creates or deletes anything outside the data directory.
// Symbolic links, hard links and a directory mounted below the data
// directory all lead out of it.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "channel/channel_window.h"
#include "channel/control_message.h"
#include "core/channels/channel_store.h"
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
    {"CHAT.LOG", "the administrator's own log\r\n"},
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

// A second name for target; the share and the victims lie on one file
// system, as a user's home and a chat root on one disk do.
void HardLink(const std::string& target, const std::string& at) {
    ASSERT_EQ(link(target.c_str(), at.c_str()), 0) << at;
}

// Swaps an entry for a link, keeping what was there under another name.
void Swap(const std::string& at, const std::string& target) {
    fs::rename(at, at + ".OLD");
    Link(target, at);
}

void SwapForHardLink(const std::string& at, const std::string& target) {
    fs::rename(at, at + ".OLD");
    HardLink(target, at);
}

// Anybody may append a PING to a live copy's mailbox: its answer goes to
// the reply path, which names a planted link.
void PingAnnWithReplyPath(const std::string& data, const std::string& channel,
                          const std::string& replyPath) {
    const Delivery sent =
        DeliverRecord(data, channel + "\\ANN.CMM", PingRecord(replyPath, "Mallory"));
    ASSERT_TRUE(sent.delivered()) << sent.error;
}

// Every victim is there, byte for byte as it was, and nothing was added.
void ExpectVictimsUnchanged(const std::string& victims) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(victims)) {
        found[entry.path().filename().string()] = ReadBytes(entry.path().string());
    }
    EXPECT_EQ(found, kVictims);
}

class PlantedLinks : public ChannelTest, public ::testing::WithParamInterface<LinkCase> {};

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

    ExpectVictimsUnchanged(victims);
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
            ""},
        LinkCase{"JoinLogIsAHardLink",
                 [](const std::string& data, const std::string&, const std::string& victims) {
                     HardLink(victims + "CHAT.LOG", data + "CHAT.LOG");
                 },
                 nullptr, ""},
        LinkCase{
            "MemberMailboxIsAHardLink",
            [](const std::string& data, const std::string& channel, const std::string& victims) {
                HardLink(victims + "ANN.CMM", data + channel + "/ANN.CMM");
            },
            nullptr, ""},
        LinkCase{
            "PingReplyPathIsAHardLink", nullptr,
            [](const std::string& data, const std::string& channel, const std::string& victims) {
                HardLink(victims + "BOB.CMM", data + channel + "/HL.CMM");
                PingAnnWithReplyPath(data, channel, channel + "\\HL.CMM");
            },
            ""},
        LinkCase{
            "MemberMailboxSwappedForAHardLinkWhileJoined", nullptr,
            [](const std::string& data, const std::string& channel, const std::string& victims) {
                SwapForHardLink(data + channel + "/ANN.CMM", victims + "ANN.CMM");
                SwapForHardLink(data + channel + "/BOB.CMM", victims + "BOB.CMM");
            },
            ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A personal mailbox that is a second name of somebody's file: the claim
// refuses it as taken, the user picks another nickname, and the file is
// never written.
TEST_F(ChannelTest, PersonalMailboxThatIsAHardLinkIsNeverClaimed) {
    TempChatRoot elsewhere;
    const std::string victims = elsewhere.data("");
    for (const auto& [name, bytes] : kVictims) WriteBytes(victims + name, bytes);
    HardLink(victims + "ANN.CMM", chat.data("ANN.CMM"));

    Copy ann;
    ann.port.textAnswers = {std::string("Anna")};
    SignOnInputs inputs{install.root(), "Ann", Platform{"Win32", [] {
                                                            return NetUser{"ann", "Default"};
                                                        }}};
    ASSERT_EQ(SignOn(inputs, ann.port, ann.state), SignOnOutcome::SignedOn);
    EXPECT_EQ(ann.state.personalMailboxName, "ANNA.CMM");
    ASSERT_FALSE(ann.port.messages.empty());
    EXPECT_EQ(ann.port.messages[0].text, "That nickname is not available, try another one");
    EXPECT_TRUE(ann.program.UnloadMainWindow(false));
    ExpectVictimsUnchanged(victims);
    EXPECT_EQ(fs::hard_link_count(chat.data("ANN.CMM")), 2U);
}

// Something an account that can write the share cannot do without the
// administrator, but that the store must not follow either: a directory of
// somebody's mounted below the data directory. The mount is made in a
// mount namespace of the test's own, in a child process.
TEST_F(ChannelTest, DirectoryMountedBelowTheDataDirectoryIsNeverWritten) {
    TempChatRoot elsewhere;
    const std::string victims = elsewhere.data("");
    for (const auto& [name, bytes] : kVictims) WriteBytes(victims + name, bytes);
    const std::string mounted = chat.data("MNT.CNL");
    fs::create_directory(mounted);

    // The store keeps the directories it resolved open, and a directory
    // opened before the mount namespace was made leads through the old
    // namespace's mounts: nothing is resolved before the mount.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(victims.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            _exit(77);
        }
        const std::string channel = MakeChannel("General");
        Copy& bob = SignOnAs("Bob", "bob");
        Copy& ann = SignOnAs("Ann", "ann");
        ChannelWindow& bobWindow = bob.Open(channel);
        JoinOutcome outcome{};
        ann.Open("MNT.CNL", &outcome);
        EXPECT_EQ(outcome, JoinOutcome::MailboxFailed);
        // A PING answer to a mailbox in the mounted directory, and a
        // delivery straight to one.
        ASSERT_TRUE(DeliverRecord(chat.dataDir(), channel + "\\BOB.CMM",
                                  PingRecord("MNT.CNL\\BOB.CMM", "Mallory"))
                        .delivered());
        static_cast<void>(bobWindow.ReceiveTick());
        EXPECT_EQ(DeliverRecord(chat.dataDir(), "MNT.CNL\\ANN.CMM", "<Mallory> hi").error,
                  StoreResult(ELOOP));
        EXPECT_EQ(DeleteFile(DataPath{chat.dataDir(), "MNT.CNL\\NOTES.TXT"}), StoreResult(ELOOP));
        EXPECT_TRUE(bob.program.UnloadMainWindow(false));
        EXPECT_TRUE(ann.program.UnloadMainWindow(false));
        _exit(HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "this account may not mount here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ExpectVictimsUnchanged(victims);
}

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
    EXPECT_EQ(JoinChannel(chat.dataDir(), dirName, name, port, opener), ChannelJoin::Opened);
    // Whatever window it leads to refuses the join (see above).
    EXPECT_TRUE(fs::is_empty(victims));
}

}  // namespace
}  // namespace quorvel
