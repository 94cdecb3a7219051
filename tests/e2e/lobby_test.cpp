// Signed-on copies in one process see each other in their lobbies and act on
// what they see there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/lobby_input.h"
#include "lobby/lobby_list.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using Names = std::vector<std::string>;

class LobbyTest : public ChannelTest {
  protected:
    // Refreshes a lobby with the copy's own data directory and its own right to see hidden users,
    // so two lobbies in one process can differ as two programs would. The selection goes in as a
    // zero-based row, with -1 where no row is selected.
    static LobbyList::Refresh Tick(LobbyList& lobby, const Copy& copy, int selectedItem) {
        return lobby.RefreshLobby(copy.state.dataDir, copy.state.rights.SeesHidden(), selectedItem);
    }
};

TEST_F(LobbyTest, TwoCopiesSeeEachOtherAndTheirRealNames) {
    Copy& ann = SignOnAs("Ann", "ann", "1;0;0;0;0;0;0;0;0;0;0");
    Copy& bob = SignOnAs("Bob", "bob");
    LobbyList annLobby;
    LobbyList bobLobby;
    Tick(annLobby, ann, -1);
    Tick(bobLobby, bob, -1);
    EXPECT_EQ(annLobby.Items(), (Names{"Ann", "Bob"}));
    EXPECT_EQ(bobLobby.Items(), (Names{"Ann", "Bob"}));

    // The name is typed as BOB and still finds Bob. The return value is dropped because the answer
    // is read from the port's messages.
    static_cast<void>(
        RunLobbyLine("/whois BOB", annLobby.Lobby(), ann.state.rights, ann.port, ann.host));
    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].text, "Bob's realname is bob (Win32)");

    // Bob's own copy lacks the right and shows nothing.
    static_cast<void>(
        RunLobbyLine("/whois ann", bobLobby.Lobby(), bob.state.rights, bob.port, bob.host));
    EXPECT_TRUE(bob.port.messages.empty());
}

TEST_F(LobbyTest, RenameIsSeenAndSignOffSelectsTheFirstName) {
    Copy& ann = SignOnAs("Ann", "ann");
    Copy& bob = SignOnAs("Bob", "bob");
    SignOnAs("Cid", "cid");
    LobbyList annLobby;
    Tick(annLobby, ann, -1);
    ASSERT_EQ(annLobby.Items(), (Names{"Ann", "Bob", "Cid"}));

    // Bob, selected in Ann's lobby, renames himself from his own lobby line.
    static_cast<void>(RunLobbyLine("/NICK Zed", {}, bob.state.rights, bob.port, bob.host));
    // Bob is row 1 going in. As Zed he sorts behind Cid, so the selection has to follow him to row
    // 2.
    LobbyList::Refresh refresh = Tick(annLobby, ann, 1);
    EXPECT_TRUE(refresh.redraw);
    EXPECT_EQ(annLobby.Items(), (Names{"Ann", "Cid", "Zed"}));
    EXPECT_EQ(refresh.selectItem, 2);

    SignOff(bob.state, bob.port);
    // Row 2 is Zed, who has just gone, and no row 2 is left, so the selection falls back to row 0.
    refresh = Tick(annLobby, ann, 2);
    EXPECT_EQ(annLobby.Items(), (Names{"Ann", "Cid"}));
    EXPECT_EQ(refresh.selectItem, 0);
    // The mailbox is looked for under the name Bob signed on with, not under Zed.
    EXPECT_FALSE(FileExists(DataPath{ann.state.dataDir, "BOB.CMM"}));
}

}  // namespace
}  // namespace quorvel
