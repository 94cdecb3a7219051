// Two copies on two machines, one chat root on a real distributed file
// system: each copy works through a client mount of its own, with its own
// caches, and sees the other only through the server. They sign on, meet in
// a channel, talk, ping, change the topic, kick and leave, and every file
// that passed between them reads the same through both mounts.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/channels/channel_store.h"
#include "core/channels/password.h"
#include "core/session/signon.h"
#include "lobby/channel_list.h"
#include "lobby/lobby_list.h"
#include "store/store.h"
#include "tests/channel/channel_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/shared_mounts.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::Copy;
using test::ReadBytes;
using test::SharedEngine;
using test::SharedMounts;

// Runs tick until done holds; a client's caches may hold another machine's
// write back for a while, never for ever.
bool TickUntil(const std::function<void()>& tick, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        tick();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool Shows(const ChannelWindow& window, const std::string& text) {
    return window.messageArea().text().find(text) != std::string::npos;
}

// A public line from each side, then Bob pings Ann and her copy answers
// through the server.
void TalkAndPing(ChannelWindow& annWindow, ChannelWindow& bobWindow) {
    // A public line from each side.
    annWindow.PressEnter("hello from mount A");
    ASSERT_TRUE(TickUntil([&] { bobWindow.ReceiveTick(); },
                          [&] { return Shows(bobWindow, "<Ann> hello from mount A"); }));
    bobWindow.PressEnter("and hello from mount B");
    ASSERT_TRUE(TickUntil([&] { annWindow.ReceiveTick(); },
                          [&] { return Shows(annWindow, "<Bob> and hello from mount B"); }));

    // Bob pings Ann.
    bobWindow.members().SetSelectedIndex(1);
    bobWindow.UserMenuPing();
    ASSERT_TRUE(TickUntil(
        [&] {
            annWindow.ReceiveTick();
            bobWindow.ReceiveTick();
        },
        [&] { return Shows(bobWindow, "Pong: Ann"); }));
    EXPECT_TRUE(Shows(annWindow, "Ping, Pong"));
}

class CrossMountSession : public ::testing::TestWithParam<SharedEngine> {
  protected:
    void SetUp() override {
        volume = GetParam().make(2);
        if (!volume->ready()) return;
        ASSERT_TRUE(test::MakeChatRoot(*volume));
        // Ann may kick; her copy runs under this test's own account, so her
        // orders are believed.
        test::WriteBytes(volume->path(0) + "QUORVEL.INI",
                         "[Users]\r\n" + test::OwnLogin() + "=0;3;0;0;0;0;0;1;0;1;0;\r\n");
    }

    void TearDown() override {
        ann.reset();
        bob.reset();
        volume.reset();
    }

    std::unique_ptr<Copy> SignOnThrough(int mount, const std::string& nickname,
                                        const std::string& login, SignOnOutcome expected) {
        auto copy = std::make_unique<Copy>();
        // The chat root is the program's own directory when no local
        // settings file names another.
        SignOnInputs inputs{volume->path(mount), nickname,
                            Platform{"Win32", [login] {
                                         return NetUser{login, "Default"};
                                     }}};
        EXPECT_EQ(SignOn(inputs, copy->port, copy->state), expected) << nickname;
        return copy;
    }

    // Ann makes the channel through her machine and opens a window on it,
    // as the lobby line does; gives the channel's directory.
    std::string AnnOpens(const std::string& longName, ChannelWindow*& window) {
        struct NoWindow : ChannelWindowOpener {
            void OpenChannelWindow(const std::string& /*channelDir*/) override {}
        } opener;
        std::string dir;
        std::string name = longName;
        EXPECT_TRUE(WindowOpened(JoinChannel(ann->state.dataDir, dir, name, ann->port, opener)));
        window = &ann->Open(dir);
        return dir;
    }

    // Bob's window on the channel, opened as soon as his machine sees its
    // information; null when it never joins.
    ChannelWindow* BobJoinsWhenSeen(const std::string& dir) {
        ChannelWindow* window = nullptr;
        const bool joined = TickUntil(
            [&] {
                if (window == nullptr && FileExists(bob->state.dataDir + dir + "\\INFO.ID"))
                    window = &bob->Open(dir);
            },
            [&] { return window != nullptr && window->joined(); });
        return joined ? window : nullptr;
    }

    // Ann (through mount A, allowed to kick) and Bob (through mount B) sign
    // on, and both have a window on the channel Lunch that sees the other.
    void BothInLunch(ChannelWindow*& annWindow, ChannelWindow*& bobWindow) {
        ann = SignOnThrough(0, "Ann", test::OwnLogin(), SignOnOutcome::SignedOn);
        bob = SignOnThrough(1, "Bob", "bob", SignOnOutcome::SignedOn);
        const std::string dir = AnnOpens("Lunch", annWindow);
        ASSERT_EQ(dir, "LUNCH.CNL");
        bobWindow = BobJoinsWhenSeen(dir);
        ASSERT_NE(bobWindow, nullptr);
        for (ChannelWindow* window : {annWindow, bobWindow}) {
            ASSERT_TRUE(TickUntil([] {},
                                  [window] {
                                      window->NamesTick();
                                      return window->members().items().size() == 2U;
                                  }));
        }
    }

    // A file below DATA as mount number sees it.
    std::string Bytes(int mount, const std::string& path) const {
        return ReadBytes(volume->path(mount) + "DATA/" + path);
    }

    // What passed between them reads the same through both machines.
    void ExpectSameThroughBoth(const std::string& dir) const {
        for (const std::string& file :
             {dir + "/ANN.CMM", dir + "/INFO.ID", std::string("CHAT.LOG")}) {
            SCOPED_TRACE(file);
            EXPECT_TRUE(TickUntil([] {}, [&] { return Bytes(0, file) == Bytes(1, file); }));
            if (!volume->serverView().empty()) {
                EXPECT_EQ(Bytes(0, file), ReadBytes(volume->serverView() + "DATA/" + file));
            }
        }
        EXPECT_NE(Bytes(1, dir + "/ANN.CMM").find("<Bob> and hello from mount B"),
                  std::string::npos);
        const std::string log = Bytes(1, "CHAT.LOG");
        EXPECT_NE(log.find(", Ann\r\n"), std::string::npos);
        EXPECT_NE(log.find(", Bob\r\n"), std::string::npos);
    }

    std::unique_ptr<SharedMounts> volume;
    std::unique_ptr<Copy> ann;
    std::unique_ptr<Copy> bob;
};

TEST_P(CrossMountSession, TwinSignOnIsRefusedAndAKilledCopysNameIsFree) {
    QUORVEL_REQUIRE_BED(*volume);
    ann = SignOnThrough(0, "John", "john", SignOnOutcome::SignedOn);
    // The same nick file name through the other machine: refused, and the
    // refusal leaves the holder's header alone.
    bob = SignOnThrough(1, "JOHN", "other", SignOnOutcome::Cancelled);
    EXPECT_EQ(bob->port.messages.size(), 1U);
    const std::string header = Bytes(0, "JOHN.CMM");
    EXPECT_NE(header.find("john (Win32)"), std::string::npos);
    EXPECT_TRUE(TickUntil([] {}, [&] { return Bytes(1, "JOHN.CMM") == header; }));
    // A copy that goes without signing off holds nothing any more.
    ann->state.personalMailbox.close();
    std::unique_ptr<Copy> again = SignOnThrough(1, "JOHN", "other", SignOnOutcome::SignedOn);
    EXPECT_TRUE(TickUntil(
        [] {}, [&] { return Bytes(0, "JOHN.CMM").find("other (Win32)") != std::string::npos; }));
}

TEST_P(CrossMountSession, TwoMachinesTalkPingChangeTheTopicKickAndLeave) {
    QUORVEL_REQUIRE_BED(*volume);
    ChannelWindow* annOpened = nullptr;
    ChannelWindow* bobWindow = nullptr;
    ASSERT_NO_FATAL_FAILURE(BothInLunch(annOpened, bobWindow));
    ASSERT_TRUE(annOpened != nullptr && bobWindow != nullptr);
    ChannelWindow& annWindow = *annOpened;
    const std::string dir = "LUNCH.CNL";

    ASSERT_NO_FATAL_FAILURE(TalkAndPing(annWindow, *bobWindow));

    // Ann changes the topic; Bob's information tick finds it.
    ann->port.textAnswers.emplace_back("lunch at noon");
    annWindow.ChannelMenuTopic();
    ASSERT_TRUE(TickUntil([&] { bobWindow->InfoTick(); },
                          [&] { return bobWindow->state().Topic == "lunch at noon"; }));

    // Ann kicks Bob off the channel; his window goes.
    annWindow.members().SetSelectedIndex(1);
    ann->dialogs.kickAnswers.emplace_back(KickChoice{KickSeverity::OffChannel, "lunch is over"});
    annWindow.UserMenuKick();
    ReceiveOutcome kicked = ReceiveOutcome::None;
    ASSERT_TRUE(TickUntil([&] { kicked = bobWindow->ReceiveTick(); },
                          [&] { return kicked == ReceiveOutcome::CloseWindow; }));
    EXPECT_EQ(bob->port.kickNotices, std::vector<std::string>{"Ann(2): lunch is over"});
    // What the window does when its tick says so.
    bobWindow->Leave();
    EXPECT_TRUE(
        TickUntil([&] { annWindow.ReceiveTick(); },
                  [&] { return annWindow.pendingAnswers().outstanding(AnswerKind::Kick) == 0; }));

    ExpectSameThroughBoth(dir);

    // The last one out removes the channel, seen from the other machine.
    annWindow.Leave();
    EXPECT_TRUE(TickUntil([] {}, [&] { return !FileExists(bob->state.dataDir + dir); }));
}

// Once a window's machine has heard that its mailbox is not empty, a line
// the other machine sent is there at the first look after its delivery came
// back, whatever the client still holds of the mailbox (a GlusterFS client
// on the volume's defaults keeps the old size for up to a second).
TEST_P(CrossMountSession, AWindowReadsTheOtherMachinesLineAtItsFirstLook) {
    QUORVEL_REQUIRE_BED(*volume);
    ChannelWindow* annWindow = nullptr;
    ChannelWindow* bobWindow = nullptr;
    ASSERT_NO_FATAL_FAILURE(BothInLunch(annWindow, bobWindow));
    ASSERT_TRUE(annWindow != nullptr && bobWindow != nullptr);
    // A read past the client's end starts below it: none can be made while
    // the client holds the mailbox as empty, so the first line may wait.
    bobWindow->PressEnter("first from mount B");
    ASSERT_TRUE(TickUntil([&] { static_cast<void>(annWindow->ReceiveTick()); },
                          [&] { return Shows(*annWindow, "<Bob> first from mount B"); }));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string line = "line " + std::to_string(round) + " from mount B";
        bobWindow->PressEnter(line);
        EXPECT_TRUE(annWindow->LookAtMailbox());
        static_cast<void>(annWindow->ReceiveTick());
        EXPECT_TRUE(Shows(*annWindow, "<Bob> " + line));
    }
}

