// The idle scans list a directory again only when its stamp moved, and
// read a file again only when its stat changed. Whatever another copy
// changes must still show, in each of the four scans, however the change
// leaves the entry: written in place with the size and the times kept,
// replaced by another file, or added and removed. With a handful of names
// it shows at the very next scan; with more names than a pass looks at,
// within the bound that scan's budget gives.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lobby/channel_list.h"
#include "lobby/lobby_list.h"
#include "store/sys_calls.h"
#include "tests/channel/channel_fixture.h"
#include "tests/support/forwarding_sys_calls.h"
#include "tests/support/sys_call_filter.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::Record;

enum class Scan { ChannelList, Lobby, Members, Information };

// What another copy does.
enum class Change {
    LongNameRewrittenInPlace,
    LongNameReplacedBySameSizeFile,
    TopicChangedByAMember,
    ChannelMadePrivateInPlace,
    NewChannel,
    ChannelRemoved,
    NewMember,
    NicknameRewrittenInHeader,
    HeaderReplacedBySameSizeFile,
    MemberSignedOff,
    StaleMailboxClaimed,
};

std::string ScanName(Scan scan) {
    switch (scan) {
        case Scan::ChannelList:
            return "ChannelList";
        case Scan::Lobby:
            return "Lobby";
        case Scan::Members:
            return "Members";
        case Scan::Information:
            return "Information";
    }
    return "";
}

// Writes bytes over the start of path in place, then puts the modification
// time back as it was: as a copy on a file system with coarse times, or a
// tool that keeps times, leaves it. Only the change time tells.
void RewriteInPlaceKeepingTimes(const std::string& path, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0) << path;
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    const std::array<struct timespec, 2> times{before.st_atim, before.st_mtim};
    ASSERT_EQ(futimens(fd, times.data()), 0);
    close(fd);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// Puts a new file with bytes (as long as the old content) under path by a
// rename, with the old file's modification time: only the inode tells.
void ReplaceKeepingSizeAndTimes(const std::string& path, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0) << path;
    ASSERT_EQ(static_cast<std::size_t>(before.st_size), bytes.size());
    const std::string fresh = path + ".new";
    test::WriteBytes(fresh, bytes);
    const std::array<struct timespec, 2> times{before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, fresh.c_str(), times.data(), 0), 0);
    ASSERT_EQ(rename(fresh.c_str(), path.c_str()), 0);
}

class IdleScansTest : public ChannelTest {
  protected:
    Copy* ann = nullptr;  // the copy whose scans are watched
    Copy* bob = nullptr;  // another copy, in the channel with Ann
    ChannelWindow* window = nullptr;
    std::string general;
    std::string old;
    ChannelList channels;
    LobbyList lobby;
    FileHandle claim;  // another copy's claim of a nickname, while it lasts
    std::chrono::steady_clock::time_point clock{};  // of the channel list and the lobby

    void SetUp() override {
        ChannelTest::SetUp();
        general = MakeChannel("General", "Talk");
        old = MakeChannel("Old", "Gone soon");
        bob = &SignOnAs("Bob", "bob");
        bob->Open(general);
        ann = &SignOnAs("Ann", "ann");
        window = &ann->Open(general);
        // Dan's program ended without signing off: both his mailboxes stay,
        // held by nobody, and he is listed under his nickname.
        test::WriteBytes(chat.data("DAN.CMM"), Record("dan (Win32)") + Record("Dan"));
        test::WriteBytes(InChannel(general, "DAN.CMM"), "");
    }

    std::string InChannel(const std::string& channel, const char* file) const {
        return chat.data(channel + "/" + file);
    }

