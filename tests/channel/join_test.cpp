// Opening a channel window: the duplicate check, the password, the member
// mailbox, and the menus set from the rights.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "channel/channel_window.h"
#include "core/channels/channel_store.h"
#include "core/channels/password.h"
#include "core/settings/ini.h"
#include "store/store.h"
#include "store/sys_calls.h"
#include "tests/channel/channel_fixture.h"
#include "tests/support/sys_call_filter.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::WriteBytes;

// Follows one successful join from the files to the window. An unheld mailbox of the same name
// counts as left over and is emptied, so a member never reads lines meant for an earlier stay.
TEST_F(ChannelTest, JoinCreatesTheMailboxEmptyAndHoldsItShared) {
    const std::string dir = MakeChannel("General", "Chat");
    Copy& ann = SignOnAs("Ann", "ann");
    // A stale mailbox of the same name, left by a copy that died, is emptied.
    WriteBytes(chat.data(dir + "/ANN.CMM"), "old records");

    JoinOutcome outcome{};
    ChannelWindow& window = ann.Open(dir, &outcome);

    EXPECT_EQ(outcome, JoinOutcome::Joined);
    EXPECT_TRUE(window.joined());
    EXPECT_EQ(window.state().ChannelDir, "GENERAL.CNL\\");
    // The path in the form that records carry, with backslashes and the user name in capitals.
    // Other copies deliver to this same path further down.
    EXPECT_EQ(window.state().MailboxPath, "GENERAL.CNL\\ANN.CMM");
    EXPECT_EQ(DataBytes("GENERAL.CNL\\ANN.CMM"), "");
    EXPECT_TRUE(FileHeld(chat.data(dir + "/ANN.CMM")));
    EXPECT_EQ(window.caption(), "General: Chat");
    // Ann's own name is not in her list. "Everybody" is always the first entry, and it is selected
    // from the start.
    ASSERT_EQ(window.members().items().size(), 1U);
    EXPECT_EQ(window.members().items()[0].text, "Everybody");
    EXPECT_EQ(window.members().selectedIndex(), 0);
    EXPECT_TRUE(ann.port.messages.empty());

    // Held shared: other copies append to it while it is held.
    EXPECT_TRUE(DeliverRecord(chat.dataDir(), "GENERAL.CNL\\ANN.CMM", "hello").delivered());
    EXPECT_EQ(DataBytes("GENERAL.CNL\\ANN.CMM"), test::Record("hello"));
}

// The counterpart of the stale mailbox above: whether the old content may go depends on whether a
// copy still holds the file. The join has to find that out before it truncates, since the lost
// lines could not be brought back.
TEST_F(ChannelTest, JoinNeverTruncatesAMailboxAnotherCopyHolds) {
    const std::string dir = MakeChannel("General");
    Copy& ann = SignOnAs("Ann", "ann");
    const std::string path = chat.data(dir + "/ANN.CMM");
    WriteBytes(path, test::Record("someone else's line"));
    // Plays the other copy and has to stay open until the end of the test. If it closed before
    // Open, the mailbox would count as stale, and the join would succeed and empty it.
    FileHandle otherCopy;
    ASSERT_EQ(OpenFile(path, OpenMode::SharedReadWrite, otherCopy), kOk);

    JoinOutcome outcome{};
    ChannelWindow& window = ann.Open(dir, &outcome);

    EXPECT_EQ(outcome, JoinOutcome::MailboxFailed);
    EXPECT_FALSE(window.joined());
    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].text, "I can't join that channel...");
    EXPECT_EQ(ann.port.messages[0].title, "Quorvel - Error joining channel");
    EXPECT_EQ(ann.port.messages[0].icon, MessageIcon::Critical);
    // Neither emptied nor deleted, and its channel stays.
    EXPECT_EQ(test::ReadBytes(path), test::Record("someone else's line"));
    EXPECT_TRUE(DirectoryExists(chat.data(dir)));
}

