// Members who change the channel at about the same moment: each change
// keeps what the others changed, and an information file that another
// copy holds for a moment is waited for, never written over blindly.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "channel/channel_window.h"
#include "core/channels/password.h"
#include "tests/channel/channel_fixture.h"
#include "tests/support/child_process.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::Record;
using Kind = PrivateChoice::Kind;

// The length is passed because a std::string built from the literal alone would end at its first
// zero byte, which would leave the public flag empty instead of two bytes long.
const std::string kFlagPrivate("\xFF\xFF", 2);
const std::string kFlagPublic("\0\0", 2);

struct StaleCase {
    const char* name;
    std::optional<PrivateChoice> choice;  // what Ann's dialog gives; none: cancelled
    // Empty means that the choice brings no new password, so the one the channel was made with
    // must still be there. The test puts oldPassword in its place.
    std::string password;                 // INFO.ID's password afterwards
    std::string flag;                     // ... and its flag bytes

    friend void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }
};

class StaleWindowTest : public ChannelTest, public ::testing::WithParamInterface<StaleCase> {};

// Bob changes the topic after Ann's window last read the files: whatever
// Ann does in the private dialog leaves his topic in place.
TEST_P(StaleWindowTest, PrivateDialogKeepsAChangeItsWindowHasNotReadYet) {
    const StaleCase& c = GetParam();
    const std::string oldPassword = ScrambleText("OLD", 40, 3);
    const std::string dir = MakeChannel("General", "Chat", 0, oldPassword);
    Copy& ann = SignOnAs("Ann", "ann");
    ann.state.rights.joinPrivate = 1;
    // Ann's window is opened before Bob's change and gets no tick afterwards, so it still holds
    // the topic "Chat" when her dialog saves. Opening it later, or ticking it, would take the
    // conflict out of the test.
    ChannelWindow& annWindow = ann.Open(dir);
    Copy& bob = SignOnAs("Bob", "bob");
    ChannelWindow& bobWindow = bob.Open(dir);
    bob.port.textAnswers = {std::string("Bob's topic")};
    bobWindow.ChannelMenuTopic();
    ann.dialogs.privateAnswers = {c.choice};

    annWindow.ChannelMenuPrivate();

    // INFO.ID is the topic record, the password record and two flag bytes, with nothing after
    // them. For MakePrivate that is Bob's topic, the old password since the case's own is empty,
    // and FF FF.
    EXPECT_EQ(
        DataBytes(dir + "\\INFO.ID"),
        Record("Bob's topic") + Record(c.password.empty() ? oldPassword : c.password) + c.flag);
    EXPECT_EQ(DataBytes(dir + "\\LONGNAME.ID"), Record("General"));
}

// One value serves as the dialog's answer and as the expected record, so the NewPassword case also
// checks that the scrambled text reaches the file unchanged.
const std::string kNewPassword = ScrambleText("NEW", 200, 7);