    void Apply(Change change) {
        switch (change) {
            case Change::LongNameRewrittenInPlace:
                RewriteInPlaceKeepingTimes(InChannel(general, kLongNameFile), Record("Genteel"));
                break;
            case Change::LongNameReplacedBySameSizeFile:
                ReplaceKeepingSizeAndTimes(InChannel(general, kLongNameFile), Record("Generic"));
                break;
            case Change::TopicChangedByAMember:
                ASSERT_EQ(SaveChannelInfo(chat.dataDir(), general,
                                          ChannelInfoChange{std::string("Chatter"), {}, {}}),
                          kOk);
                break;
            case Change::ChannelMadePrivateInPlace:
                RewriteInPlaceKeepingTimes(InChannel(general, kInfoFile),
                                           Record("Talk") + Record("") + "\xff\xff");
                break;
            case Change::NewChannel:
                MakeChannel("Sales", "Deals");
                break;
            case Change::ChannelRemoved:
                std::filesystem::remove_all(chat.data(old));
                break;
            case Change::NewMember:
                SignOnAs("Carl", "carl").Open(general);
                break;
            case Change::NicknameRewrittenInHeader:
                RewriteInPlaceKeepingTimes(chat.data("BOB.CMM"),
                                           Record(bob->state.userName) + Record("Rob"));
                break;
            case Change::HeaderReplacedBySameSizeFile:
                ReplaceKeepingSizeAndTimes(chat.data("BOB.CMM"),
                                           Record(bob->state.userName) + Record("Bib"));
                break;
            case Change::MemberSignedOff:
                // His program ends the proper way: his windows leave, then
                // his personal mailbox goes.
                bob->windows.clear();
                SignOff(bob->state, bob->port);
                break;
            case Change::StaleMailboxClaimed:
                // For the moment of the claim nobody else can open it: a
                // lock, which leaves the file's stamp as it was.
                ASSERT_EQ(OpenFile(DataPath{chat.dataDir(), "DAN.CMM"},
                                   OpenMode::ReadWriteExclusive, claim),
                          kOk);
                break;
        }
    }

    // Each scan runs at its timer's time, as in a copy left running: what a
    // scan keeps may stand only once time has passed since it was read.
    ScanPass NextPass(int intervalMs) {
        clock += std::chrono::milliseconds(intervalMs);
        return ScanPass{clock, false};
    }

    std::string Run(Scan scan) {
        std::string shown;
        switch (scan) {
            case Scan::ChannelList:
                static_cast<void>(channels.RefreshChannelList(chat.dataDir(), 1,
                                                              NextPass(kChannelListIntervalMs)));
                for (const ChannelEntry& entry : channels.Channels()) {
                    shown += entry.DirName + "=" + entry.LongName + ":" + entry.Topic +
                             (entry.PrivateFlag != 0 ? "*" : "") + ";";
                }
                break;
            case Scan::Lobby:
                static_cast<void>(
                    lobby.RefreshLobby(chat.dataDir(), false, -1, NextPass(kLobbyIntervalMs)));
                for (const LobbyEntry& entry : lobby.Lobby()) {
                    shown += entry.MailboxName + "=" + entry.Nick + ":" + entry.UserName + ";";
                }
                break;
            case Scan::Members:
                ann->port.steadyNow += std::chrono::milliseconds(kTmrNamesIntervalMs);
                window->NamesTick();
                for (const MemberEntry& entry : window->members().entries()) {
                    shown += entry.Path + "=" + entry.Nick + ":" + entry.UserName + ";";
                }
                break;
            case Scan::Information:
                window->InfoTick();
                shown = window->caption();
                break;
        }
        return shown;
    }
};

struct ChangeCase {
    const char* name;
    Change change;
    std::vector<Scan> scans;  // the scans that show it
    const char* shows;        // a part of what they show afterwards, or
    const char* goes;         // a part that is gone afterwards
    // A file rewritten in place, as no copy does: it moves no directory,
    // so it shows when the scan's look at the files themselves falls due.
    bool inPlace = false;
};

// The passes within which a change in place shows on the two channels of
// the fixture: the channel list stamps one channel's files a pass, the
// information tick its files every kInfoFileLookEvery ticks.
int PassesForInPlace(Scan scan) { return scan == Scan::Information ? kInfoFileLookEvery : 2; }