bool Lists(const std::vector<MemberListItem>& items, const std::string& text) {
    return std::any_of(items.begin(), items.end(),
                       [&](const MemberListItem& item) { return item.text == text; });
}

// What one machine makes, the other's lists show: a user in the lobby, a
// channel in the channel list, a member and his new nickname in the member
// list and the lobby.
TEST_P(CrossMountSession, ListsShowWhatTheOtherMachineMade) {
    QUORVEL_REQUIRE_BED(*volume);
    ann = SignOnThrough(0, "Ann", "ann", SignOnOutcome::SignedOn);
    bob = SignOnThrough(1, "Bob", "bob", SignOnOutcome::SignedOn);
    LobbyList lobby;
    const auto lobbyShows = [&](const std::string& nick) {
        return [&lobby, &nick, this] {
            static_cast<void>(lobby.ReadLobby(bob->state.dataDir, false));
            return std::any_of(lobby.Lobby().begin(), lobby.Lobby().end(),
                               [&](const LobbyEntry& entry) { return entry.Nick == nick; });
        };
    };
    EXPECT_TRUE(TickUntil([] {}, lobbyShows("Ann")));

    ChannelWindow* annWindow = nullptr;
    const std::string dir = AnnOpens("Lunch", annWindow);
    ChannelList channels;
    EXPECT_TRUE(TickUntil(
        [] {},
        [&] {
            static_cast<void>(channels.ReadChannels(bob->state.dataDir));
            return std::any_of(channels.Channels().begin(), channels.Channels().end(),
                               [](const ChannelEntry& entry) { return entry.LongName == "Lunch"; });
        }));

    ChannelWindow& bobWindow = bob->Open(dir);
    ASSERT_TRUE(bobWindow.joined());
    EXPECT_TRUE(TickUntil([&] { bobWindow.NamesTick(); },
                          [&] { return Lists(bobWindow.members().items(), "Ann"); }));
    ASSERT_TRUE(ChangeNick(ann->state, ann->port, "Annie", [](const std::string&) {}));
    EXPECT_TRUE(TickUntil([&] { bobWindow.NamesTick(); },
                          [&] { return Lists(bobWindow.members().items(), "Annie"); }));
    EXPECT_TRUE(TickUntil([] {}, lobbyShows("Annie")));
    annWindow->Leave();
}

