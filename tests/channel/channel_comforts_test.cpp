// The comforts of a channel window on real copies in one chat root: what
// arrives for the person's attention, the unread mark, the local history and
// Find over it, and recall and completion in the input line.
#include <gtest/gtest.h>

#include "channel/channel_window.h"
#include "core/channels/channel_store.h"
#include "core/session/signon.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::Copy;
using test::ReadBytes;
using test::TempChatRoot;
using test::TypingTest;

struct ArrivalCase {
    const char* name;
    int annSelects;  // Ann's list position: 0 Everybody, 1 Bob
    std::string annTypes;
    std::optional<AttentionNotice> bobSees;
};

class AttentionArrivalTest : public TypingTest,
                             public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(AttentionArrivalTest, NoticeAndMarkForWhatConcernsTheUser) {
    const ArrivalCase& c = GetParam();
    window->members().SetSelectedIndex(c.annSelects);
    static_cast<void>(window->PressEnter(c.annTypes));
    static_cast<void>(bobWindow->ReceiveTick());

    EXPECT_EQ(bobWindow->TakeAttention(false, true), c.bobSees);
    EXPECT_EQ(bobWindow->unread(), c.bobSees.has_value());
    EXPECT_EQ(bobWindow->shownCaption() != bobWindow->caption(), c.bobSees.has_value());
    // What was taken is not given again.
    EXPECT_EQ(bobWindow->TakeAttention(false, true), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AttentionArrivalTest,
    ::testing::Values(
        ArrivalCase{"Private", 1, "psst", AttentionNotice{"Private line in General", "*Ann* psst"}},
        ArrivalCase{"Named", 0, "where is bob?",
                    AttentionNotice{"You were named in General", "<Ann> where is bob?"}},
        ArrivalCase{"Ping", 0, "/PING Bob", AttentionNotice{"Ping in General", "Ping, Pong!"}},
        ArrivalCase{"Plain", 0, "hello all", std::nullopt},
        ArrivalCase{"Action", 0, "/ME waves", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TypingTest, AWindowInFrontGetsNoNoticeAndNoMark) {
    window->members().SetSelectedIndex(1);
    static_cast<void>(window->PressEnter("psst"));
    static_cast<void>(bobWindow->ReceiveTick());
    EXPECT_EQ(bobWindow->TakeAttention(true, true), std::nullopt);
    EXPECT_FALSE(bobWindow->unread());
}

TEST_F(TypingTest, NotificationsOffStillMarkTheWindowUntilViewed) {
    window->members().SetSelectedIndex(1);
    static_cast<void>(window->PressEnter("one"));
    static_cast<void>(window->PressEnter("two"));
    static_cast<void>(bobWindow->ReceiveTick());
    EXPECT_EQ(bobWindow->TakeAttention(false, false), std::nullopt);
    EXPECT_TRUE(bobWindow->unread());
    EXPECT_TRUE(bobWindow->Viewed());
    EXPECT_EQ(bobWindow->shownCaption(), bobWindow->caption());
}

TEST_F(TypingTest, ABurstGivesOneNoticeForItsNewestLine) {
    window->members().SetSelectedIndex(1);
    static_cast<void>(window->PressEnter("one"));
    static_cast<void>(window->PressEnter("two"));
    static_cast<void>(bobWindow->ReceiveTick());
    EXPECT_EQ(bobWindow->TakeAttention(false, true),
              (AttentionNotice{"Private line in General", "*Ann* two"}));
}

TEST_F(TypingTest, HistoryKeepsWhatTheWindowShowedAndFindSearchesIt) {
    TempChatRoot home;
    const std::string directory = home.root() + "history";
    ann->port.now.tm_year = 124;
    ann->port.now.tm_mon = 4;
    ann->port.now.tm_mday = 1;
    ann->port.now.tm_hour = 12;
    ann->port.now.tm_min = 0;
    ann->port.now.tm_sec = 0;
    window->StartHistory(directory, true, false);
    static_cast<void>(window->PressEnter("first lunch"));
    ASSERT_NE(window->history(), nullptr);
    EXPECT_EQ(ReadBytes(window->history()->path()), "2024-05-01 12:00:00 > first lunch\n");

    // A later window of the channel finds the earlier one's line in the
    // history and its own in the message area, the newest first.
    window->Leave();
    ChannelWindow& again = ann->Open(dir);
    again.StartHistory(directory, true, false);
    static_cast<void>(again.PressEnter("second LUNCH"));
    TextSearch& search = again.Search("lunch");
    ASSERT_EQ(search.count(), 2U);
    EXPECT_EQ(search.current()->source, SearchSource::MessageArea);
    EXPECT_EQ(search.current()->lineText, "> second LUNCH");
    ASSERT_TRUE(search.Previous());
    EXPECT_EQ(search.current()->source, SearchSource::History);
    EXPECT_EQ(search.current()->lineText, "2024-05-01 12:00:00 > first lunch");
}

TEST_F(TypingTest, HistoryTurnedOffWritesNothing) {
    TempChatRoot home;
    window->StartHistory(home.root() + "history", false, false);
    static_cast<void>(window->PressEnter("unseen"));
    window->SetHistoryEnabled(true, false);
    static_cast<void>(window->PressEnter("seen"));
    const std::string log = ReadBytes(window->history()->path());
    EXPECT_EQ(log.find("unseen"), std::string::npos);
    EXPECT_NE(log.find("seen"), std::string::npos);
}

struct PrivateHistoryCase {
    const char* name;
    bool privateKept;
};

class PrivateHistoryTest : public TypingTest,
                           public ::testing::WithParamInterface<PrivateHistoryCase> {};

// A private line, sent and received, goes into the history only when the
// person asked for it; the channel's own lines always do.
TEST_P(PrivateHistoryTest, PrivateLinesOnlyWhenAskedFor) {
    TempChatRoot home;
    window->StartHistory(home.root() + "history", true, GetParam().privateKept);
    bobWindow->StartHistory(home.root() + "history", true, GetParam().privateKept);
    static_cast<void>(window->PressEnter("for all"));
    window->members().SetSelectedIndex(1);
    ASSERT_EQ(window->members().SelectedMember()->Nick, "Bob");
    static_cast<void>(window->PressEnter("only for bob"));
    static_cast<void>(bobWindow->ReceiveTick());

    const std::string annLog = ReadBytes(window->history()->path());
    const std::string bobLog = ReadBytes(bobWindow->history()->path());
    EXPECT_NE(annLog.find("> for all"), std::string::npos);
    EXPECT_NE(bobLog.find("<Ann> for all"), std::string::npos);
    EXPECT_EQ(annLog.find("> *Bob* only for bob") != std::string::npos, GetParam().privateKept);
    EXPECT_EQ(bobLog.find("*Ann* only for bob") != std::string::npos, GetParam().privateKept);
}

INSTANTIATE_TEST_SUITE_P(Settings, PrivateHistoryTest,
                         ::testing::Values(PrivateHistoryCase{"LeftOut", false},
                                           PrivateHistoryCase{"AskedFor", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReopenCase {
    const char* name;
    bool keptOnReopen;
    std::string shownOnReopen;
};

class ReopenTest : public TypingTest, public ::testing::WithParamInterface<ReopenCase> {};

// A window that opens again shows what the channel said last time, before
// anything new; those lines are not logged a second time, go to nobody, and
// with the history off nothing of it shows.
TEST_P(ReopenTest, TheWindowOpensWithTheLastLinesOfItsHistory) {
    TempChatRoot home;
    const std::string directory = home.root() + "history";
    ann->port.now = std::tm{};
    ann->port.now.tm_year = 124;
    ann->port.now.tm_mday = 1;
    ann->port.now.tm_hour = 9;
    window->StartHistory(directory, true, false);
    for (int n = 1; n <= 25; ++n)
        static_cast<void>(window->PressEnter("line " + std::to_string(n)));
    window->Leave();
    const std::string logged = ReadBytes(window->history()->path());

    ChannelWindow& again = ann->Open(dir);
    again.StartHistory(directory, GetParam().keptOnReopen, false);
    static_cast<void>(again.PressEnter("new"));
    EXPECT_EQ(again.messageArea().text(), GetParam().shownOnReopen);
    EXPECT_EQ(ReadBytes(again.history()->path()),
              GetParam().keptOnReopen ? logged + "2024-01-01 09:00:00 > new\n" : logged);
    // Bob was sent the lines typed, never the history.
    EXPECT_EQ(Box("BOB.CMM").find("line 25"), Box("BOB.CMM").rfind("line 25"));
}

std::string LastTwentyAndNew() {
    std::string text;
    for (int n = 6; n <= 25; ++n)
        text += "2024-01-01 09:00:00 > line " + std::to_string(n) + "\r\n";
    return text + "--- earlier ---\r\n> new\r\n";
}

INSTANTIATE_TEST_SUITE_P(Settings, ReopenTest,
                         ::testing::Values(ReopenCase{"HistoryOn", true, LastTwentyAndNew()},
                                           ReopenCase{"HistoryOff", false, "> new\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two people of one chat root, each with his own copy, keep one log each:
// every line once, never the other copy's lines in between.
TEST_F(TypingTest, EachNicknameOfARootKeepsItsOwnLog) {
    TempChatRoot home;
    window->StartHistory(home.root() + "history", true, false);
    bobWindow->StartHistory(home.root() + "history", true, false);
    ASSERT_NE(window->history()->path(), bobWindow->history()->path());
    static_cast<void>(window->PressEnter("hello"));
    static_cast<void>(bobWindow->ReceiveTick());
    EXPECT_EQ(ReadBytes(window->history()->path()).substr(20), "> hello\n");
    EXPECT_EQ(ReadBytes(bobWindow->history()->path()).substr(20), "<Ann> hello\n");
}

// Who comes and goes and what the topic becomes: the window's own lines,
// which nobody is sent.
TEST_F(TypingTest, TheWindowTellsWhoCameAndWentAndANewTopic) {
    // Everybody already there when the window opened is no news.
    EXPECT_EQ(Shown(), "");
    Copy& doraCopy = SignOnAs("Dora", "dora");
    ChannelWindow& dora = doraCopy.Open(dir);
    static_cast<void>(window->NamesTick());
    EXPECT_EQ(Shown(), "--> Dora joined the channel\r\n");
    // A rename keeps the member's mailbox: no coming or going.
    ASSERT_TRUE(ChangeNick(doraCopy.state, doraCopy.port, "Dorothy", nullptr));
    static_cast<void>(window->NamesTick());
    EXPECT_EQ(Shown(), "--> Dora joined the channel\r\n");
    dora.Leave();
    static_cast<void>(window->NamesTick());
    EXPECT_EQ(Shown(), "--> Dora joined the channel\r\n<-- Dorothy left the channel\r\n");

    ASSERT_EQ(SaveChannelInfo(chat.dataDir(), dir, ChannelInfoChange{std::string("Lunch"), {}, {}}),
              kOk);
    static_cast<void>(window->InfoTick());
    ASSERT_EQ(SaveChannelInfo(chat.dataDir(), dir, ChannelInfoChange{std::string(), {}, {}}), kOk);
    static_cast<void>(window->InfoTick());
    static_cast<void>(window->InfoTick());
    EXPECT_EQ(Shown(),
              "--> Dora joined the channel\r\n<-- Dorothy left the channel\r\n"
              "--- The topic is now: Lunch\r\n--- The topic was cleared\r\n");
    // Nothing of it went to anybody.
    EXPECT_EQ(Box("BOB.CMM"), "");
}

TEST_F(TypingTest, TimesOnLinesWhenAskedAndNeverTwiceInTheHistory) {
    TempChatRoot home;
    window->StartHistory(home.root() + "history", true, false);
    ann->port.now = std::tm{};
    ann->port.now.tm_year = 124;
    ann->port.now.tm_mday = 1;
    ann->port.now.tm_hour = 9;
    ann->port.now.tm_min = 5;
    static_cast<void>(window->PressEnter("plain"));
    window->SetTimestamps(true);
    static_cast<void>(window->PressEnter("timed"));
    window->SetTimestamps(false);
    static_cast<void>(window->PressEnter("plain again"));
    EXPECT_EQ(Shown(), "> plain\r\n[09:05] > timed\r\n> plain again\r\n");
    EXPECT_EQ(ReadBytes(window->history()->path()),
              "2024-01-01 09:05:00 > plain\n2024-01-01 09:05:00 > timed\n"
              "2024-01-01 09:05:00 > plain again\n");
}

TEST_F(TypingTest, RecallGivesTheSentLinesBackAndCompletionTheMembers) {
    static_cast<void>(window->PressEnter("hello"));
    static_cast<void>(window->PressEnter("/ME waves"));
    EXPECT_EQ(window->RecallOlder(""), "/ME waves");
    EXPECT_EQ(window->RecallOlder("/ME waves"), "hello");
    EXPECT_EQ(window->RecallNewer(), "/ME waves");

    EXPECT_EQ(window->CompleteNickname("hi c", 4), (InputEdit{"hi Carl ", 8}));
    window->EndCompletion();
    // The user himself comes after the other members.
    std::optional<InputEdit> first = window->CompleteNickname("a", 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "Ann: ");
}

}  // namespace
}  // namespace quorvel
