// The user's own nickname change: the header of the held personal mailbox,
// the length rules, and what happens when the header cannot be written.
#include <gtest/gtest.h>

#include "core/session/signon.h"
#include "store/store.h"
#include "tests/support/fake_port.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::ReadBytes;
using test::Record;
using test::TempChatRoot;

class ChangeNickTest : public ::testing::Test {
  protected:
    TempChatRoot chat;
    FakePort port;
    SignOnState state;
    std::vector<std::string> announced;

    void SignOnAs(const std::string& nickname) {
        Platform platform{"Win32", [] { return NetUser{"ann", "Default"}; }};
        ASSERT_EQ(SignOn({chat.root(), nickname, platform}, port, state), SignOnOutcome::SignedOn);
        port.messages.clear();
    }
    bool Change(const std::string& proposal) {
        return ChangeNick(state, port, proposal,
                          [this](const std::string& oldNick) { announced.push_back(oldNick); });
    }
};

TEST_F(ChangeNickTest, RewritesTheHeaderThroughTheHeldMailbox) {
    SignOnAs("John");
    const int heldFd = state.personalMailbox.fd();

    ASSERT_TRUE(Change("Mary"));

    EXPECT_EQ(state.nickname, "Mary");
    EXPECT_EQ(announced, std::vector<std::string>{"John"});
    EXPECT_EQ(ReadBytes(chat.data("JOHN.CMM")), Record("ann (Win32)") + Record("Mary"));
    // The claim never lapsed: the very handle of sign-on still holds it, so
    // nobody can have taken john meanwhile, and nobody can now.
    EXPECT_EQ(state.personalMailbox.fd(), heldFd);
    FakePort otherPort;
    SignOnState other;
    Platform platform{"Win32", [] { return NetUser{"bob", "Default"}; }};
    otherPort.textAnswers = {std::nullopt};
    EXPECT_EQ(SignOn({chat.root(), "john", platform}, otherPort, other), SignOnOutcome::Cancelled);
}

TEST_F(ChangeNickTest, FailedHeaderRewriteKeepsTheOldNameAndSaysSo) {
    SignOnAs("John");
    // The hold is gone: the header cannot be written any more.
    state.personalMailbox.close();

    EXPECT_FALSE(Change("Mary"));

    EXPECT_EQ(state.nickname, "John");
    EXPECT_TRUE(announced.empty());
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].title, "Quorvel - Nickname");
    EXPECT_EQ(port.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(ReadBytes(chat.data("JOHN.CMM")), Record("ann (Win32)") + Record("John"));
}

struct LengthCase {
    const char* name;
    std::size_t oldLength;
    std::size_t newLength;
    bool accepted;
};

class ChangeNickLengthTest : public ChangeNickTest,
                             public ::testing::WithParamInterface<LengthCase> {};