// Anyone can write to the share: a channel directory planted as a link to a
// directory of this user's must not get a mailbox or information files there.
TEST_F(ChannelTest, ChannelDirectoryPlantedAsALinkIsNotJoined) {
    // A second root whose data directory starts empty. Anything listed there later was written
    // through the link.
    test::TempChatRoot elsewhere;
    ASSERT_EQ(symlink(elsewhere.dataDir().c_str(), chat.data("TRAP.CNL").c_str()), 0);
    Copy& ann = SignOnAs("Ann", "ann");

    JoinOutcome outcome{};
    ann.Open("TRAP.CNL", &outcome);

    EXPECT_EQ(outcome, JoinOutcome::MailboxFailed);
    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].text, "I can't join that channel...");
    EXPECT_TRUE(ListNames(elsewhere.dataDir(), "", true).empty());
    // ELOOP is the error for a symbolic link met where links are not followed. Saving is tried
    // separately because it reaches the directory without a join, so a check made in the window
    // alone would not cover it. The second listing shows that the failed save left nothing behind.
    EXPECT_EQ(SaveChannelInfo(chat.dataDir(), "TRAP.CNL", {"x", "y", "", 0}), ELOOP);
    EXPECT_TRUE(ListNames(elsewhere.dataDir(), "", true).empty());
}

// Until the channel's name and topic are read the window has a caption of
// its own; a joined one has the channel's name and topic.
TEST_F(ChannelTest, WindowIsCalledChannelFormUntilItJoins) {
    const std::string dir = MakeChannel("General", "Chat");
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& joined = ann.Open(dir);
    EXPECT_EQ(joined.caption(), "General: Chat");
    Copy& bob = SignOnAs("Bob", "bob");
    // Built directly instead of through Open, so just the constructor has run and the channel's
    // name and topic have not been read.
    const ChannelWindow unjoined(bob.state, bob.port, bob.host, dir);
    EXPECT_EQ(unjoined.caption(), "Channel Form");
}

// Both windows belong to Ann and would share ANN.CMM. The duplicate therefore has to be noticed
// before the mailbox is touched, and the second window's leaving must not delete the mailbox or
// the channel under the first.
TEST_F(ChannelTest, SecondWindowOfAChannelGivesWayToTheFirst) {
    const std::string dir = MakeChannel("General", "Chat");
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& first = ann.Open(dir);

    JoinOutcome outcome{};
    ChannelWindow& second = ann.Open(dir, &outcome);

    EXPECT_EQ(outcome, JoinOutcome::Duplicate);
    // The window is still read after it has left, so the copy has to keep the object alive after
    // it closes itself.
    EXPECT_TRUE(second.left());
    ASSERT_EQ(ann.focused.size(), 1U);
    // The copy is asked to bring the first window forward, and that is all the user sees of the
    // duplicate, since no message is shown.
    EXPECT_EQ(ann.focused[0], &first);
    EXPECT_TRUE(ann.port.messages.empty());
    // The first window's mailbox and the channel are untouched.
    EXPECT_TRUE(FileHeld(chat.data(dir + "/ANN.CMM")));
    EXPECT_EQ(DataBytes(dir + "\\LONGNAME.ID"), test::Record("General"));
}

// The copy that makes a channel is the only one that names it: a name it
// could not write leaves the channel nameless for every copy, so the maker
// must hear of it. The window opens all the same.
struct NamingFault {
    const char* name;
    SysCall kind;
    int error;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const NamingFault& fault, std::ostream* out) { *out << fault.name; }

// Not based on ChannelTest, because JoinChannel works on a root, a port and an opener, with no
// copy signed on.
class NewChannelNameTest : public ::testing::TestWithParam<NamingFault> {};

