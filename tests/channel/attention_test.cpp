#include "channel/attention.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

struct ClassifyCase {
    std::string line;
    std::string nickname;
    Attention expected;
};

class ClassifyArrivedLineTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyArrivedLineTest, TellsWhatTheLineAsksFor) {
    const ClassifyCase& c = GetParam();
    EXPECT_EQ(ClassifyArrivedLine(c.line, c.nickname), c.expected) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ClassifyArrivedLineTest,
    ::testing::Values(ClassifyCase{"*alice* are you there?", "bob", Attention::Private},
                      ClassifyCase{"Ping, Pong!", "bob", Attention::Ping},
                      ClassifyCase{"Ping, Pong: alice", "bob", Attention::Ping},
                      ClassifyCase{"<alice> bob, lunch?", "bob", Attention::Named},
                      ClassifyCase{"<alice> lunch, BOB?", "bob", Attention::Named},
                      ClassifyCase{"alice waves at bob", "bob", Attention::Named},
                      // Inside a longer word the nickname is not the user's.
                      ClassifyCase{"<alice> bobsleigh tonight", "bob", Attention::None},
                      ClassifyCase{"<alice> kebob tonight", "bob", Attention::None},
                      ClassifyCase{"<alice> bob_2 is here", "bob", Attention::None},
                      ClassifyCase{"<alice> hello all", "bob", Attention::None},
                      // The user's own action and public line read back name nobody.
                      ClassifyCase{"bob waves", "bob", Attention::None},
                      ClassifyCase{"<bob> as bob I say", "bob", Attention::None},
                      // The answer to the user's own ping is no ping of him.
                      ClassifyCase{"Pong: alice", "bob", Attention::None},
                      // A sender called like the user's nickname does not count, the text does.
                      ClassifyCase{"<bobby> hi", "bob", Attention::None},
                      ClassifyCase{"", "bob", Attention::None},
                      ClassifyCase{"<alice> hi bob", "", Attention::None}));

TEST(ContainsWordTest, FindsTheWordAfterAnEarlierPartialMatch) {
    // The first occurrence is inside a word; the second stands alone.
    EXPECT_TRUE(ContainsWord("bobby and bob", "bob"));
    EXPECT_FALSE(ContainsWord("bobby and bobbie", "bob"));
}

TEST(ContainsWordTest, AccentedLettersBelongToTheWord) {
    EXPECT_FALSE(ContainsWord("bob\xE9 is here", "bob"));
    EXPECT_TRUE(ContainsWord("\xC9MILE, hi", "\xE9mile"));
}

class Utf8ClassifyTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(Utf8ClassifyTest, ComparesByTheLettersOfAUtf8Root) {
    const ClassifyCase& c = GetParam();
    EXPECT_EQ(ClassifyArrivedLine(c.line, c.nickname, TextEncoding::kUtf8), c.expected) << c.line;
}

// "\xC3\xA9va" is "éva", "\xC3\x89VA" "ÉVA"; "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD" is
// "Иван", "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD" "иван".
INSTANTIATE_TEST_SUITE_P(
    Lines, Utf8ClassifyTest,
    ::testing::Values(ClassifyCase{"<bob> \xC3\x89VA, lunch?", "\xC3\xA9va", Attention::Named},
                      ClassifyCase{"<bob> hi \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD",
                                   "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD", Attention::Named},
                      // The last byte of "é" is a letter's, so "ébob" does not name bob.
                      ClassifyCase{"<alice> \xC3\xA9"
                                   "bob tonight",
                                   "bob", Attention::None},
                      // The user's own line and action read back, in other letter case.
                      ClassifyCase{"<\xC3\x89VA> hi \xC3\xA9va", "\xC3\xA9va", Attention::None},
                      ClassifyCase{"\xC3\x89VA waves", "\xC3\xA9va", Attention::None},
                      ClassifyCase{"<alice> lunch, BOB?", "bob", Attention::Named}));

struct MarkCase {
    Attention attention;
    bool windowActive;
    bool notificationsOn;
    AttentionDecision expected;
};

class UnreadMarkTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(UnreadMarkTest, DecidesNoticeAndMark) {
    const MarkCase& c = GetParam();
    UnreadMark mark;
    EXPECT_EQ(mark.Arrived(c.attention, c.windowActive, c.notificationsOn), c.expected);
    EXPECT_EQ(mark.unread(), c.expected.mark);
}

INSTANTIATE_TEST_SUITE_P(Decisions, UnreadMarkTest,
                         ::testing::Values(MarkCase{Attention::Private, false, true, {true, true}},
                                           MarkCase{Attention::Ping, false, true, {true, true}},
                                           MarkCase{Attention::Named, false, true, {true, true}},
                                           MarkCase{Attention::Named, false, false, {false, true}},
                                           MarkCase{Attention::Private, true, true, {false, false}},
                                           MarkCase{Attention::None, false, true, {false, false}}));

TEST(UnreadMarkTest, StaysUntilViewedAndAnActiveLineDoesNotClearIt) {
    UnreadMark mark;
    static_cast<void>(mark.Arrived(Attention::Private, false, true));
    // A plain line arriving later, or one while the window is in front,
    // leaves the mark where it is: only looking at the window takes it down.
    static_cast<void>(mark.Arrived(Attention::None, false, true));
    static_cast<void>(mark.Arrived(Attention::Named, true, true));
    EXPECT_TRUE(mark.unread());
    EXPECT_TRUE(mark.Viewed());
    EXPECT_FALSE(mark.unread());
    EXPECT_FALSE(mark.Viewed());
}

TEST(MarkedCaptionTest, PutsTheMarkInFrontOnlyWhileUnread) {
    EXPECT_EQ(MarkedCaption("Lobby: news", false), "Lobby: news");
    EXPECT_NE(MarkedCaption("Lobby: news", true), "Lobby: news");
    EXPECT_NE(MarkedCaption("Lobby: news", true).find("Lobby: news"), std::string::npos);
}

}  // namespace
}  // namespace quorvel