// A refused name is told and asked for again; the test then cancels.
TEST_P(ChangeNickLengthTest, NameTheLinesCannotCarryIsRefusedAtInput) {
    const LengthCase& c = GetParam();
    SignOnAs(std::string(c.oldLength, 'o'));
    const std::string oldNickname = state.nickname;
    const std::string proposal(c.newLength, 'n');
    port.textAnswers = {std::nullopt};

    EXPECT_EQ(Change(proposal), c.accepted);

    if (c.accepted) {
        EXPECT_EQ(state.nickname, proposal);
        EXPECT_TRUE(port.messages.empty());
        EXPECT_TRUE(port.asked.empty());
    } else {
        EXPECT_EQ(state.nickname, oldNickname);
        ASSERT_EQ(port.messages.size(), 1U);
        EXPECT_EQ(port.messages[0].text, "That nickname is too long, try a shorter one");
        EXPECT_EQ(port.asked.size(), 1U);
        EXPECT_TRUE(announced.empty());
    }
    // The header is the first two records; a longer old one may leave its
    // tail behind them, which nobody reads.
    const std::string header = Record("ann (Win32)") + Record(state.nickname);
    EXPECT_EQ(ReadBytes(chat.data(state.personalMailboxName)).substr(0, header.size()), header);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ChangeNickLengthTest,
                         ::testing::Values(
                             // A ping carries the name after its code and the longest reply path.
                             LengthCase{"LongestThatAPingCarries", 3, kLongestNickname, true},
                             LengthCase{"OneMoreThanAPingCarries", 3, kLongestNickname + 1, false},
                             LengthCase{"FitsTheHeaderButNoPing", 3, 250, false},
                             // The announcement carries both names.
                             LengthCase{"AnnouncementWithBothNamesFits", 200, 34, true},
                             LengthCase{"AnnouncementWithBothNamesTooLong", 200, 35, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TakenCase {
    const char* name;
    const char* proposal;
    bool accepted;
};

class ChangeNickTakenTest : public ChangeNickTest,
                            public ::testing::WithParamInterface<TakenCase> {};

// Bob is signed on and shows the name Robert; Cab is a bot, held by nobody.
TEST_P(ChangeNickTakenTest, NameAnotherSignedOnUserHasIsRefused) {
    const TakenCase& c = GetParam();
    FakePort bobPort;
    SignOnState bob;
    Platform bobPlatform{"Win32", [] { return NetUser{"bob", "Default"}; }};
    ASSERT_EQ(SignOn({chat.root(), "Bob", bobPlatform}, bobPort, bob), SignOnOutcome::SignedOn);
    ASSERT_TRUE(ChangeNick(bob, bobPort, "Robert", nullptr));
    test::WriteBytes(chat.data("CAB.CMM"), Record("bot: bob (Win32)") + Record("Cab"));
    SignOnAs("Ann");
    port.textAnswers = {std::nullopt};

    EXPECT_EQ(Change(c.proposal), c.accepted);

    if (c.accepted) {
        EXPECT_EQ(state.nickname, c.proposal);
        EXPECT_TRUE(port.messages.empty());
    } else {
        EXPECT_EQ(state.nickname, "Ann");
        EXPECT_TRUE(announced.empty());
        ASSERT_EQ(port.messages.size(), 1U);
        EXPECT_EQ(port.messages[0].text, std::string("The nickname '") + c.proposal +
                                             "' is in use by someone signed on, try another one");
        EXPECT_EQ(port.messages[0].title, "Quorvel - Nickname");
        // Asked again, as for any refused name; the person cancelled.
        EXPECT_EQ(port.asked.size(), 1U);
    }
    EXPECT_EQ(ReadBytes(chat.data("ANN.CMM")), Record("ann (Win32)") + Record(state.nickname));
    SignOff(bob, bobPort);
}

INSTANTIATE_TEST_SUITE_P(Names, ChangeNickTakenTest,
                         ::testing::Values(TakenCase{"ShownName", "Robert", false},
                                           TakenCase{"ShownNameInOtherLetters", "ROBERT", false},
                                           TakenCase{"HisMailboxName", "Bob", false},
                                           TakenCase{"SameFileNameOtherwiseSpelt", "bob!", false},
                                           TakenCase{"ABotsName", "Cab", true},
                                           TakenCase{"OwnNameInOtherLetters", "ANN", true},
                                           TakenCase{"FreeName", "Mary", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// On a UTF-8 root a Greek name held by another copy is taken whatever the
// case its letters are typed in; on a Windows-1252 root the same bytes are
// letters of their own, and the other case is another name, as it always was.
TEST_F(ChangeNickTest, AGreekNameInOtherLettersIsTakenOnAUtf8Root) {
    const std::string niki = "\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xB7";   // Νίκη
    const std::string upper = "\xCE\x9D\xCE\x8A\xCE\x9A\xCE\x97";  // ΝΊΚΗ
    for (const bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "Windows-1252");
        TempChatRoot root;
        if (utf8) test::WriteBytes(root.adminFile(), "[Text]\r\nEncoding=UTF-8\r\n");
        FakePort holderPort;
        SignOnState holder;
        Platform holderPlatform{"Win32", [] { return NetUser{"bob", "Default"}; }};
        ASSERT_EQ(SignOn({root.root(), niki, holderPlatform}, holderPort, holder),
                  SignOnOutcome::SignedOn);
        FakePort annPort;
        SignOnState ann;
        Platform annPlatform{"Win32", [] { return NetUser{"ann", "Default"}; }};
        ASSERT_EQ(SignOn({root.root(), "Ann", annPlatform}, annPort, ann), SignOnOutcome::SignedOn);
        annPort.textAnswers = {std::nullopt};
        EXPECT_EQ(ChangeNick(ann, annPort, upper, nullptr), !utf8);
        EXPECT_EQ(ann.nickname, utf8 ? "Ann" : upper);
        SignOff(ann, annPort);
        SignOff(holder, holderPort);
    }
}

}  // namespace
}  // namespace quorvel