const std::vector<ChangeCase>& Changes() {
    static const std::vector<ChangeCase> changes = {
        {"LongNameRewrittenInPlace",
         Change::LongNameRewrittenInPlace,
         {Scan::ChannelList, Scan::Information},
         "Genteel",
         nullptr,
         true},
        {"LongNameReplacedBySameSizeFile",
         Change::LongNameReplacedBySameSizeFile,
         {Scan::ChannelList, Scan::Information},
         "Generic",
         nullptr},
        {"TopicChangedByAMember",
         Change::TopicChangedByAMember,
         {Scan::ChannelList, Scan::Information},
         "Chatter",
         nullptr},
        {"ChannelMadePrivateInPlace",
         Change::ChannelMadePrivateInPlace,
         {Scan::Information},
         "(private)",
         nullptr,
         true},
        {"ChannelMadePrivateInPlace",
         Change::ChannelMadePrivateInPlace,
         {Scan::ChannelList},
         "Talk*",
         nullptr,
         true},
        {"NewChannel", Change::NewChannel, {Scan::ChannelList}, "Sales:Deals", nullptr},
        {"ChannelRemoved", Change::ChannelRemoved, {Scan::ChannelList}, nullptr, "OLD.CNL"},
        {"NewMember", Change::NewMember, {Scan::Lobby, Scan::Members}, "CARL.CMM=Carl", nullptr},
        {"NicknameRewrittenInHeader",
         Change::NicknameRewrittenInHeader,
         {Scan::Lobby, Scan::Members},
         "=Rob:",
         nullptr},
        {"HeaderReplacedBySameSizeFile",
         Change::HeaderReplacedBySameSizeFile,
         {Scan::Lobby, Scan::Members},
         "=Bib:",
         nullptr},
        {"MemberSignedOff",
         Change::MemberSignedOff,
         {Scan::Lobby, Scan::Members},
         nullptr,
         "BOB.CMM="},
        {"StaleMailboxClaimed", Change::StaleMailboxClaimed, {Scan::Members}, nullptr, "DAN.CMM="},
    };
    return changes;
}

struct ScanChange {
    Scan scan;
    const ChangeCase* change;
};

std::vector<ScanChange> AllScanChanges() {
    std::vector<ScanChange> cases;
    for (const ChangeCase& change : Changes()) {
        for (Scan scan : change.scans) cases.push_back({scan, &change});
    }
    return cases;
}

class ChangeShowsAtNextScan : public IdleScansTest,
                              public ::testing::WithParamInterface<ScanChange> {};

// What a copy changes shows at the next pass; what a file rewritten in place
// changes, within the passes its scan stamps the files in.
TEST_P(ChangeShowsAtNextScan, EvenAfterTheScanHasSettled) {
    const Scan scan = GetParam().scan;
    const ChangeCase& change = *GetParam().change;
    // Several idle scans first, so that whatever the scan keeps is kept.
    Run(scan);
    Run(scan);
    const std::string before = Run(scan);
    if (change.shows != nullptr) {
        ASSERT_EQ(before.find(change.shows), std::string::npos) << before;
    }
    if (change.goes != nullptr) {
        ASSERT_NE(before.find(change.goes), std::string::npos) << before;
    }

    Apply(change.change);
    // A lock moves no stamp: the member pass finds it once the look at
    // that member's lock falls due, and not before.
    if (change.change == Change::StaleMailboxClaimed) {
        EXPECT_EQ(Run(scan), before);
        ann->port.steadyNow += kLockLookInterval;
    }
    std::string after = Run(scan);
    for (int pass = 1; change.inPlace && pass < PassesForInPlace(scan); ++pass) {
        if (change.shows != nullptr && after.find(change.shows) != std::string::npos) break;
        after = Run(scan);
    }
    if (change.shows != nullptr) {
        EXPECT_NE(after.find(change.shows), std::string::npos) << after;
    }
    if (change.goes != nullptr) {
        EXPECT_EQ(after.find(change.goes), std::string::npos) << after;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScan, ChangeShowsAtNextScan, ::testing::ValuesIn(AllScanChanges()),
                         [](const ::testing::TestParamInfo<ScanChange>& info) {
                             return ScanName(info.param.scan) + "_" + info.param.change->name;
                         });

// Counts the opens of files (not of directories, which resolving a path
// and listing one take) and the reads, passing every call on.
class FileCalls final : public test::ForwardingSysCalls {
  public:
    FileCalls() : ForwardingSysCalls(Sys()) {}

    int fileOpens = 0;
    int reads = 0;
    int listings = 0;

    int openAt(int directory, const char* name, int flags, mode_t mode) override {
        if ((flags & (O_PATH | O_DIRECTORY)) == 0) ++fileOpens;
        return next().openAt(directory, name, flags, mode);
    }
    ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) override {
        ++reads;
        return next().pread(fd, buffer, count, offset);
    }
    ssize_t getDents(int fd, void* buffer, std::size_t size) override {
        ++listings;
        return next().getDents(fd, buffer, size);
    }
};