TEST_P(NewChannelNameTest, UnwrittenNameIsToldAndTheWindowStillOpens) {
    test::TempChatRoot chat;
    test::FakePort port;
    // Notes the directories it is asked to open and opens nothing. The comparison below thus
    // proves one request, for the right channel.
    struct CountingOpener : ChannelWindowOpener {
        std::vector<std::string> opened;
        void OpenChannelWindow(const std::string& channelDir) override {
            opened.push_back(channelDir);
        }
    } opener;
    // Starts empty, so the directory GENERAL.CNL has to come from the long name.
    std::string dirName;
    std::string longName = "General";
    std::optional<ChannelJoin> joined;
    {
        // The fault is in force for this block alone. The checks below make file calls of their
        // own, which must not meet it. The two objects go in reverse order, so the filter outlives
        // the installation that refers to it.
        SysCallFilter failing(FailCall(GetParam().kind, 1, GetParam().error));
        ScopedSysCalls installed(failing);
        joined = JoinChannel(chat.dataDir(), dirName, longName, port, opener);
    }

    EXPECT_EQ(joined, ChannelJoin::CreatedUnnamed);
    EXPECT_EQ(opener.opened, std::vector<std::string>{"GENERAL.CNL"});
    EXPECT_TRUE(DirectoryExists(chat.data("GENERAL.CNL")));
    // Asks only that the name is not there; what is read in its place is left open.
    EXPECT_NE(ReadChannelInfo(chat.dataDir(), dirName).info.longName, "General");
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].text, "The name of the new channel could not be written.");
    EXPECT_EQ(port.messages[0].title, "Quorvel - Join Channel");
}

// These are the steps that put the name in its file: the bytes are written, forced to disk and
// renamed into place. A failure at a later step counts just as much as one at the first. In
// FlushFails the bytes may have been written, yet the channel is still reported as unnamed.
INSTANTIATE_TEST_SUITE_P(Faults, NewChannelNameTest,
                         ::testing::Values(NamingFault{"WriteFails", SysCall::Pwrite, ENOSPC},
                                           NamingFault{"FlushFails", SysCall::Fsync, EIO},
                                           NamingFault{"RenameFails", SysCall::RenameAt, EACCES}),
                         [](const auto& info) { return std::string(info.param.name); });

// One stored channel, one user's right and one answer, with the outcome of the join. The outcome
// and whether the question was put are checked apart, because Joined can come about with or
// without it.
struct PasswordCase {
    const char* name;
    // Zero is public and any other value used here is private: -1 as well as 255, the number that
    // the bytes FF 00 make.
    std::int16_t privateFlag;
    const char*
        storedPassword;  // clear text to scramble; "<none>" empty form, "<one>" one character
    std::int16_t joinPrivate;
    std::optional<std::string> answer;
    JoinOutcome expected;
    bool asked;
};

class JoinPasswordTest : public ChannelTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(JoinPasswordTest, AsksOnlyWhereNeededAndComparesInUpperCase) {
    const PasswordCase& c = GetParam();
    std::string stored = c.storedPassword;
    // The two markers skip ScramblePassword, since they stand for the stored form itself and not
    // for a clear password. The single "X" is thus a stored form of one character.
    if (stored == "<none>") {
        stored.clear();
    } else if (stored == "<one>") {
        stored = "X";
    } else {
        stored = ScramblePassword(stored);
    }
    const std::string dir = MakeChannel("Secret Room");
    // Has to come before the join, which reads the password and the flag from this file. It also
    // replaces what MakeChannel saved.
    ASSERT_EQ(SaveChannelInfo(chat.dataDir(), dir,
                              ChannelInfo{"Secret Room", "hush", stored, c.privateFlag}),
              kOk);
    Copy& ann = SignOnAs("Ann", "ann");
    ann.state.rights.joinPrivate = c.joinPrivate;
    // Queued even where no question is expected. There it stays unused, and the empty list of
    // questions below is what shows that nobody was asked.
    ann.port.textAnswers.push_back(c.answer);

    JoinOutcome outcome{};
    ann.Open(dir, &outcome);

