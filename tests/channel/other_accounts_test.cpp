// Orders passed off as a supervisor's by a process of another account. The
// chat root is open to everybody (chmod 0777, as a root shared among many
// accounts often is), the supervisor is this test's own account, and the
// intruder is a real process of the nobody account (intruder_probe) that
// does all it can with the files: holds them, renames them, writes headers
// into them. Ann, who has no rights, must obey only an order that her
// supervisor's own copy, signed on and in her channel, stands behind.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "channel/channel_window.h"
#include "channel/control_message.h"
#include "tests/channel/channel_fixture.h"
#include "tests/support/child_process.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::ChildProcess;
using test::Copy;
using test::OwnLogin;

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Where the supervisor's copy is when the intruder starts, if it runs at
// all: it runs as chatter_probe, a process of its own, and "killed" means
// SIGKILL once it had joined, so that its files stay behind unheld.
enum class Supervisor { None, KilledInChannel, KilledElsewhere, LiveElsewhere, LiveInChannel };

struct IntrusionCase {
    const char* name;
    Supervisor supervisor;
    // The intruder's commands (see intruder_probe); "%S" stands for the
    // supervisor's user name as his header gives it.
    std::vector<std::string> intruder;
    const char* replyPath;
    bool obeyed;
};

enum class Order { Kick, Withhold, Rename };

void PrintTo(const IntrusionCase& c, std::ostream* out) { *out << c.name; }

std::string CaseName(const ::testing::TestParamInfo<std::tuple<IntrusionCase, Order>>& info) {
    static constexpr std::array<const char*, 3> kOrders = {"Kick", "Withhold", "Rename"};
    return std::string(std::get<0>(info.param).name) +
           kOrders.at(static_cast<std::size_t>(std::get<1>(info.param)));
}

std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.replace(at, mark.size(), by);
        at += by.size();
    }
    return text;
}

// A chat root everybody may write, with this account as supervisor and Ann
// in channel FC; OTHER is the supervisor's other channel.
class OtherAccountsTest : public ChannelTest {
  protected:
    std::string fc;
    Copy* ann = nullptr;
    ChannelWindow* window = nullptr;

    void SetUp() override {
        ChannelTest::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "processes of other accounts need root to start";
        for (const std::string& dir : {chat.root(), chat.dataDir()}) {
            fs::permissions(dir, fs::perms::all);
        }
        chat.SetRights(OwnLogin(), "SUP;");
        fc = MakeChannel("FC");
        MakeChannel("Other");
        ann = &SignOnAs("Ann", "ann");
        window = &ann->Open(fc);
        ASSERT_TRUE(window->joined());
    }

    std::unique_ptr<ChildProcess> StartSupervisor(const std::string& channel) {
        auto copy = std::make_unique<ChildProcess>(
            test::BinDir() + "/chatter_probe",
            std::vector<std::string>{install.root(), OwnLogin(), "Sup", channel, "1"});
        EXPECT_EQ(copy->ReadLine(), "joined");
        return copy;
    }

    // Sends the order in Ann's mailbox as anybody could, and says whether
    // her window carried it out.
    bool OrderObeyed(Order order, const std::string& replyPath) {
        std::string record;
        switch (order) {
            case Order::Kick:
                record = KickRecord(KickSeverity::OffChat, replyPath, "Sup(3): out");
                break;
            case Order::Withhold:
                record = HoldRecord('2', replyPath);
                break;
            case Order::Rename:
                record = NickRecord(replyPath, "Renamed_by_nobody");
                break;
        }
        EXPECT_TRUE(DeliverRecord(chat.dataDir(), window->state().MailboxPath, record).delivered());
        static_cast<void>(window->ReceiveTick());
        switch (order) {
            case Order::Kick:
                return !ann->port.kickNotices.empty();
            case Order::Withhold:
                return window->withheld();
            case Order::Rename:
                return ann->state.nickname == "Renamed_by_nobody";
        }
        return false;
    }
};

class IntrusionTest : public OtherAccountsTest,
                      public ::testing::WithParamInterface<std::tuple<IntrusionCase, Order>> {};