class UnchangedDirectory : public IdleScansTest, public ::testing::WithParamInterface<Scan> {};

// Once a scan has settled, a tick over files nobody touched reads none of
// them, opens none and lists no directory: the member pass looks at the
// locks of the others' personal mailboxes only every few seconds, and a
// directory whose stamp stands is not listed again.
TEST_P(UnchangedDirectory, IsNotReadAgain) {
    const Scan scan = GetParam();
    Run(scan);
    Run(scan);
    const std::string settled = Run(scan);

    FileCalls calls;
    std::string shown;
    {
        ScopedSysCalls counting(calls);
        shown = Run(scan);
    }
    EXPECT_EQ(shown, settled);
    EXPECT_EQ(calls.reads, 0);
    EXPECT_EQ(calls.fileOpens, 0);
    EXPECT_EQ(calls.listings, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryScan, UnchangedDirectory,
                         ::testing::Values(Scan::ChannelList, Scan::Lobby, Scan::Members,
                                           Scan::Information),
                         [](const ::testing::TestParamInfo<Scan>& info) {
                             return ScanName(info.param);
                         });

// With more channels, users and members than a pass looks at, a change
// that moves no directory (a topic, a rename in a header, a copy that died)
// still shows within the bound its scan states, and one that moves the
// directory (a new channel, a member gone) at the very next pass.
struct BoundCase {
    Scan scan;
    const ChangeCase* change;
    std::size_t lookedAtPerPass;  // 0: the change moves the directory
    int extraPasses;              // passes before a look may fall due at all
};

class ManyNamesTest : public IdleScansTest {
  protected:
    static constexpr int kExtra = 40;

    void SetUp() override {
        IdleScansTest::SetUp();
        for (int i = 0; i < kExtra; ++i) {
            const std::string nick = "Guest" + std::to_string(i);
            const std::string file = "GUEST" + std::to_string(i) + ".CMM";
            MakeChannel("Room " + std::to_string(i), "Topic " + std::to_string(i));
            test::WriteBytes(chat.data(file), Record(nick + " (Win32)") + Record(nick));
            test::WriteBytes(InChannel(general, file.c_str()), "");
        }
    }
};

class ManyNames : public ManyNamesTest, public ::testing::WithParamInterface<BoundCase> {};

const ChangeCase& ChangeNamed(const char* name) {
    for (const ChangeCase& change : Changes()) {
        if (std::string(change.name) == name) return change;
    }
    throw std::invalid_argument(name);
}

TEST_P(ManyNames, ChangeShowsWithinTheStatedBound) {
    const BoundCase& c = GetParam();
    for (int i = 0; i < 4; ++i) Run(c.scan);
    const std::string before = Run(c.scan);
    if (c.change->shows != nullptr) {
        ASSERT_EQ(before.find(c.change->shows), std::string::npos);
    }
    if (c.change->goes != nullptr) {
        ASSERT_NE(before.find(c.change->goes), std::string::npos);
    }

    Apply(c.change->change);
    // Every listed name: the channels, the data directory's mailboxes, or
    // the channel's members but Ann.
    const std::size_t names = 2 + kExtra + (c.scan == Scan::Lobby ? 1 : 0);
    const int bound =
        c.lookedAtPerPass == 0
            ? 1
            : c.extraPasses + static_cast<int>((names + c.lookedAtPerPass - 1) / c.lookedAtPerPass);
    int passes = 0;
    std::string after = before;
    const auto shown = [&] {
        return (c.change->shows == nullptr || after.find(c.change->shows) != std::string::npos) &&
               (c.change->goes == nullptr || after.find(c.change->goes) == std::string::npos);
    };
    while (!shown() && passes < 3 * bound) {
        after = Run(c.scan);
        ++passes;
    }
    EXPECT_TRUE(shown()) << after;
    EXPECT_LE(passes, bound);
}

const int kLockLookPasses = static_cast<int>(kLockLookInterval.count() / kTmrNamesIntervalMs);

INSTANTIATE_TEST_SUITE_P(
    Bounds, ManyNames,
    ::testing::Values(
        BoundCase{Scan::ChannelList, &ChangeNamed("TopicChangedByAMember"), kChannelLooksPerPass,
                  0},
        BoundCase{Scan::ChannelList, &ChangeNamed("LongNameRewrittenInPlace"),
                  kChannelFileLooksPerPass, 0},
        BoundCase{Scan::ChannelList, &ChangeNamed("NewChannel"), 0, 0},
        BoundCase{Scan::ChannelList, &ChangeNamed("ChannelRemoved"), 0, 0},
        BoundCase{Scan::Lobby, &ChangeNamed("NicknameRewrittenInHeader"), kLobbyLooksPerPass, 0},
        BoundCase{Scan::Lobby, &ChangeNamed("MemberSignedOff"), 0, 0},
        BoundCase{Scan::Members, &ChangeNamed("NicknameRewrittenInHeader"), kHeaderLooksPerPass, 0},
        BoundCase{Scan::Members, &ChangeNamed("MemberSignedOff"), 0, 0},
        BoundCase{Scan::Members, &ChangeNamed("StaleMailboxClaimed"), kLockLooksPerPass,
                  kLockLookPasses}),
    [](const ::testing::TestParamInfo<BoundCase>& info) {
        return ScanName(info.param.scan) + "_" + info.param.change->name;
    });

struct PassCeiling {
    Scan scan;
    int most;  // calls of one settled pass, whatever the number of names
};

class SettledPassCost : public ManyNamesTest, public ::testing::WithParamInterface<PassCeiling> {};

// A settled pass over 42 channels, 43 mailboxes or 41 other members costs
// one look at the directory and its budget of looks, no more: the stamp of
// the data directory, looked at once for the pass; for each channel looked
// at, a stat of its directory, and for the one whose files are due, a look
// at its directory's name and its two files as well; a stat per mailbox;
// for the members, a stat per header and the opens of the locks due; for
// the information tick, its channel's directory, and the files at their
// turn. The figures are what a hundred copies each pay
// about every second.
TEST_P(SettledPassCost, StaysUnderItsCeiling) {
    const Scan scan = GetParam().scan;
    for (int i = 0; i < 5; ++i) Run(scan);
    int most = 0;
    // Over enough passes for every lock look to fall due once.
    for (int pass = 0; pass < 2 * kLockLookPasses; ++pass) {
        SysCallFilter counter;
        {
            ScopedSysCalls counting(counter);
            Run(scan);
        }
        most = std::max(most, static_cast<int>(counter.total()));
    }
    EXPECT_LE(most, GetParam().most);
}

INSTANTIATE_TEST_SUITE_P(
    EveryScan, SettledPassCost,
    ::testing::Values(PassCeiling{Scan::ChannelList, 10}, PassCeiling{Scan::Lobby, 12},
                      PassCeiling{Scan::Members, 18}, PassCeiling{Scan::Information, 5}),
    [](const ::testing::TestParamInfo<PassCeiling>& info) { return ScanName(info.param.scan); });

struct RemovedFile {
    Scan scan;
    const char* file;
};

class InformationFileRemoved : public IdleScansTest,
                               public ::testing::WithParamInterface<RemovedFile> {};

// Reading a channel opens its information files creating them, so a file
// removed under a settled scan is made again by its next tick, empty, as
// the reading open always did; what the scan kept must not stand in for it.
TEST_P(InformationFileRemoved, IsMadeAgainByTheNextScan) {
    const Scan scan = GetParam().scan;
    Run(scan);
    Run(scan);
    Run(scan);
    const std::string path = InChannel(general, GetParam().file);
    ASSERT_TRUE(std::filesystem::remove(path));

    Run(scan);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

INSTANTIATE_TEST_SUITE_P(BothReaders, InformationFileRemoved,
                         ::testing::Values(RemovedFile{Scan::ChannelList, kLongNameFile},
                                           RemovedFile{Scan::ChannelList, kInfoFile},
                                           RemovedFile{Scan::Information, kLongNameFile},
                                           RemovedFile{Scan::Information, kInfoFile}),
                         [](const ::testing::TestParamInfo<RemovedFile>& info) {
                             std::string name = ScanName(info.param.scan) + "_" + info.param.file;
                             name.erase(name.find('.'), 1);
                             return name;
                         });

}  // namespace
}  // namespace quorvel