    EXPECT_EQ(outcome, c.expected);
    if (c.asked) {
        // Exactly one question, also after a wrong answer: the window closes and does not ask
        // again.
        ASSERT_EQ(ann.port.asked.size(), 1U);
        EXPECT_EQ(ann.port.asked[0].prompt, "Enter the password for this channel");
        EXPECT_EQ(ann.port.asked[0].title, "Quorvel - Enter Password");
        EXPECT_EQ(ann.port.asked[0].defaultText, "");
        EXPECT_EQ(ann.port.asked[0].passwordChar, std::optional<char>('*'));
    } else {
        EXPECT_TRUE(ann.port.asked.empty());
    }
    // A wrong password is told to the user, whereas Cancel closes without a word because the user
    // chose it.
    if (c.expected == JoinOutcome::WrongPassword) {
        ASSERT_EQ(ann.port.messages.size(), 1U);
        EXPECT_EQ(ann.port.messages[0].text, "The password you entered is incorrect");
        EXPECT_EQ(ann.port.messages[0].title, "Quorvel - Incorrect Password");
        EXPECT_EQ(ann.port.messages[0].icon, MessageIcon::Critical);
    } else {
        EXPECT_TRUE(ann.port.messages.empty());
    }
    // Mailbox and channel directory share one expectation. A refused join makes no mailbox, and as
    // nobody else is in the channel, the closing window takes the directory with it.
    const bool joined = c.expected == JoinOutcome::Joined;
    EXPECT_EQ(FileExists(chat.data(dir + "/ANN.CMM")), joined);
    // A window that closed itself on a channel nobody is in removes it.
    EXPECT_EQ(DirectoryExists(chat.data(dir)), joined);
}