// Ann's machine changes the topic over and over while Bob's changes the
// password: each rewrite reads the file under the rewrite lock and renames
// a new one in, so each must find the other's latest change through its own
// client, whatever that client last cached of the name.
TEST_P(CrossMountSession, InformationRewrittenFromBothMachinesAtOnceKeepsBothFields) {
    QUORVEL_REQUIRE_BED(*volume);
    constexpr int kChanges = 40;
    ann = SignOnThrough(0, "Ann", "ann", SignOnOutcome::SignedOn);
    bob = SignOnThrough(1, "Bob", "bob", SignOnOutcome::SignedOn);
    bob->state.rights.joinPrivate = 1;
    ChannelWindow* annOpened = nullptr;
    const std::string dir = AnnOpens("General", annOpened);
    ChannelWindow& annWindow = *annOpened;
    ChannelWindow* bobWindow = BobJoinsWhenSeen(dir);
    ASSERT_NE(bobWindow, nullptr);
    std::vector<std::string> passwords;
    for (int i = 0; i < kChanges; ++i) {
        ann->port.textAnswers.emplace_back("Topic " + std::to_string(i));
        passwords.push_back(
            ScrambleText("PW" + std::to_string(i), static_cast<std::uint8_t>(i), 5));
        bob->dialogs.privateAnswers.emplace_back(
            PrivateChoice{PrivateChoice::Kind::NewPassword, passwords.back()});
    }

    const int failed = test::RaceInChildren(2, [&](int index) {
        for (int i = 0; i < kChanges; ++i) {
            if (index == 0) {
                annWindow.ChannelMenuTopic();
            } else {
                bobWindow->ChannelMenuPrivate();
            }
        }
        return (index == 0 ? *ann : *bob).port.messages.empty();
    });

    EXPECT_EQ(failed, 0);
    const std::string expected = test::Record("Topic " + std::to_string(kChanges - 1)) +
                                 test::Record(passwords.back()) + std::string("\0\0", 2);
    if (!volume->serverView().empty()) {
        EXPECT_EQ(ReadBytes(volume->serverView() + "DATA/" + dir + "/INFO.ID"), expected);
    }
    for (int mount = 0; mount < 2; ++mount) {
        EXPECT_TRUE(TickUntil([] {}, [&] { return Bytes(mount, dir + "/INFO.ID") == expected; }))
            << "mount " << mount;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CrossMountSession, ::testing::ValuesIn(test::SharedEngines()),
                         test::EngineName());

}  // namespace
}  // namespace quorvel