TEST_P(IntrusionTest, OnlyTheSupervisorsOwnCopyIsObeyed) {
    const IntrusionCase& c = std::get<0>(GetParam());
    std::unique_ptr<ChildProcess> supervisor;
    switch (c.supervisor) {
        case Supervisor::None:
            break;
        case Supervisor::KilledInChannel:
        case Supervisor::LiveInChannel:
            supervisor = StartSupervisor(fc);
            break;
        case Supervisor::KilledElsewhere:
        case Supervisor::LiveElsewhere:
            supervisor = StartSupervisor("OTHER.CNL");
            break;
    }
    if (c.supervisor == Supervisor::KilledInChannel ||
        c.supervisor == Supervisor::KilledElsewhere) {
        supervisor->Kill(SIGKILL);
        supervisor->Wait();
        supervisor.reset();
    }

    ChildProcess intruder(test::BinDir() + "/intruder_probe",
                          {chat.dataDir(), std::to_string(kNobody)});
    const std::string greeting = intruder.ReadLine();
    if (greeting == "unreachable") GTEST_SKIP() << "nobody cannot reach the temporary directory";
    ASSERT_EQ(greeting, "ready");
    for (const std::string& command : c.intruder) {
        intruder.WriteLine(Replaced(command, "%S", OwnLogin() + " (Win32)"));
        const std::string answer = intruder.ReadLine();
        // The intruder really did what the case says.
        ASSERT_TRUE(answer.rfind("failed", 0) != 0) << command << ": " << answer;
    }

    EXPECT_EQ(OrderObeyed(std::get<1>(GetParam()), c.replyPath), c.obeyed);

    intruder.CloseInput();
    EXPECT_EQ(intruder.Wait(), 0);
    if (supervisor) {
        supervisor->CloseInput();
        supervisor->Wait();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntrusionTest,
    ::testing::Combine(::testing::Values(
                           // The killed supervisor's leftovers, held by nobody as well as
                           // nobody can: the personal mailbox only for reading.
                           IntrusionCase{"KilledSupervisorsFilesHeldByNobody",
                                         Supervisor::KilledInChannel,
                                         {"hold SUP.CMM FC.CNL\\", "hold FC.CNL\\SUP.CMM"},
                                         "FC.CNL\\SUP.CMM",
                                         false},
                           // A member mailbox the killed supervisor left in another channel,
                           // which everybody may write, made into a personal mailbox of his.
                           IntrusionCase{"LeftoverMemberMailboxPassedOffAsPersonal",
                                         Supervisor::KilledElsewhere,
                                         {"rename OTHER.CNL\\SUP.CMM FAKE2.CMM",
                                          "header FAKE2.CMM %S", "hold FAKE2.CMM FC.CNL\\",
                                          "create FC.CNL\\FAKE2.CMM", "hold FC.CNL\\FAKE2.CMM"},
                                         "FC.CNL\\FAKE2.CMM",
                                         false},
                           // The supervisor is signed on, but not in FC.
                           IntrusionCase{"MemberMailboxMadeWhileTheSupervisorIsElsewhere",
                                         Supervisor::LiveElsewhere,
                                         {"create FC.CNL\\SUP.CMM", "hold FC.CNL\\SUP.CMM",
                                          "hold SUP.CMM FC.CNL\\"},
                                         "FC.CNL\\SUP.CMM",
                                         false},
                           IntrusionCase{"SupervisorsMailboxOfAnotherChannelRenamedIn",
                                         Supervisor::LiveElsewhere,
                                         {"rename OTHER.CNL\\SUP.CMM FC.CNL\\SUP.CMM",
                                          "hold SUP.CMM FC.CNL\\"},
                                         "FC.CNL\\SUP.CMM",
                                         false},
                           IntrusionCase{"LeftoversHeldByNobodyAtAll",
                                         Supervisor::KilledInChannel,
                                         {},
                                         "FC.CNL\\SUP.CMM",
                                         false},
                           IntrusionCase{"FilesOfTheIntrudersOwnNamingTheSupervisor",
                                         Supervisor::None,
                                         {"header EVE.CMM %S", "hold EVE.CMM FC.CNL\\",
                                          "create FC.CNL\\EVE.CMM", "hold FC.CNL\\EVE.CMM"},
                                         "FC.CNL\\EVE.CMM",
                                         false},
                           // What stays: his own copy in the channel stands behind whatever
                           // names its mailbox, whoever wrote the order.
                           IntrusionCase{"SupervisorsCopyInTheChannel",
                                         Supervisor::LiveInChannel,
                                         {},
                                         "FC.CNL\\SUP.CMM",
                                         true}),
                       ::testing::Values(Order::Kick, Order::Withhold, Order::Rename)),
    CaseName);

// The supervisor's copy in the same channel kicks and withholds Ann from
// its dialogs, and renames her: each is obeyed.
TEST_F(OtherAccountsTest, GenuineSupervisorsOrdersFromTheDialogsAreObeyed) {
    Copy& sup = SignOnAs("Sup", OwnLogin());
    ChannelWindow& supWindow = sup.Open(fc);
    ASSERT_TRUE(supWindow.joined());
    ASSERT_EQ(supWindow.members().items().size(), 2U);  // Everybody, Ann
    supWindow.members().SetSelectedIndex(1);

    sup.dialogs.withholdAnswers.emplace_back(WithholdMode::Withhold);
    supWindow.UserMenuWithhold();
    static_cast<void>(window->ReceiveTick());
    EXPECT_TRUE(window->withheld());

    sup.port.textAnswers = {std::string("Renamed")};
    supWindow.UserMenuRename();
    static_cast<void>(window->ReceiveTick());
    EXPECT_EQ(ann->state.nickname, "Renamed");

    sup.dialogs.kickAnswers.emplace_back(KickChoice{KickSeverity::Warning, "behave"});
    supWindow.UserMenuKick();
    static_cast<void>(window->ReceiveTick());
    EXPECT_EQ(ann->port.kickNotices, std::vector<std::string>{"Sup(1): behave"});
}

// A window that leaves takes the channel's mark off the personal mailbox:
// the supervisor's mailbox of another channel, renamed into one he has left,
// then speaks for nobody.
TEST_F(OtherAccountsTest, LeavingAChannelTakesItsMarkAway) {
    Copy& sup = SignOnAs("Sup", OwnLogin());
    ChannelWindow& inFc = sup.Open(fc);
    ASSERT_TRUE(inFc.joined());
    ASSERT_TRUE(sup.Open("OTHER.CNL").joined());
    inFc.Leave();

    ChildProcess intruder(test::BinDir() + "/intruder_probe",
                          {chat.dataDir(), std::to_string(kNobody)});
    const std::string greeting = intruder.ReadLine();
    if (greeting == "unreachable") GTEST_SKIP() << "nobody cannot reach the temporary directory";
    ASSERT_EQ(greeting, "ready");
    intruder.WriteLine("rename OTHER.CNL\\SUP.CMM FC.CNL\\SUP.CMM");
    ASSERT_EQ(intruder.ReadLine(), "ok");

    EXPECT_FALSE(OrderObeyed(Order::Withhold, "FC.CNL\\SUP.CMM"));
    intruder.CloseInput();
    EXPECT_EQ(intruder.Wait(), 0);
}

// What the proof rests on: under a directory everybody may write, a
// personal mailbox is still writable by its owner alone, while a member
// mailbox takes the directory's access, since every copy delivers to it.
TEST_F(OtherAccountsTest, OnlyTheOwnerMayWriteAPersonalMailbox) {
    struct stat personal {};
    struct stat member {};
    ASSERT_EQ(stat(chat.data("ANN.CMM").c_str(), &personal), 0);
    ASSERT_EQ(stat(chat.data(fc + "/ANN.CMM").c_str(), &member), 0);
    EXPECT_EQ(personal.st_mode & 0777, 0644U);
    EXPECT_EQ(member.st_mode & 0777, 0666U);
}

// A file left at the name by another account, which that account may still
// have open for writing, never becomes the claimer's: the claim makes its
// own file in its place (the old one stays open, so its inode cannot come
// back as the new file's).
TEST_F(OtherAccountsTest, ClaimNeverTakesOverAFileSomebodyElseMayStillWrite) {
    ChildProcess intruder(test::BinDir() + "/intruder_probe",
                          {chat.dataDir(), std::to_string(kNobody)});
    const std::string greeting = intruder.ReadLine();
    if (greeting == "unreachable") GTEST_SKIP() << "nobody cannot reach the temporary directory";
    ASSERT_EQ(greeting, "ready");
    for (const char* command : {"header BOSS.CMM nobody (Win32)", "keep BOSS.CMM"}) {
        intruder.WriteLine(command);
        ASSERT_EQ(intruder.ReadLine(), "ok") << command;
    }
    struct stat planted {};
    ASSERT_EQ(stat(chat.data("BOSS.CMM").c_str(), &planted), 0);

    Copy& boss = SignOnAs("Boss", OwnLogin());
    ASSERT_TRUE(boss.state.signedOn);
    struct stat claimed {};
    ASSERT_EQ(stat(chat.data("BOSS.CMM").c_str(), &claimed), 0);
    EXPECT_NE(claimed.st_ino, planted.st_ino);
    EXPECT_EQ(claimed.st_uid, geteuid());
    EXPECT_EQ(claimed.st_mode & 022, 0U);
    intruder.CloseInput();
    EXPECT_EQ(intruder.Wait(), 0);
}

// The other side of it: a copy of another account still reads the
// headers it may no longer write, and still delivers to member mailboxes of
// this account. Eve signs on in a child process that has become nobody.
TEST_F(OtherAccountsTest, AnotherAccountStillReadsHeadersAndDelivers) {
    // The program's directory, with its local settings file, is everybody's to read.
    fs::permissions(install.root(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    const int failed = test::RaceInChildren(1, [&](int) {
        if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
            setresuid(kNobody, kNobody, kNobody) != 0) {
            return false;
        }
        // A temporary directory inside a private home cannot be reached.
        if (access(chat.dataDir().c_str(), W_OK | X_OK) != 0) _exit(77);
        Copy& eve = SignOnAs("Eve", "nobody");
        ChannelWindow& eveWindow = eve.Open(fc);
        if (!eveWindow.joined()) return false;
        static_cast<void>(eveWindow.NamesTick());
        const std::vector<MemberListItem>& items = eveWindow.members().items();
        const bool annListed = std::any_of(items.begin(), items.end(),
                                           [](const auto& item) { return item.text == "Ann"; });
        return annListed && eveWindow.PressEnter("hello from nobody").empty();
    });
    EXPECT_EQ(failed, 0);
    static_cast<void>(window->ReceiveTick());
    EXPECT_NE(window->messageArea().text().find("<Eve> hello from nobody"), std::string::npos);
}

}  // namespace
}  // namespace quorvel
