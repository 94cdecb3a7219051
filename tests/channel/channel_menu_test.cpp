// The Channel menu's topic and private changes, seen by the other members'
// windows at their next information refresh and by those who join after.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "channel/channel_window.h"
#include "core/channels/password.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::Record;
using Kind = PrivateChoice::Kind;

// Runs the topic and privacy commands of a channel window with scripted answers, then looks for
// the change in three places: the bytes of the channel's INFO.ID, the caption and state of a
// second member's window after its InfoTick, and the outcome for people who join later. Answers
// are queued in a copy's port or dialogs before the command is called, because the command takes
// them while it runs. The parameterized suite at the end runs the privacy command once per row and
// checks whether the current password was asked for and whether the dialog opened.
PrivateChoice NewPassword(const std::string& clear) {
    return {Kind::NewPassword, ScramblePassword(clear)};
}
const PrivateChoice kMakePrivate{Kind::MakePrivate, ""};
const PrivateChoice kMakePublic{Kind::MakePublic, ""};
// The length is given explicitly because kFlagPublic consists of zero bytes: built from the
// pointer alone it would be an empty string, and the comparisons with INFO.ID would lack its last
// two bytes.
const std::string kFlagPrivate("\xFF\xFF", 2);
const std::string kFlagPublic("\0\0", 2);

TEST_F(ChannelTest, NewTopicShowsInTheOtherMembersCaptionAfterItsInfoTick) {
    const std::string dir = MakeChannel("General", "Old news");
    ChannelWindow& annWindow = SignOnAs("Ann", "ann").Open(dir);
    ChannelWindow& bobWindow = SignOnAs("Bob", "bob").Open(dir);
    // Ann signed on first, so her copy is at index 0; the chained call above kept only her window.
    Copy& ann = *copies[0];
    ann.port.textAnswers = {std::string("Lunch at noon")};

    annWindow.ChannelMenuTopic();

    ASSERT_EQ(ann.port.asked.size(), 1U);
    EXPECT_EQ(ann.port.asked[0].prompt, "Enter a new topic: ");
    EXPECT_EQ(ann.port.asked[0].title, "Quorvel - Change Topic");
    EXPECT_EQ(ann.port.asked[0].defaultText, "Old news");
    EXPECT_EQ(ann.port.asked[0].passwordChar, std::nullopt);
    // INFO.ID holds the topic, the password and the two-byte private flag, in that order. The name
    // has a file of its own, which a topic change must leave alone.
    EXPECT_EQ(DataBytes(dir + "\\INFO.ID"), Record("Lunch at noon") + Record("") + kFlagPublic);
    EXPECT_EQ(DataBytes(dir + "\\LONGNAME.ID"), Record("General"));
    EXPECT_TRUE(bobWindow.InfoTick());
    EXPECT_EQ(bobWindow.caption(), "General: Lunch at noon");
}

TEST_F(ChannelTest, CancelledOrEmptiedTopic) {
    const std::string dir = MakeChannel("General", "Old news");
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    const std::string before = DataBytes(dir + "\\INFO.ID");

    // nullopt is a cancelled prompt and must leave the file byte for byte as it was. The empty
    // string further down is a confirmed empty answer, and that one does clear the topic.
    ann.port.textAnswers = {std::nullopt};
    window.ChannelMenuTopic();
    EXPECT_EQ(DataBytes(dir + "\\INFO.ID"), before);

    // One the information file could not carry is refused where it was typed.
    ann.port.textAnswers = {std::string(256, 't')};
    window.ChannelMenuTopic();
    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].text, "That topic is too long, try a shorter one");
    EXPECT_EQ(ann.port.messages[0].title, "Quorvel - Change Topic");
    EXPECT_EQ(DataBytes(dir + "\\INFO.ID"), before);

    ann.port.textAnswers = {std::string()};
    window.ChannelMenuTopic();
    EXPECT_EQ(DataBytes(dir + "\\INFO.ID"), Record("") + Record("") + kFlagPublic);
}