// The answer is put in capitals and then compared: "open sesame" matches, while "open barley"
// becomes "OPEN BARLEY" and does not. Capitals follow Windows-1252, so E9 becomes C9, 9A becomes
// 8A and FF becomes 9F. DF has no capital and stays one byte, so it never equals "SS". That
// literal is split before its "e", which would otherwise be read as another hex digit. Cancel is
// decided before the stored form is looked at, so even a form that admits any answer does not let
// it in.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinPasswordTest,
    ::testing::Values(PasswordCase{"LowerCaseAnswerMatches", -1, "OPEN SESAME", 0, "open sesame",
                                   JoinOutcome::Joined, true},
                      PasswordCase{"WrongAnswerCloses", -1, "OPEN SESAME", 0, "open barley",
                                   JoinOutcome::WrongPassword, true},
                      PasswordCase{"CancelClosesSilently", -1, "OPEN SESAME", 0, std::nullopt,
                                   JoinOutcome::PasswordCancelled, true},
                      PasswordCase{"JoinPrivateRightIsNeverAsked", -1, "OPEN SESAME", 1,
                                   std::nullopt, JoinOutcome::Joined, false},
                      PasswordCase{"PrivateFlagByteFFAsks", 255, "OPEN SESAME", 0, "OPEN SESAME",
                                   JoinOutcome::Joined, true},
                      PasswordCase{"EmptyStoredFormAdmitsAnyAnswer", -1, "<none>", 0, "",
                                   JoinOutcome::Joined, true},
                      PasswordCase{"OneCharacterFormAdmitsAnyAnswer", -1, "<one>", 0, "whatever",
                                   JoinOutcome::Joined, true},
                      PasswordCase{"ShortFormStillClosesOnCancel", -1, "<none>", 0, std::nullopt,
                                   JoinOutcome::PasswordCancelled, true},
                      PasswordCase{"PublicChannelWithPasswordIsNotAsked", 0, "OPEN SESAME", 0,
                                   std::nullopt, JoinOutcome::Joined, false},
                      // A copy on Windows-1252 stores the accented capitals.
                      PasswordCase{"AccentedLowerCaseAnswerMatches", -1, "CAF\xC9", 0, "caf\xE9",
                                   JoinOutcome::Joined, true},
                      PasswordCase{"LettersOutsideLatin1Match", -1, "\x8A\x8C\x8E\x9F", 0,
                                   "\x9A\x9C\x9E\xFF", JoinOutcome::Joined, true},
                      PasswordCase{"SharpSHasNoCapital", -1, "STRASSE", 0,
                                   "stra\xDF"
                                   "e",
                                   JoinOutcome::WrongPassword, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The two menu states belong to one set of rights and differ in the selection alone. Their values
// are positional, so a change to the order of UserMenuState's fields changes what the table below
// means.
struct MenuCase {
    const char* name;
    const char* rights;
    UserMenuState everybody;  // "Everybody" selected
    UserMenuState member;     // another member selected
    bool supervisorItems;
};

class ChannelMenuTest : public ChannelTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(ChannelMenuTest, UserMenuFollowsRightsAndSelection) {
    const MenuCase& c = GetParam();
    const std::string dir = MakeChannel("General");
    // Bob joins before Ann opens her window, so her first list already has a second entry to
    // select and no refresh is needed.
    Copy& bob = SignOnAs("Bob", "bob");
    bob.Open(dir);
    Copy& ann = SignOnAs("Ann", "ann", c.rights);
    ChannelWindow& window = ann.Open(dir);
    ASSERT_EQ(window.members().items().size(), 2U);

    // Compares item by item, so that a failure names the menu item that is wrong.
    auto expectMenu = [](const UserMenuState& got, const UserMenuState& want) {
        EXPECT_EQ(got.ping, want.ping);
        EXPECT_EQ(got.whois, want.whois);
        EXPECT_EQ(got.kick, want.kick);
        EXPECT_EQ(got.withhold, want.withhold);
        EXPECT_EQ(got.rename, want.rename);
        EXPECT_EQ(got.bots, want.bots);
    };
    // The menu is read again after each selection with nothing in between, so it has to follow the
    // selection at once.
    window.members().SetSelectedIndex(0);
    expectMenu(window.userMenu(), c.everybody);
    window.members().SetSelectedIndex(1);
    expectMenu(window.userMenu(), c.member);
    EXPECT_EQ(window.supervisorItemsVisible(), c.supervisorItems);
}

// The third to fifth values are false in every "Everybody" list, whatever the rights: those items
// need one chosen member. The first is true throughout, even with no rights at all.
// WithholdWithoutKick shows that one right does not bring the other. The supervisor items appear
// for "SUP;" and not for the ordinary user, although that user has several rights.
INSTANTIATE_TEST_SUITE_P(Cases, ChannelMenuTest,
                         ::testing::Values(MenuCase{"NoRights",
                                                    "",
                                                    {true, false, false, false, false, false},
                                                    {true, false, false, false, false, false},
                                                    false},
                                           MenuCase{"WithholdWithoutKick",
                                                    "0;0;0;0;0;0;0;1;0;0;0;",
                                                    {true, false, false, false, false, false},
                                                    {true, false, false, true, false, false},
                                                    false},
                                           MenuCase{"OrdinaryUser",
                                                    "1;2;0;1;0;1;0;0;0;1;0;",
                                                    {true, true, false, false, false, true},
                                                    {true, true, true, false, true, true},
                                                    false},
                                           MenuCase{"Supervisor",
                                                    "SUP;",
                                                    {true, true, false, false, false, true},
                                                    {true, true, true, true, true, true},
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs through the stored values in one test, with a new sign-on and a new window for each. The
// missing key comes first, before any round has written one that a later round could still find.
TEST_F(ChannelTest, BeepOnPingComesFromThePersonalSettings) {
    struct Setting {
        const char* stored;  // nullptr: no such key
        bool expected;
    };
    // Only "True" in any case is a tick; a number is none, whatever it would
    // mean elsewhere in a profile.
    for (Setting setting : {Setting{nullptr, false}, Setting{"True", true}, Setting{"False", false},
                            Setting{"true", true}, Setting{"-1", false}, Setting{"10", false}}) {
        const std::string dir = MakeChannel("General");
        Copy& ann = SignOnAs("Ann", "ann");
        if (setting.stored != nullptr) {
            // Written after the sign-on, which supplies the file's path, and before Open, so that
            // the new window finds the value in place.
            ASSERT_EQ(
                WriteIni("Settings", "PingSnd", setting.stored, ann.state.personalSettingsFile),
                kOk);
        }
        ChannelWindow& window = ann.Open(dir);
        EXPECT_EQ(window.beepOnPing(), setting.expected)
            << (setting.stored ? setting.stored : "missing");
        // Drops Ann's copy together with its window, so that the next round can sign on as Ann
        // again. The references ann and window are dead from here on.
        copies.pop_back();
    }
}

}  // namespace
}  // namespace quorvel
