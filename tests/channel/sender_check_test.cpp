// Whether a control message from another copy is obeyed: the sender must
// hold the right, and the shared directory itself must vouch that he is who
// his reply path says.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>

#include "channel/control_message.h"
#include "channel/sender_check.h"
#include "core/settings/ini.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::OwnLogin;

// A login name that is not this test's own account.
std::string OtherLogin() { return OwnLogin() == "boss" ? "root" : "boss"; }

std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

class SenderFixture : public ChannelTest {
  protected:
    FileHandle m_held;
    FileHandle m_heldMember;

    // The native path of a file below the data directory, given as a record names it.
    std::string DataPathOf(std::string path) const {
        std::replace(path.begin(), path.end(), '\\', '/');
        return chat.data(path);
    }

    // The files of a sender at replyPath written by hand, as anyone who can
    // write the share could write them: the personal mailbox, and the member
    // mailbox when memberMailbox is set. When held is set they are held as
    // a signed-on copy with a window there holds them.
    void MakeSender(const std::string& replyPath, const std::string& userName, bool held,
                    bool memberMailbox) {
        const std::string personal = PersonalMailboxOf(replyPath);
        test::WriteBytes(chat.data(personal), test::Records({userName, "Boss"}));
        if (memberMailbox) test::WriteBytes(DataPathOf(replyPath), "");
        if (!held) return;
        ASSERT_EQ(OpenFile(chat.data(personal), OpenMode::SharedReadWrite, m_held), kOk);
        ASSERT_EQ(m_held.holdPresence(), kOk);
        const std::size_t channelEnd = replyPath.rfind('\\');
        if (channelEnd != std::string::npos) {
            ASSERT_EQ(m_held.markChannel(replyPath.substr(0, channelEnd + 1)), kOk);
        }
        if (memberMailbox) {
            ASSERT_EQ(OpenFile(DataPathOf(replyPath), OpenMode::SharedReadWrite, m_heldMember),
                      kOk);
            ASSERT_EQ(m_heldMember.holdPresence(), kOk);
        }
    }
};

struct RightCase {
    const char* name;
    const char* senderEntry;
    AskedObedience asked;
    KickSeverity severity;
    bool obeyed;
};

class SenderRightTest : public SenderFixture, public ::testing::WithParamInterface<RightCase> {};

TEST_P(SenderRightTest, SenderMustHoldTheMatchingRight) {
    const RightCase& c = GetParam();
    const std::string dir = MakeChannel("General");
    const std::string userName = OwnLogin() + " (Win32)";
    chat.SetRights(LoginNameOfUserName(userName), c.senderEntry);
    // A banned sender is not even signed on, so his header is written by
    // hand as a copy of another build would.
    MakeSender("GENERAL.CNL\\BOB.CMM", userName, true, true);

    EXPECT_EQ(SenderMayAsk({chat.dataDir(), chat.adminFile(), dir + "\\", "GENERAL.CNL\\ANN.CMM"},
                           "GENERAL.CNL\\BOB.CMM", c.asked, c.severity),
              c.obeyed);
}