INSTANTIATE_TEST_SUITE_P(
    Choices, StaleWindowTest,
    ::testing::Values(
        StaleCase{"Cancelled", std::nullopt, "", kFlagPublic},
        StaleCase{"NewPassword", PrivateChoice{Kind::NewPassword, kNewPassword}, kNewPassword,
                  kFlagPublic},
        StaleCase{"MakePrivate", PrivateChoice{Kind::MakePrivate, ""}, "", kFlagPrivate},
        StaleCase{"MakePublic", PrivateChoice{Kind::MakePublic, ""}, "", kFlagPublic}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelTest, CancelledDialogWritesNothingAtAll) {
    const std::string dir = MakeChannel("General", "Chat");
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    // A file only the save itself would mend: a cancel must leave it be.
    test::WriteBytes(chat.data(dir + "/INFO.ID"), Record("Chat"));

    window.ChannelMenuPrivate();

    // Without this the test would also pass if the menu returned before it asked anything.
    EXPECT_EQ(ann.dialogs.privateOpened, 1);
    EXPECT_EQ(DataBytes(dir + "\\INFO.ID"), Record("Chat"));
}

TEST_F(ChannelTest, TopicAndPasswordChangedByTwoProcessesAtOnceBothStay) {
    constexpr int kChanges = 150;
    const std::string dir = MakeChannel("General", "Chat");
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& annWindow = ann.Open(dir);
    Copy& bob = SignOnAs("Bob", "bob");
    bob.state.rights.joinPrivate = 1;
    ChannelWindow& bobWindow = bob.Open(dir);
    std::vector<std::string> passwords;
    // Both queues are filled before the race, one answer for each turn. The cast to a byte loses
    // nothing while i stays below 256; the last is 149.
    for (int i = 0; i < kChanges; ++i) {
        ann.port.textAnswers.emplace_back("Topic " + std::to_string(i));
        passwords.push_back(
            ScrambleText("PW" + std::to_string(i), static_cast<std::uint8_t>(i), 5));
        bob.dialogs.privateAnswers.emplace_back(PrivateChoice{Kind::NewPassword, passwords.back()});
    }

    // Each process changes one field over and over, its window never
    // refreshed in between: all within one refresh period.
    const int failed = test::RaceInChildren(2, [&](int index) {
        for (int i = 0; i < kChanges; ++i) {
            if (index == 0) {
                annWindow.ChannelMenuTopic();
            } else {
                bobWindow.ChannelMenuPrivate();
            }
        }
        // Child 0 uses only Ann's window and child 1 only Bob's. What a child records stays in its
        // own memory, so whether it saw an error box comes back as the return value.
        return (index == 0 ? ann : bob).port.messages.empty();
    });

    EXPECT_EQ(failed, 0);
    // Only the last round of each side may remain: topic 149 next to password PW149. Had either
    // side written back the other's field from its stale window, an older value could stand here.
    EXPECT_EQ(DataBytes(dir + "\\INFO.ID"), Record("Topic " + std::to_string(kChanges - 1)) +
                                                Record(passwords.back()) + kFlagPublic);
    EXPECT_EQ(DataBytes(dir + "\\LONGNAME.ID"), Record("General"));
}

TEST_F(ChannelTest, TopicWhileAnotherCopyHoldsTheInformationFileIsRefusedWithAMessage) {
    const std::string dir = MakeChannel("General", "Chat");
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    FileHandle held;
    // The exclusive handle plays the other copy. It must be in place for the refusal to mean
    // anything, hence ASSERT.
    ASSERT_EQ(
        OpenFile(DataPath{chat.dataDir(), dir + "\\INFO.ID"}, OpenMode::ReadWriteExclusive, held),
        kOk);
    ann.port.textAnswers = {std::string("New topic")};

    window.ChannelMenuTopic();

    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].title, "Quorvel - Change Topic");
    EXPECT_EQ(ann.port.messages[0].icon, MessageIcon::Critical);
    // It waited a while for the other copy before it gave up.
    EXPECT_GT(ann.port.turns, 0);
    // Let go before reading back, so that the read does not run into the exclusive hold.
    held.close();
    EXPECT_EQ(DataBytes(dir + "\\INFO.ID"), Record("Chat") + Record("") + kFlagPublic);
}

TEST_F(ChannelTest, PrivateWhileAnotherCopyHoldsTheInformationFileIsRefusedWithAMessage) {
    const std::string dir = MakeChannel("General", "Chat");
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    FileHandle held;
    ASSERT_EQ(
        OpenFile(DataPath{chat.dataDir(), dir + "\\INFO.ID"}, OpenMode::ReadWriteExclusive, held),
        kOk);
    ann.dialogs.privateAnswers = {PrivateChoice{Kind::MakePrivate, ""}};

    window.ChannelMenuPrivate();

    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].title, "Quorvel - Private");
    held.close();
    // MakePrivate would have set the flag to FF FF, so the two zero bytes show that the refused
    // change left no trace.
    EXPECT_EQ(DataBytes(dir + "\\INFO.ID"), Record("Chat") + Record("") + kFlagPublic);
}

TEST_F(ChannelTest, InfoTickWhileAnotherCopyHoldsTheFilesKeepsWhatItLastRead) {
    // With the flag -1 the caption ends in "(private)", which gives the test a visible state that
    // a failed read could lose.
    const std::string dir = MakeChannel("General", "Chat", -1);
    Copy& ann = SignOnAs("Ann", "ann");
    ann.state.rights.joinPrivate = 1;
    ChannelWindow& window = ann.Open(dir);
    ASSERT_EQ(window.caption(), "General: Chat (private)");
    FileHandle heldInfo;
    FileHandle heldName;
    ASSERT_EQ(OpenFile(DataPath{chat.dataDir(), dir + "\\INFO.ID"}, OpenMode::ReadWriteExclusive,
                       heldInfo),
              kOk);
    ASSERT_EQ(OpenFile(DataPath{chat.dataDir(), dir + "\\LONGNAME.ID"},
                       OpenMode::ReadWriteExclusive, heldName),
              kOk);

    // Both files are held, so the tick can read neither the topic nor the name. It answers false
    // and, unlike the menu commands above, shows no box.
    EXPECT_FALSE(window.InfoTick());

    EXPECT_EQ(window.caption(), "General: Chat (private)");
    EXPECT_EQ(window.state().Topic, "Chat");
    EXPECT_TRUE(ann.port.messages.empty());
}

}  // namespace
}  // namespace quorvel
