/*
 * Runs LobbyList against real mailbox files in a temporary directory. A test writes mailboxes,
 * calls Refresh with the item now selected, and checks the items shown, whether a redraw is due
 * and which item to select next. The list keeps its table between calls, so a second Refresh is
 * judged against the first. Items count from 0 with -1 for none, while Entry counts from 1. Tests
 * that depend on listing order pass their own file names to ReadLobbyEntries, since a directory
 * promises no order.
 */
#include "lobby/lobby_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/session/signon.h"
#include "store/store.h"
#include "tests/support/fake_port.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::Record;
using test::TempChatRoot;
using test::WriteBytes;

using Names = std::vector<std::string>;

// The one lobby object lives through a whole test, which lets successive refreshes see renames,
// arrivals and departures as changes to a table already read.
class LobbyListTest : public ::testing::Test {
  protected:
    TempChatRoot chat;
    LobbyList lobby;

    // A personal mailbox with its two header records, as sign-on writes them.
    void Mailbox(const std::string& file, const std::string& nick,
                 const std::string& userName = "someone (Win32)") const {
        // The user name record comes first and the nickname second. Calling this again for the
        // same file replaces the header, which is how the tests rename a user.
        WriteBytes(chat.data(file), Record(userName) + Record(nick));
    }
    LobbyList::Refresh Refresh(int selectedItem, bool seesHidden = false) {
        return lobby.RefreshLobby(chat.dataDir(), seesHidden, selectedItem);
    }
    // The change sum of the directory as it stands, read by a list of its own.
    std::int16_t SumNow() const {
        // Reading through a separate object leaves the table in lobby as it was, so the next
        // Refresh still has the old state to compare with.
        LobbyList probe;
        return probe.ReadLobby(chat.dataDir(), false);
    }
    // Gives the table order by mailbox, which tells apart two users with the same nickname where
    // Items cannot.
    Names Mailboxes() const {
        Names names;
        for (const LobbyEntry& entry : lobby.Lobby()) names.push_back(entry.MailboxName);
        return names;
    }
};

TEST_F(LobbyListTest, OwnNicknameIsListedWhileSignedOn) {
    test::FakePort port;
    SignOnState state;
    // The network user "ann" and the platform "Win32" together make the header text "ann (Win32)"
    // checked below.
    Platform platform{"Win32", [] { return NetUser{"ann", "Default"}; }};
    ASSERT_EQ(SignOn({chat.root(), "Ann", platform}, port, state), SignOnOutcome::SignedOn);
    Mailbox("BOB.CMM", "Bob", "bob (Win16)");

    LobbyList::Refresh refresh = Refresh(-1);
    EXPECT_TRUE(refresh.redraw);
    EXPECT_EQ(lobby.Items(), (Names{"Ann", "Bob"}));
    EXPECT_EQ(lobby.Entry(1).UserName, "ann (Win32)");
    EXPECT_EQ(lobby.Entry(1).MailboxName, "ANN.CMM");
    // With nothing selected before, a list that has entries offers its first item.
    EXPECT_EQ(refresh.selectItem, 0);
    SignOff(state, port);
}

TEST_F(LobbyListTest, OnlyPersonalMailboxesOfTheDataDirectoryAreListed) {
    Mailbox("BOB.CMM", "Bob");
    // Three things must be passed over: a mailbox inside a channel's directory, a file with
    // another extension, and a directory whose own name ends in .CMM.
    std::filesystem::create_directory(chat.data("GENERAL.CNL"));
    Mailbox("GENERAL.CNL/CID.CMM", "Cid");
    Mailbox("NOTES.TXT", "Dan");
    std::filesystem::create_directory(chat.data("ODD.CMM"));
    Refresh(-1);
    EXPECT_EQ(lobby.Items(), (Names{"Bob"}));
}

struct HiddenCase {
    const char* name;
    bool seesHidden;
    Names items;
};