INSTANTIATE_TEST_SUITE_P(
    Rights, SenderRightTest,
    ::testing::Values(
        RightCase{"KickWithinLevel", "0;3;", AskedObedience::Kick, KickSeverity::OffChat, true},
        RightCase{"KickAboveLevel", "0;3;", AskedObedience::Kick, KickSeverity::OffChatAndLogout,
                  false},
        RightCase{"WarningNeedsLevelOne", "0;0;", AskedObedience::Kick, KickSeverity::Warning,
                  false},
        RightCase{"SupervisorKicksAnything", "SUP;", AskedObedience::Kick,
                  KickSeverity::OffChatAndReboot, true},
        RightCase{"SupervisorWithholds", "SUP;", AskedObedience::Withhold, KickSeverity::None,
                  true},
        RightCase{"SupervisorRenames", "SUP;", AskedObedience::Rename, KickSeverity::None, true},
        RightCase{"NoEntry", "", AskedObedience::Kick, KickSeverity::Warning, false},
        RightCase{"Banned", "0;5;0;0;0;0;0;1;0;1;0;BAN;", AskedObedience::Kick,
                  KickSeverity::Warning, false},
        RightCase{"Disabled", "0;5;0;0;0;0;0;1;0;1;0;DIS;", AskedObedience::Withhold,
                  KickSeverity::None, false},
        RightCase{"WithholdRight", "0;0;0;0;0;0;0;1;0;0;0;", AskedObedience::Withhold,
                  KickSeverity::None, true},
        RightCase{"WithholdIsNotRename", "0;0;0;0;0;0;0;1;0;0;0;", AskedObedience::Rename,
                  KickSeverity::None, false},
        RightCase{"RenameRight", "0;0;0;0;0;0;0;0;0;1;0;", AskedObedience::Rename,
                  KickSeverity::None, true},
        RightCase{"KickIsNotWithhold", "0;5;", AskedObedience::Withhold, KickSeverity::None,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelTest, SenderWithoutPersonalMailboxIsRefused) {
    const std::string dir = MakeChannel("General");
    chat.SetRights("bob", "SUP;");
    const SenderCheckPlace place{chat.dataDir(), chat.adminFile(), dir + "\\",
                                 "GENERAL.CNL\\ANN.CMM"};
    EXPECT_FALSE(
        SenderMayAsk(place, "GENERAL.CNL\\BOB.CMM", AskedObedience::Kick, KickSeverity::Warning));
    // Asking created nothing.
    EXPECT_FALSE(FileExists(chat.data("BOB.CMM")));
    EXPECT_FALSE(SenderMayAsk(place, "..\\BOB.CMM", AskedObedience::Kick, KickSeverity::Warning));
}

// A sender that is not a signed-on copy of this channel: its files are made
// by hand, and its header always names an account with every right.
struct ForgedCase {
    const char* name;
    const char* headerLogin;  // "%own": this test's account; "%OWN": the same in capitals;
                              // "%other": another account
    bool held;                // the personal mailbox is held open
    const char* replyPath;
    bool memberMailbox;       // the member mailbox at replyPath exists
    const char* checkOwners;  // [Security] CheckOwners, nullptr when absent
    bool obeyed;
};

std::string HeaderLogin(const char* pattern) {
    const std::string text = pattern;
    if (text == "%own") return OwnLogin();
    if (text == "%OWN") return UpperAscii(OwnLogin());
    return OtherLogin();
}

std::string ForgedCaseName(
    const ::testing::TestParamInfo<std::tuple<ForgedCase, AskedObedience>>& info) {
    static constexpr std::array<const char*, 3> kKinds = {"Kick", "Withhold", "Rename"};
    return std::string(std::get<0>(info.param).name) +
           kKinds.at(static_cast<std::size_t>(std::get<1>(info.param)));
}

class ForgedSenderTest
    : public SenderFixture,
      public ::testing::WithParamInterface<std::tuple<ForgedCase, AskedObedience>> {};

TEST_P(ForgedSenderTest, OnlyAVouchedSenderIsObeyed) {
    const ForgedCase& c = std::get<0>(GetParam());
    const AskedObedience asked = std::get<1>(GetParam());
    const std::string dir = MakeChannel("General");
    MakeChannel("Other");
    Copy& ann = SignOnAs("Ann", "ann.smith");
    ChannelWindow& window = ann.Open(dir);

    const std::string userName = HeaderLogin(c.headerLogin) + " (Win32)";
    chat.SetRights(LoginNameOfUserName(userName), "SUP;");
    if (c.checkOwners != nullptr) {
        ASSERT_EQ(WriteIni("Security", "CheckOwners", c.checkOwners, chat.adminFile()), kOk);
    }
    const std::string replyPath = c.replyPath;
    MakeSender(replyPath, userName, c.held, c.memberMailbox);

    std::string record;
    switch (asked) {
        case AskedObedience::Kick:
            record = KickRecord(KickSeverity::Warning, replyPath, "Boss(1): behave");
            break;
        case AskedObedience::Withhold:
            record = HoldRecord('2', replyPath);
            break;
        case AskedObedience::Rename:
            record = NickRecord(replyPath, "Renamed");
            break;
    }
    ASSERT_TRUE(DeliverRecord(chat.dataDir(), window.state().MailboxPath, record).delivered());

    window.ReceiveTick();

    bool obeyed = false;
    switch (asked) {
        case AskedObedience::Kick:
            obeyed = ann.port.kickNotices == std::vector<std::string>{"Boss(1): behave"};
            break;
        case AskedObedience::Withhold:
            obeyed = window.withheld();
            break;
        case AskedObedience::Rename:
            obeyed = ann.state.nickname == "Renamed";
            break;
    }
    EXPECT_EQ(obeyed, c.obeyed);
    // A refused sender is not even answered.
    if (!c.obeyed && c.memberMailbox) {
        EXPECT_EQ(test::ReadBytes(DataPathOf(replyPath)), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Senders, ForgedSenderTest,
    ::testing::Combine(
        ::testing::Values(ForgedCase{"HeaderHeldByNobody", "%own", false, "GENERAL.CNL\\FAKE.CMM",
                                     true, nullptr, false},
                          ForgedCase{"HeaderNamesAnotherAccount", "%other", true,
                                     "GENERAL.CNL\\FAKE.CMM", true, nullptr, false},
                          ForgedCase{"HeaderNamesAnotherAccountStrictly", "%other", true,
                                     "GENERAL.CNL\\FAKE.CMM", true, "1", false},
                          ForgedCase{"ReplyPathIntoAnotherChannel", "%own", true,
                                     "OTHER.CNL\\FAKE.CMM", true, nullptr, false},
                          ForgedCase{"ReplyPathIsAPersonalMailbox", "%own", true, "FAKE.CMM", false,
                                     nullptr, false},
                          ForgedCase{"NoMemberMailbox", "%own", true, "GENERAL.CNL\\FAKE.CMM",
                                     false, nullptr, false},
                          ForgedCase{"GenuineRightHolder", "%own", true, "GENERAL.CNL\\BOSS.CMM",
                                     true, nullptr, true},
                          ForgedCase{"LoginNamesIgnoreCase", "%OWN", true, "GENERAL.CNL\\BOSS.CMM",
                                     true, nullptr, true},
                          ForgedCase{"OwnersUncheckedTrustTheHeader", "%other", true,
                                     "GENERAL.CNL\\BOSS.CMM", true, "0", true},
                          ForgedCase{"OwnersUncheckedStillNeedAHolder", "%other", false,
                                     "GENERAL.CNL\\BOSS.CMM", true, "0", false}),
        ::testing::Values(AskedObedience::Kick, AskedObedience::Withhold, AskedObedience::Rename)),
    ForgedCaseName);

// No copy ever gives an order to itself ("Everybody" is no target), so an
// order in the receiver's own name is forged by whoever wrote it, and the
// receiver's own rights must not carry it out: anybody could otherwise kick,
// withhold or rename every user who has those rights himself.
class OrderInTheReceiversName : public ChannelTest,
                                public ::testing::WithParamInterface<AskedObedience> {};

TEST_P(OrderInTheReceiversName, IsRefused) {
    const std::string dir = MakeChannel("General");
    Copy& boss = SignOnAs("Boss", OwnLogin(), "SUP;");
    ChannelWindow& window = boss.Open(dir);
    SignOnAs("Eve", "eve").Open(dir);
    const std::string& own = window.state().MailboxPath;

    std::string record;
    switch (GetParam()) {
        case AskedObedience::Kick:
            record = KickRecord(KickSeverity::OffChat, own, "Boss(3): bye");
            break;
        case AskedObedience::Withhold:
            record = HoldRecord('2', own);
            break;
        case AskedObedience::Rename:
            record = NickRecord(own, "Renamed");
            break;
    }
    ASSERT_TRUE(DeliverRecord(chat.dataDir(), own, record).delivered());

    EXPECT_EQ(window.ReceiveTick(), ReceiveOutcome::None);
    EXPECT_TRUE(boss.port.kickNotices.empty());
    EXPECT_FALSE(window.withheld());
    EXPECT_EQ(boss.state.nickname, "Boss");
    EXPECT_FALSE(SenderMayAsk({chat.dataDir(), chat.adminFile(), dir + "\\", own}, own, GetParam(),
                              KickSeverity::OffChat));
    // Not even answered: the answer would have gone to his own mailbox.
    EXPECT_EQ(window.ReceiveTick(), ReceiveOutcome::None);
    EXPECT_TRUE(boss.port.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, OrderInTheReceiversName,
                         ::testing::Values(AskedObedience::Kick, AskedObedience::Withhold,
                                           AskedObedience::Rename));

}  // namespace
}  // namespace quorvel
