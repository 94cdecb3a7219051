// Bots seen from two signed-on copies in one process: in both lobbies, in a
// channel's member list, and keeping a channel that every person has left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "channel/channel_window.h"
#include "channel/channel_window_menus.h"
#include "core/channels/bots.h"
#include "frame/shared_menus.h"
#include "lobby/lobby_input.h"
#include "lobby/lobby_list.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using Names = std::vector<std::string>;

// Has one signed-on copy create, name and delete bots through the shared menus, and compares what
// both copies on the chat root then list. Menu commands take their prompt answers from the copy's
// port and need a frame, which here has no children and ignores every call. The lobby and member
// helpers refresh before they read, so a result reflects the files at that moment. What a copy may
// see depends on the rights it signed on with, which is why the tests ask Ann and Bob separately.
class NoFrame : public WindowFrame {
  public:
    void ShowChannelList() override {}
    void CloseMainWindow() override {}
    void Arrange(ArrangeCode /*code*/) override {}
    std::vector<FrameChild> Children() const override { return {}; }
    void ActivateChild(int /*position*/) override {}
    void ShowFontSettings() override {}
};

class BotsEndToEndTest : public ChannelTest {
  protected:
    NoFrame frame;

    static Names LobbyOf(const Copy& copy) {
        // A new list for each call, so nothing from an earlier scan can hide a change.
        LobbyList lobby;
        // The copy's own right to see hidden entries is passed on, so the same files can give
        // different lists for Ann and Bob.
        static_cast<void>(
            lobby.RefreshLobby(copy.state.dataDir, copy.state.rights.SeesHidden(), -1));
        return lobby.Items();
    }
    static Names MembersOf(ChannelWindow& window) {
        // The tick comes first so the items are current; calling this therefore also updates the
        // window.
        window.NamesTick();
        Names names;
        for (const MemberListItem& item : window.members().items()) names.push_back(item.text);
        return names;
    }
    void AddFromChannel(Copy& copy, ChannelWindow& window, const std::string& name) {
        SharedMenus menus(copy.state, copy.host, frame, MenusOf(window));
        menus.AttachBots(copy.port);
        // Queued before the click, because the prompt takes its answer while the command runs.
        copy.port.textAnswers.emplace_back(name);
        static_cast<void>(menus.Click(MenuCommand::AddBot));
    }
    void DeleteFromLobby(Copy& copy, const std::string& mailboxName) {
        // No channel menus are passed, so the command acts as one given in the lobby.
        SharedMenus menus(copy.state, copy.host, frame, nullptr);
        // Names the mailbox of the selected lobby entry, captured by value so the callable does
        // not depend on the parameter.
        menus.AttachBots(copy.port, [mailboxName] { return std::optional(mailboxName); });
        static_cast<void>(menus.Click(MenuCommand::DeleteBot));
    }
};

TEST_F(BotsEndToEndTest, ABotIsSeenEverywhereAndKeepsItsChannel) {
    const std::string general = MakeChannel("General");
    Copy& ann = SignOnAs("Ann", "ann", "1;0;0;1;");
    Copy& bob = SignOnAs("Bob", "bob");
    ChannelWindow& annWindow = ann.Open(general);
    ChannelWindow& bobWindow = bob.Open(general);

    AddFromChannel(ann, annWindow, "Robo");
    // An empty list shows the bot was added without complaint, and lets the later check count
    // exactly one message.
    ASSERT_TRUE(ann.port.messages.empty());

    EXPECT_EQ(LobbyOf(ann), (Names{"Ann", "Bob", "Robo"}));
    EXPECT_EQ(LobbyOf(bob), (Names{"Ann", "Bob", "Robo"}));
    // Each member list leaves out its own user, while the bot appears in both.
    EXPECT_EQ(MembersOf(annWindow), (Names{"Everybody", "Bob", "Robo"}));
    EXPECT_EQ(MembersOf(bobWindow), (Names{"Everybody", "Ann", "Robo"}));

    // Whois on the bot tells who made it.
    LobbyList lobby;
    // The command looks its target up in this lobby, so the scan must come first; "robo" in lower
    // case has to find "Robo".
    static_cast<void>(lobby.RefreshLobby(ann.state.dataDir, false, -1));
    static_cast<void>(
        RunLobbyLine("/WHOIS robo", lobby.Lobby(), ann.state.rights, ann.port, ann.host));
    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].text, "Robo's realname is bot: ann (Win32)");

    // Every person leaves; the bot's member mailbox keeps the channel.
    annWindow.Leave();
    bobWindow.Leave();
    EXPECT_TRUE(std::filesystem::exists(chat.data("GENERAL.CNL/LONGNAME.ID")));
    EXPECT_TRUE(std::filesystem::exists(chat.data("GENERAL.CNL/ROBO.CMM")));
    // Opened anew by the same directory name: Bob comes back to a channel whose one other member
    // is the bot.
    ChannelWindow& again = bob.Open(general);
    EXPECT_EQ(MembersOf(again), (Names{"Everybody", "Robo"}));
}