TEST_F(ChannelTest, PrivacyAndPasswordReachTheOtherWindowAndThoseWhoJoin) {
    const std::string dir = MakeChannel("General", "Chat");
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& annWindow = ann.Open(dir);
    ChannelWindow& bobWindow = SignOnAs("Bob", "bob").Open(dir);
    // Kept in a variable so that the file and Bob's window are compared with the very text the
    // dialog handed over, not with a second scrambling.
    const PrivateChoice password = NewPassword("SECRET");
    ann.dialogs.privateAnswers = {password};
    annWindow.ChannelMenuPrivate();
    ann.dialogs.privateAnswers = {kMakePrivate};
    // The first command has set a password, so this second one asks for it before its dialog
    // opens. "Secret" is accepted for "SECRET": letter case does not count.
    ann.port.textAnswers = {std::string("Secret")};
    annWindow.ChannelMenuPrivate();

    // kMakePrivate carries an empty password, yet the one set before must still be in the file:
    // this choice changes the flag alone.
    EXPECT_EQ(DataBytes(dir + "\\INFO.ID"),
              Record("Chat") + Record(password.scrambledPassword) + kFlagPrivate);
    EXPECT_TRUE(bobWindow.InfoTick());
    EXPECT_EQ(bobWindow.caption(), "General: Chat (private)");
    EXPECT_TRUE(bobWindow.privateTicked());
    EXPECT_EQ(bobWindow.state().ScrambledPassword, password.scrambledPassword);

    Copy& carl = SignOnAs("Carl", "carl");
    // One letter short of the password, so a mere beginning of it must not let Carl in.
    carl.port.textAnswers = {std::string("SECRE")};
    JoinOutcome outcome{};
    carl.Open(dir, &outcome);
    EXPECT_EQ(outcome, JoinOutcome::WrongPassword);
    ASSERT_EQ(carl.port.messages.size(), 1U);
    EXPECT_EQ(carl.port.messages[0].title, "Quorvel - Incorrect Password");
    carl.port.textAnswers = {std::string("secret")};
    carl.Open(dir, &outcome);
    EXPECT_EQ(outcome, JoinOutcome::Joined);

    // Public again: the password stays, and nobody is asked to join.
    ann.dialogs.privateAnswers = {kMakePublic};
    // Going public passes the same prompt, since a password is still set.
    ann.port.textAnswers = {std::string("SECRET")};
    annWindow.ChannelMenuPrivate();
    EXPECT_TRUE(bobWindow.InfoTick());
    EXPECT_EQ(bobWindow.caption(), "General: Chat");
    EXPECT_FALSE(bobWindow.privateTicked());
    Copy& dora = SignOnAs("Dora", "dora");
    dora.Open(dir, &outcome);
    EXPECT_EQ(outcome, JoinOutcome::Joined);
    EXPECT_TRUE(dora.port.asked.empty());
}

// One row: the set-up, the answer to the prompt and what must follow. refused is separate from
// dialogOpened because a cancelled prompt opens no dialog but shows no message either.
struct AskCase {
    const char* name;
    std::int16_t joinPrivate;
    bool passwordSet;
    std::optional<std::string> answer;  // to the current-password prompt
    bool asked;
    bool dialogOpened;
    bool refused;  // "The password you entered is incorrect"
};

class PrivateMenuAskTest : public ChannelTest, public ::testing::WithParamInterface<AskCase> {};

TEST_P(PrivateMenuAskTest, AsksForTheCurrentPasswordOnlyWhenOneIsSetAndTheRightIsMissing) {
    const AskCase& c = GetParam();
    // A public channel that still has a password asks all the same.
    const std::string dir =
        MakeChannel("General", "Chat", 0, c.passwordSet ? ScrambleText("SECRET", 40, 3) : "");
    Copy& ann = SignOnAs("Ann", "ann");
    ann.state.rights.joinPrivate = c.joinPrivate;
    ChannelWindow& window = ann.Open(dir);
    // The PromptCancelled row queues nothing, and the port then behaves as if the prompt had been
    // cancelled.
    if (c.answer) ann.port.textAnswers = {*c.answer};
    ann.dialogs.privateAnswers = {kMakePrivate};

    window.ChannelMenuPrivate();

    ASSERT_EQ(ann.port.asked.size(), c.asked ? 1U : 0U);
    if (c.asked) {
        EXPECT_EQ(ann.port.asked[0].prompt, "Enter the password for this channel");
        EXPECT_EQ(ann.port.asked[0].title, "Quorvel - Enter Password");
        EXPECT_EQ(ann.port.asked[0].passwordChar, '*');
    }
    EXPECT_EQ(ann.dialogs.privateOpened, c.dialogOpened ? 1 : 0);
    ASSERT_EQ(ann.port.messages.size(), c.refused ? 1U : 0U);
    if (c.refused) {
        EXPECT_EQ(ann.port.messages[0].text, "The password you entered is incorrect");
        EXPECT_EQ(ann.port.messages[0].title, "Quorvel - Incorrect Password");
        EXPECT_EQ(ann.port.messages[0].icon, MessageIcon::Critical);
    }
    // The tick reports true only when it finds a change, and INFO.ID changes only in the rows
    // where the dialog opened and gave its answer.
    EXPECT_EQ(window.InfoTick(), c.dialogOpened);
}

// Values follow the order of the fields. In WrongAnswer a password is set and "SECRETS" is typed,
// so there is one prompt, no dialog and one message. In JoinPrivateRight the password is set too,
// but the right skips the prompt and the dialog opens at once. The names become parts of test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateMenuAskTest,
    ::testing::Values(AskCase{"NoPasswordSet", 0, false, std::nullopt, false, true, false},
                      AskCase{"RightAnswerInSmallLetters", 0, true, "secret", true, true, false},
                      AskCase{"WrongAnswer", 0, true, "SECRETS", true, false, true},
                      AskCase{"PromptCancelled", 0, true, std::nullopt, true, false, false},
                      AskCase{"JoinPrivateRight", 1, true, std::nullopt, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