// The shared fixture is already a GoogleTest test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second test base.
class LobbyHiddenTest : public LobbyListTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(LobbyHiddenTest, EmptyNicknameShowsOnlyToAdvancedBots) {
    Mailbox("ZED.CMM", "Zed");
    Mailbox("GHOST.CMM", "");
    // A file with no header at all counts as hidden just like one with an empty nickname, which is
    // why two "<hidden>" items are expected with the right.
    WriteBytes(chat.data("EMPTY.CMM"), "");
    Mailbox("AMY.CMM", "Amy");
    Refresh(-1, GetParam().seesHidden);
    EXPECT_EQ(lobby.Items(), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(
    Rights, LobbyHiddenTest,
    ::testing::Values(HiddenCase{"Without", false, {"Amy", "Zed"}},
                      HiddenCase{"With", true, {"<hidden>", "<hidden>", "Amy", "Zed"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LobbyListTest, SortIsByCharacterCodeAndKeepsListingOrderOfEqualNames) {
    Mailbox("A.CMM", "bob");
    Mailbox("B.CMM", "Sam");
    Mailbox("C.CMM", "Zed");
    Mailbox("D.CMM", "Sam");
    Mailbox("E.CMM", "");
    Mailbox("F.CMM", "Amy");
    lobby.ReadLobbyEntries(chat.dataDir(), {"F.CMM", "D.CMM", "A.CMM", "E.CMM", "B.CMM", "C.CMM"},
                           true);
    // ReadLobbyEntries leaves the entries in listing order, so sorting is a step of its own.
    // Capitals come before small letters by code, putting "Zed" before "bob". The two Sams keep D
    // before B, as listed, which needs a stable sort.
    lobby.SortLobby();
    EXPECT_EQ(Mailboxes(), (Names{"E.CMM", "F.CMM", "D.CMM", "B.CMM", "C.CMM", "A.CMM"}));
    EXPECT_EQ(lobby.Items(), (Names{"<hidden>", "Amy", "Sam", "Sam", "Zed", "bob"}));
}

TEST_F(LobbyListTest, AtMostAHundredEntriesAndDroppedHiddenOnesTakeNoPlace) {
    Names listing;
    for (int i = 0; i < 20; ++i) {
        listing.push_back("H" + std::to_string(i) + ".CMM");
        Mailbox(listing.back(), "");
    }
    for (int i = 0; i < 100; ++i) {
        listing.push_back("N" + std::to_string(i) + ".CMM");
        Mailbox(listing.back(), "Nick" + std::to_string(i));
    }
    ASSERT_EQ(listing.size(), 120U);

    // The hidden mailboxes come first in this listing: dropped, they leave
    // room for every named one.
    lobby.ReadLobbyEntries(chat.dataDir(), listing, false);
    ASSERT_EQ(lobby.LobbyCount(), 100);
    EXPECT_EQ(lobby.Lobby().front().MailboxName, "N0.CMM");
    EXPECT_EQ(lobby.Lobby().back().MailboxName, "N99.CMM");

    // Shown, they take the first places and the last names are passed over.
    lobby.ReadLobbyEntries(chat.dataDir(), listing, true);
    ASSERT_EQ(lobby.LobbyCount(), 100);
    EXPECT_EQ(lobby.Lobby().front().MailboxName, "H0.CMM");
    // The 20 hidden entries leave 80 of the 100 places, filled by N0 to N79.
    EXPECT_EQ(lobby.Lobby().back().MailboxName, "N79.CMM");

    // Through the real listing too.
    Refresh(-1);
    // Which mailbox comes first is up to the file system here, so just the counts are checked.
    EXPECT_EQ(lobby.LobbyCount(), 100);
    EXPECT_EQ(static_cast<int>(lobby.Items().size()), 100);
}

TEST_F(LobbyListTest, SelectionFollowsTheMailboxAcrossARenameAndTheSort) {
    Mailbox("AMY.CMM", "Amy");
    Mailbox("BOB.CMM", "Bob");
    Mailbox("CID.CMM", "Cid");
    Refresh(-1);
    ASSERT_EQ(lobby.Items(), (Names{"Amy", "Bob", "Cid"}));

    // Bob, item 1, renames himself and sorts to the end.
    Mailbox("BOB.CMM", "Zed");
    // The argument is a place in the list as last read, and selectItem is a place in the new one.
    // Item 1 was BOB.CMM, whose new name "Zed" sorts last, so the answer is 2.
    LobbyList::Refresh refresh = Refresh(1);
    EXPECT_TRUE(refresh.redraw);
    EXPECT_EQ(lobby.Items(), (Names{"Amy", "Cid", "Zed"}));
    EXPECT_EQ(refresh.selectItem, 2);

    // A newcomer before him moves him again.
    Mailbox("AAA.CMM", "Aaron");
    refresh = Refresh(2);
    EXPECT_EQ(lobby.Items(), (Names{"Aaron", "Amy", "Cid", "Zed"}));
    EXPECT_EQ(refresh.selectItem, 3);
}

TEST_F(LobbyListTest, SelectedUserSigningOffSelectsTheFirstItem) {
    Mailbox("AMY.CMM", "Amy");
    Mailbox("BOB.CMM", "Bob");
    Mailbox("CID.CMM", "Cid");
    Refresh(-1);
    std::filesystem::remove(chat.data("CID.CMM"));
    LobbyList::Refresh refresh = Refresh(2);
    EXPECT_TRUE(refresh.redraw);
    EXPECT_EQ(lobby.Items(), (Names{"Amy", "Bob"}));
    // When the selected mailbox is gone, the selection falls back to item 0 and not to a
    // neighbour; once the list is empty it becomes -1.
    EXPECT_EQ(refresh.selectItem, 0);

    std::filesystem::remove(chat.data("AMY.CMM"));
    std::filesystem::remove(chat.data("BOB.CMM"));
    refresh = Refresh(0);
    EXPECT_TRUE(refresh.redraw);
    EXPECT_EQ(refresh.selectItem, -1);
}

TEST_F(LobbyListTest, UnchangedSumLeavesTheListAndItsSelectionAlone) {
    Mailbox("AMY.CMM", "Amy");
    Mailbox("BOB.CMM", "Bob");
    EXPECT_TRUE(Refresh(-1).redraw);
    LobbyList::Refresh refresh = Refresh(1);
    EXPECT_FALSE(refresh.redraw);
    // Without a redraw the given selection comes back unchanged, so a caller can apply the answer
    // in either case.
    EXPECT_EQ(refresh.selectItem, 1);

    Mailbox("BOB.CMM", "Rob");
    EXPECT_TRUE(Refresh(1).redraw);
}

// Renames that leave the change sum as it was: an anagram of a nickname, or
// two users trading names. The list must still show the table, and every
// item must stand for the entry it shows.
struct EqualSumCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> renames;  // mailbox, new nickname
    int selectedBefore;                                        // item, in Amy Bob Cid
    Names items;
    std::string selectedMailbox;
};

// Each case starts from Amy, Bob and Cid as items 0, 1 and 2, then rewrites headers so that
// comparing sums alone would notice nothing.
class LobbyEqualSumTest : public LobbyListTest,
                          public ::testing::WithParamInterface<EqualSumCase> {};

TEST_P(LobbyEqualSumTest, ListFollowsTheTableAndItemsAddressWhatTheyShow) {
    Mailbox("AMY.CMM", "Amy");
    Mailbox("BOB.CMM", "Bob");
    Mailbox("CID.CMM", "Cid");
    Refresh(-1);
    const std::int16_t sum = SumNow();
    for (const auto& [mailbox, nick] : GetParam().renames) Mailbox(mailbox, nick);
    // Guards the case itself: if the renames moved the sum, the redraw below would prove nothing
    // about equal sums.
    EXPECT_EQ(SumNow(), sum);

    LobbyList::Refresh refresh = Refresh(GetParam().selectedBefore);
    EXPECT_TRUE(refresh.redraw);
    EXPECT_EQ(lobby.Items(), GetParam().items);
    const LobbyEntry* selected = lobby.EntryOfItem(refresh.selectItem);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->MailboxName, GetParam().selectedMailbox);
    // Looks up each item's entry and rebuilds its text, so a list showing one order over a table
    // in another would fail.
    for (int item = 0; item < lobby.LobbyCount(); ++item) {
        EXPECT_EQ(LobbyItemText(*lobby.EntryOfItem(item)), GetParam().items[item]);
    }

    // Nothing moved since: the list is left alone.
    EXPECT_FALSE(Refresh(refresh.selectItem).redraw);
}

// "yAm" sorts behind the capitals, so Amy's selection goes from item 0 to 2 while Bob's goes from
// 1 to 0. When Amy and Cid trade names the visible text stays the same, yet a redraw is due
// because other mailboxes now stand behind the items.
INSTANTIATE_TEST_SUITE_P(Renames, LobbyEqualSumTest,
                         ::testing::Values(EqualSumCase{"AnagramSortsTheSelectedUserLast",
                                                        {{"AMY.CMM", "yAm"}},
                                                        0,
                                                        Names{"Bob", "Cid", "yAm"},
                                                        "AMY.CMM"},
                                           EqualSumCase{"AnagramOfAnotherMovesTheSelectedUser",
                                                        {{"AMY.CMM", "yAm"}},
                                                        1,
                                                        Names{"Bob", "Cid", "yAm"},
                                                        "BOB.CMM"},
                                           EqualSumCase{"AnagramInPlace",
                                                        {{"BOB.CMM", "Bbo"}},
                                                        1,
                                                        Names{"Amy", "Bbo", "Cid"},
                                                        "BOB.CMM"},
                                           EqualSumCase{"TwoUsersTradeNames",
                                                        {{"AMY.CMM", "Cid"}, {"CID.CMM", "Amy"}},
                                                        0,
                                                        Names{"Amy", "Bob", "Cid"},
                                                        "AMY.CMM"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LobbyListTest, MailboxGoneSinceTheListingIsNeitherListedNorMadeAgain) {
    Mailbox("BOB.CMM", "Bob");
    // Cid signed off between the listing and the reading of his header.
    lobby.ReadLobbyEntries(chat.dataDir(), {"BOB.CMM", "CID.CMM"}, true);
    EXPECT_EQ(Mailboxes(), (Names{"BOB.CMM"}));
    // Reading a header must not create a missing file, or a user who signed off would come back as
    // an empty mailbox.
    EXPECT_FALSE(std::filesystem::exists(chat.data("CID.CMM")));
    Refresh(-1, true);
    EXPECT_EQ(lobby.Items(), (Names{"Bob"}));
}

TEST_F(LobbyListTest, MailboxThatCannotBeOpenedIsSkippedThisTick) {
    Mailbox("BOB.CMM", "Bob");
    Mailbox("CID.CMM", "Cid");
    {
        // Held without sharing, as for the moment of claiming a nickname.
        FileHandle claim;
        // The handle closes at the end of this block, which lets the last refresh read Cid's
        // header. Hidden entries are asked for so that an unreadable mailbox wrongly taken for a
        // nameless one would show as "<hidden>".
        ASSERT_EQ(
            OpenFile(DataPath{chat.dataDir(), "CID.CMM"}, OpenMode::ReadWriteExclusive, claim),
            kOk);
        Refresh(-1, true);
        EXPECT_EQ(lobby.Items(), (Names{"Bob"}));
    }
    Refresh(0, true);
    EXPECT_EQ(lobby.Items(), (Names{"Bob", "Cid"}));
}

TEST_F(LobbyListTest, HeaderControlCharactersShowInCaretForm) {
    Mailbox("EVE.CMM", std::string("Ev\ne\x1b", 5));
    Refresh(-1);
    EXPECT_EQ(lobby.Items(), (Names{"Ev^Je^["}));
    // The caret form belongs to the shown text alone. The entry keeps the raw five bytes, line
    // feed and escape included.
    EXPECT_EQ(lobby.Entry(1).Nick, std::string("Ev\ne\x1b", 5));
}

}  // namespace
}  // namespace quorvel