// A nameless bot, and one whose header was deleted from the lobby, are
// shown only to users who may manage them in depth.
TEST_F(BotsEndToEndTest, HiddenAndOrphanedBotsOnlyWithAdvancedBots) {
    const std::string general = MakeChannel("General");
    // The fifth field is set here, while Bob signs on without a rights string and is the viewer
    // from whom the special entries must be kept.
    Copy& ann = SignOnAs("Ann", "ann", "0;0;0;1;1;");
    Copy& bob = SignOnAs("Bob", "bob");
    ChannelWindow& annWindow = ann.Open(general);
    ChannelWindow& bobWindow = bob.Open(general);

    // An empty answer still creates a bot, and it is the one listed as "<hidden>".
    AddFromChannel(ann, annWindow, "");
    AddFromChannel(ann, annWindow, "Robo");
    EXPECT_EQ(LobbyOf(ann), (Names{"<hidden>", "Ann", "Bob", "Robo"}));
    EXPECT_EQ(LobbyOf(bob), (Names{"Ann", "Bob", "Robo"}));
    EXPECT_EQ(MembersOf(annWindow), (Names{"Everybody", "<hidden>", "Bob", "Robo"}));
    EXPECT_EQ(MembersOf(bobWindow), (Names{"Everybody", "Ann", "Robo"}));

    // Removes the header in the lobby but not the bot's mailbox in the channel. That leftover is
    // what Ann's member list shows as "<orphaned>", while Bob's drops the entry.
    DeleteFromLobby(ann, "ROBO.CMM");
    EXPECT_EQ(LobbyOf(ann), (Names{"<hidden>", "Ann", "Bob"}));
    EXPECT_EQ(LobbyOf(bob), (Names{"Ann", "Bob"}));
    EXPECT_EQ(MembersOf(annWindow), (Names{"Everybody", "<hidden>", "<orphaned>", "Bob"}));
    EXPECT_EQ(MembersOf(bobWindow), (Names{"Everybody", "Ann"}));
    EXPECT_TRUE(ann.port.messages.empty());
}

// While a copy holds a bot's header without sharing for the moment of
// writing it, the other copies' lobby scans carry on without it.
TEST_F(BotsEndToEndTest, AHeaderBeingWrittenIsSkippedByTheLobbyScan) {
    Copy& ann = SignOnAs("Ann", "ann", "1;0;0;1;");
    Copy& bob = SignOnAs("Bob", "bob");
    SharedMenus menus(ann.state, ann.host, frame, nullptr);
    menus.AttachBots(ann.port);
    ann.port.textAnswers.emplace_back("Robo");
    static_cast<void>(menus.Click(MenuCommand::AddBot));
    // Shows that Bob normally sees the bot, without which its absence below would prove nothing.
    ASSERT_EQ(LobbyOf(bob), (Names{"Ann", "Bob", "Robo"}));

    FileHandle writing;
    // Must succeed, since the next scan is meaningful only while this handle keeps others out of
    // the header.
    ASSERT_EQ(OpenFile(DataPath{chat.dataDir(), "ROBO.CMM"}, OpenMode::ReadWriteExclusive, writing),
              kOk);
    EXPECT_EQ(LobbyOf(bob), (Names{"Ann", "Bob"}));
    writing.close();
    // Closing the handle is enough: the next scan reads the header again and the bot is back.
    EXPECT_EQ(LobbyOf(bob), (Names{"Ann", "Bob", "Robo"}));
    EXPECT_TRUE(bob.port.messages.empty());
}

}  // namespace
}  // namespace quorvel
