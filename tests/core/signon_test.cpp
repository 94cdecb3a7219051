/*
 * Runs sign-on and sign-off against a temporary chat directory and checks both the dialogue and
 * the bytes left on disk. A fake port replays answers queued before the call and records the
 * questions and messages, while SignOn fills a SignOnState that keeps the claimed mailbox file
 * open until SignOff lets it go. The order under test is to find the data directory, apply
 * encoding and rights, settle a nickname, then claim its mailbox and log the join. Races between
 * copies, a killed copy and an unwritable directory need real child processes, since locks and
 * account rights belong to a process.
 */
#include "core/session/signon.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "core/text/nickname.h"
#include "store/store.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_port.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::ReadBytes;
using test::Record;
using test::TempChatRoot;

// The lambda captures the name by copy, so the platform can outlive the argument. The label and
// the name together give the user name the tests expect, for example "ann" and "Win32" become "ann
// (Win32)".
Platform FakePlatform(const std::string& networkName) {
    return {"Win32", [networkName] { return NetUser{networkName, "Default"}; }};
}

// Each test gets a new fixture, so queued answers and claimed names never carry over. Members are
// destroyed in reverse order: state, which holds the mailbox open, goes before the chat directory
// it lies in.
class SignOnTest : public ::testing::Test {
  protected:
    TempChatRoot chat;
    FakePort port;
    SignOnState state;

    // The program sits in the chat root, so its default chat root is right.
    SignOnOutcome SignOnAs(const std::string& commandLine, const std::string& networkName = "ann") {
        // Both port and state belong to the fixture, so answers must be queued before this call
        // and results can be read from either one after it.
        return SignOn({chat.root(), commandLine, FakePlatform(networkName)}, port, state);
    }
};

// A one-word nickname that needs no change goes straight to the claim, with neither a prompt nor a
// confirmation.
TEST_F(SignOnTest, ArgumentClaimsMailboxWithoutAnyDialog) {
    ASSERT_EQ(SignOnAs("John"), SignOnOutcome::SignedOn);
    EXPECT_TRUE(port.asked.empty());
    EXPECT_TRUE(port.messages.empty());
    EXPECT_EQ(state.nickname, "John");
    // The mailbox is named after the nickname in capitals, while the settings file below is named
    // after the login name: John gives JOHN.CMM, ann gives ANN.INI.
    EXPECT_EQ(state.personalMailboxName, "JOHN.CMM");
    EXPECT_EQ(state.userName, "ann (Win32)");
    EXPECT_EQ(state.loginName, "ann");
    EXPECT_EQ(state.networkType, "Default");
    EXPECT_EQ(state.personalSettingsFile, chat.data("ANN.INI"));
    // The mailbox header is two records in a fixed order, the user name with its platform label
    // and then the nickname.
    EXPECT_EQ(ReadBytes(chat.data("JOHN.CMM")), Record("ann (Win32)") + Record("John"));
    EXPECT_EQ(ReadBytes(chat.data("CHAT.LOG")),
              "Join (Win32) at 05/03/26 02:07:09 PM by ann, John\r\n");
    // The file must still be held after sign-on returns, because that hold is what keeps the name
    // from other copies.
    EXPECT_TRUE(FileHeld(chat.data("JOHN.CMM")));
}

// The space becomes an underscore, and because the name was changed the user has to agree to it.
// No answer is queued here, so the test also relies on the fake port agreeing by default.
TEST_F(SignOnTest, NicknameWithSpaceIsConfirmedThenClaimed) {
    ASSERT_EQ(SignOnAs("John Smith"), SignOnOutcome::SignedOn);
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].text, "Your nickname will be: 'John_Smith'.  Is this ok?");
    EXPECT_EQ(port.messages[0].title, "Quorvel");
    EXPECT_EQ(port.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(port.messages[0].buttons, MessageButtons::YesNo);
    // The mailbox name leaves out the underscore and keeps eight characters before the extension:
    // John_Smith becomes JOHNSMITH and then JOHNSMIT.
    EXPECT_EQ(state.personalMailboxName, "JOHNSMIT.CMM");
}

TEST_F(SignOnTest, DecliningTheConfirmationPromptsWithTheCommandLine) {
    port.questionAnswers = {MessageAnswer::No};
    port.textAnswers = {std::string("Mary")};
    ASSERT_EQ(SignOnAs("John Smith"), SignOnOutcome::SignedOn);
    ASSERT_EQ(port.asked.size(), 1U);
    EXPECT_EQ(port.asked[0].prompt, "Please enter a nickname: ");
    EXPECT_EQ(port.asked[0].title, "Quorvel - Nickname");
    // The prompt offers the command line as it was typed, with its space, and not the adjusted
    // John_Smith that was just declined.
    EXPECT_EQ(port.asked[0].defaultText, "John Smith");
    EXPECT_EQ(state.nickname, "Mary");
}

// The login name is cut at the dot, so anna.smith offers "anna". That name needs no change, yet it
// is confirmed, because the user never typed it.
TEST_F(SignOnTest, EmptyAnswerOffersTheLoginNameAndAlwaysAsks) {
    port.textAnswers = {std::string("")};
    ASSERT_EQ(SignOnAs("", "anna.smith"), SignOnOutcome::SignedOn);
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].text, "Your nickname will be: 'anna'.  Is this ok?");
    EXPECT_EQ(state.nickname, "anna");
    EXPECT_EQ(state.loginName, "anna");
    // The settings file follows the shortened login name too, giving ANNA.INI.
    EXPECT_EQ(state.personalSettingsFile, chat.data("ANNA.INI"));
}

// A copy on Windows-1252 names the settings file with the accented capital,
// and the administration file may hold the login name in any case.
TEST_F(SignOnTest, AccentedLoginNameKeepsItsFilesWhateverTheCase) {
    // In Windows-1252 the accented capital is C9 and the small letter E9, so the rights entry
    // matches only if case is folded beyond ASCII. The hex escape ends at the L because that is no
    // hex digit; a letter from A to F in its place would be read as part of the escape.
    chat.SetRights("\xC9LISE", "1;3;");
    ASSERT_EQ(SignOnAs("Elise", "\xE9lise.martin"), SignOnOutcome::SignedOn);
    EXPECT_EQ(state.loginName, "\xE9lise");
    // The capital in the file name is a single byte here, as the root has no UTF-8 setting.
    EXPECT_EQ(state.personalSettingsFile, chat.data("\xC9LISE.INI"));
    EXPECT_EQ(state.rights.kickLevel, 3);
    EXPECT_EQ(state.rightsText, "1;3;");
}

// The root's encoding is the administrator's, read at sign-on: only the one
// value turns a root to UTF-8, and a root without it stays as it was.
TEST_F(SignOnTest, TheTextEncodingIsReadFromTheAdministrationFile) {
    struct Case {
        const char* ini;
        TextEncoding encoding;
    };
    // Section, key and value match in any case, but the value must be spelled with its hyphen and
    // the section must be Text. Whatever else stands there falls back to Windows-1252 without an
    // error.
    const std::vector<Case> cases = {
        {"", TextEncoding::kWindows1252},
        {"[Text]\r\nEncoding=UTF-8\r\n", TextEncoding::kUtf8},
        {"[text]\r\nencoding=utf-8\r\n", TextEncoding::kUtf8},
        {"[Text]\r\nEncoding=UTF8\r\n", TextEncoding::kWindows1252},
        {"[Text]\r\nEncoding=Windows-1252\r\n", TextEncoding::kWindows1252},
        {"[Other]\r\nEncoding=UTF-8\r\n", TextEncoding::kWindows1252},
    };
    for (const Case& c : cases) {
        // Puts the settings text into a failure message, since the cases share the same assertion
        // lines.
        SCOPED_TRACE(c.ini);
        // Each case has its own root, port and state, so John is free every time and no setting
        // carries over.
        TempChatRoot root;
        test::WriteBytes(root.adminFile(), c.ini);
        FakePort quiet;
        SignOnState signedOn;
        ASSERT_EQ(SignOn({root.root(), "John", FakePlatform("ann")}, quiet, signedOn),
                  SignOnOutcome::SignedOn);
        EXPECT_EQ(signedOn.encoding, c.encoding);
    }
}

// The nickname of the command line is made bytes in the root's encoding,
// which only sign-on knows: a Greek name on a UTF-8 root arrives whole.
TEST_F(SignOnTest, TheCommandLineNicknameTakesTheRootsEncoding) {
    test::WriteBytes(chat.adminFile(), "[Text]\r\nEncoding=UTF-8\r\n");
    SignOnInputs inputs{chat.root(), "????", FakePlatform("ann")};
    // Sign-on calls this once it knows the encoding, and its result takes the place of the plain
    // command line above. The bytes are four Greek letters of two bytes each; had the wrong
    // encoding been passed, the question marks would come back instead.
    inputs.commandLineIn = [](TextEncoding encoding) {
        return encoding == TextEncoding::kUtf8 ? std::string("\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xB7")
                                               : std::string("????");
    };
    ASSERT_EQ(SignOn(inputs, port, state), SignOnOutcome::SignedOn);
    EXPECT_EQ(state.nickname, "\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xB7");
    // No message means that the eight bytes were accepted unchanged, without the confirmation an
    // altered name gets.
    EXPECT_TRUE(port.messages.empty());
}

// With no answer queued the fake port cancels the prompt.
TEST_F(SignOnTest, CancelledNicknamePromptEndsWithoutWritingAnything) {
    EXPECT_EQ(SignOnAs(""), SignOnOutcome::Cancelled);
    // An empty suffix with directories included lists whatever is there, so an empty list rules
    // out a mailbox, a settings file and a log alike.
    EXPECT_TRUE(ListNames(chat.dataDir(), "", true).empty());
}

// The open handle plays the other copy. The clash is between mailbox names and not nicknames, so
// "john" in small letters still meets JOHN.CMM.
TEST_F(SignOnTest, NameHeldByAnotherCopyIsRefusedAndPromptOffersCommandLineAgain) {
    FileHandle other;
    ASSERT_EQ(OpenFile(chat.data("JOHN.CMM"), OpenMode::SharedReadWrite, other), kOk);
    port.textAnswers = {std::string("Mary")};
    ASSERT_EQ(SignOnAs("john"), SignOnOutcome::SignedOn);
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].text, "That nickname is not available, try another one");
    EXPECT_EQ(port.messages[0].title, "Quorvel - Nickname too similar");
    EXPECT_EQ(port.messages[0].icon, MessageIcon::Critical);
    ASSERT_EQ(port.asked.size(), 1U);
    // The refused name is offered again for editing, so the user need not retype it.
    EXPECT_EQ(port.asked[0].defaultText, "john");
    EXPECT_EQ(state.personalMailboxName, "MARY.CMM");
}

// The ban is the twelfth field of the rights text. It has to be checked before the mailbox is
// claimed, or the user would leave a file and a log line behind.
TEST_F(SignOnTest, BannedUserIsToldAndNothingIsWritten) {
    chat.SetRights("ann", "1;2;0;0;0;1;0;0;0;0;0;ban;");
    EXPECT_EQ(SignOnAs("John"), SignOnOutcome::Banned);
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].text,
              "You are currently banned from chat, please contant your chat administrator.");
    EXPECT_EQ(port.messages[0].title, "Quorvel - You are banned");
    EXPECT_EQ(port.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(port.asked.empty());
    // The rights were written beforehand and the listing is still empty, so the administration
    // file lies outside the data directory.
    EXPECT_TRUE(ListNames(chat.dataDir(), "", true).empty());
}

// The entry is found by the login name up to its dot and in any case, so ann.smith matches ANN.
// The word SUP stands in the text without any numbers and still yields kick level 9.
TEST_F(SignOnTest, RightsEntryIsApplied) {
    chat.SetRights("ANN", "SUP;");
    ASSERT_EQ(SignOnAs("John", "ann.smith"), SignOnOutcome::SignedOn);
    EXPECT_TRUE(state.rights.supervisor);
    EXPECT_EQ(state.rights.kickLevel, 9);
}

// A mailbox that exists but is not held counts as left behind and may be taken. The old records
// are longer than the new ones, so a header that kept the old lengths would show up when read
// back.
TEST_F(SignOnTest, StaleMailboxOfAnEndedCopyIsTakenOverWithAFreshHeader) {
    test::WriteBytes(chat.data("JOHN.CMM"),
                     Record("somebody.else.with.a.long.name (Win16)") + Record("JOHNNY"));
    ASSERT_EQ(SignOnAs("John"), SignOnOutcome::SignedOn);
    FileHandle mailbox;
    // Opened for shared reading, because state still holds the mailbox at this point. The two
    // reads below must keep their order, as each takes the next record.
    ASSERT_EQ(OpenFile(chat.data("JOHN.CMM"), OpenMode::SharedRead, mailbox), kOk);
    EXPECT_EQ(ReadRecord(mailbox), "ann (Win32)");
    EXPECT_EQ(ReadRecord(mailbox), "John");
}

// A name of 300 characters is refused with a message before the prompt appears, and the queued
// answer then takes its place.
TEST_F(SignOnTest, OverlongNicknameIsRefusedWithAMessage) {
    port.textAnswers = {std::string("Short")};
    ASSERT_EQ(SignOnAs(std::string(300, 'x')), SignOnOutcome::SignedOn);
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].title, "Quorvel - Nickname");
    EXPECT_EQ(state.nickname, "Short");
}

// Taking a new nickname rewrites the second record of the header but does not rename the file, so
// Jack goes on living in JOHN.CMM.
TEST_F(SignOnTest, TakenNicknameIsWrittenAndARefusedOneLeavesTheOldName) {
    ASSERT_EQ(SignOnAs("John"), SignOnOutcome::SignedOn);
    EXPECT_TRUE(state.TakeNickname("Jack"));
    EXPECT_EQ(state.nickname, "Jack");
    EXPECT_EQ(ReadBytes(chat.data("JOHN.CMM")), Record("ann (Win32)") + Record("Jack"));

    // A name no header record can carry is refused; name and file keep Jack.
    EXPECT_FALSE(state.TakeNickname(std::string(kMaxRecordText + 1, 'x')));
    EXPECT_EQ(state.nickname, "Jack");
    EXPECT_EQ(ReadBytes(chat.data("JOHN.CMM")), Record("ann (Win32)") + Record("Jack"));
    EXPECT_TRUE(state.HoldsNickname());

    // Sign-off ends the hold and clears the signed-on mark, which makes a second release harmless:
    // it reports false and touches nothing.
    SignOff(state, port);
    EXPECT_FALSE(state.HoldsNickname());
    EXPECT_FALSE(state.signedOn);
    // Let go once: a second sign-off finds nothing to do.
    EXPECT_FALSE(state.LetGoOfMailbox());
}

// Separates the directory the program runs from and the directory that holds the chat data, so
// sign-on has to look for the data or ask for it.
class DataDirectoryTest : public ::testing::Test {
  protected:
    TempChatRoot chat;
    TempChatRoot program;  // a program directory with no DATA of its own
    FakePort port;
    SignOnState state;

    // TempChatRoot is set up as a complete chat root, so its data directory and administration
    // file are taken away from the program's copy. Removing something that is not there is no
    // error for either call.
    void SetUp() override {
        std::filesystem::remove_all(program.dataDir());
        std::filesystem::remove(program.adminFile());
    }
    SignOnOutcome Run() {
        return SignOn({program.root(), "John", FakePlatform("ann")}, port, state);
    }
};

TEST_F(DataDirectoryTest, MissingDataAsksUntilADirectoryWithDataIsGiven) {
    // The answers are used in order: the first directory does not exist and brings the error
    // message, the second is a real chat root.
    port.textAnswers = {program.root() + "nowhere", chat.root()};
    ASSERT_EQ(Run(), SignOnOutcome::SignedOn);
    ASSERT_EQ(port.asked.size(), 2U);
    EXPECT_EQ(port.asked[0].prompt, "Chat cannot find the chat data directory, please enter it: ");
    EXPECT_EQ(port.asked[0].title, "Quorvel - Data Directory");
    // Nothing names a chat root, and the program's own directory is none.
    EXPECT_EQ(port.asked[0].defaultText, "");
    // A rejected answer becomes the next proposal, with a separator added at its end.
    EXPECT_EQ(port.asked[1].defaultText, program.root() + "nowhere/");
    EXPECT_EQ(port.asked[0].kind, QuestionKind::Directory);
    EXPECT_EQ(port.asked[1].kind, QuestionKind::Directory);
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].text, "The chat data files cannot be found in that directory");
    EXPECT_EQ(port.messages[0].title, "Quorvel - Invalid Directory");
    EXPECT_EQ(port.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(state.dataDir, chat.dataDir());
    EXPECT_TRUE(FileExists(chat.data("JOHN.CMM")));
    // The directory typed in is for this run only.
    EXPECT_FALSE(FileExists(program.root() + "Quorvel.Ini"));
}

// No answer is queued, so the first directory prompt is cancelled and sign-on stops before it
// reaches the nickname.
TEST_F(DataDirectoryTest, CancelAtTheDataDirectoryPromptEnds) {
    EXPECT_EQ(Run(), SignOnOutcome::Cancelled);
    EXPECT_TRUE(ListNames(chat.dataDir(), "", true).empty());
}

// A configured directory without data is not used silently. It becomes the proposal of the prompt,
// which here is cancelled.
TEST_F(DataDirectoryTest, ThePromptOffersTheSettingsDirectoryAsThisSystemWritesIt) {
    // The settings say where the chat root is, but it has no DATA (yet).
    test::WriteBytes(program.root() + "Quorvel.Ini",
                     "[Access]\r\nDirectory=" + chat.root() + "gone\r\n");
    EXPECT_EQ(Run(), SignOnOutcome::Cancelled);
    ASSERT_EQ(port.asked.size(), 1U);
    EXPECT_EQ(port.asked[0].defaultText, chat.root() + "gone/");
}

// What the first chat-root question offers, by what the settings say.
struct OfferCase {
    // Becomes the last part of the test name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Written beside the program as Quorvel.Ini, unless empty.
    std::string besideProgram;
    // Written as Quorvel/Quorvel.Ini in the user's configuration directory,
    // unless empty.
    std::string inConfig;
    // The proposal, "@" standing for the program directory, "%" for the
    // configuration directory.
    std::string offered;
};

// GoogleTest finds this through the namespace of OfferCase and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const OfferCase& c, std::ostream* out) { *out << c.name; }

class ChatRootOfferTest : public ::testing::TestWithParam<OfferCase> {};

// Each case cancels at the first question, since what that question offers is the whole result.
TEST_P(ChatRootOfferTest, OffersTheNamedRootNativelyAndNeverTheProgramDirectory) {
    const OfferCase& c = GetParam();
    TempChatRoot program;
    std::filesystem::remove_all(program.dataDir());
    std::filesystem::remove(program.adminFile());
    const std::string config = program.root() + "config/";
    std::filesystem::create_directories(config + "Quorvel");
    // Puts real directories in place of the marks, so "@srv/chat/" becomes the program directory
    // followed by "srv/chat/". The search starts from the beginning after each replacement, so the
    // directories themselves must not contain either mark.
    auto place = [&](std::string text) {
        for (auto [mark, dir] : {std::pair{'@', program.root()}, std::pair{'%', config}}) {
            for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
                text.replace(at, 1, dir);
            }
        }
        return text;
    };
    if (!c.besideProgram.empty()) {
        test::WriteBytes(program.root() + "Quorvel.Ini", place(c.besideProgram));
    }
    if (!c.inConfig.empty()) test::WriteBytes(config + "Quorvel/Quorvel.Ini", place(c.inConfig));
    FakePort port;
    SignOnState state;
    SignOnInputs inputs{program.root(), "John", FakePlatform("ann")};
    // Settings from here matter when none lie beside the program, as in the two InstalledCopy
    // cases.
    inputs.configDirs = {config};
    EXPECT_EQ(SignOn(inputs, port, state), SignOnOutcome::Cancelled);
    ASSERT_EQ(port.asked.size(), 1U);
    EXPECT_EQ(port.asked[0].defaultText, place(c.offered));
    EXPECT_EQ(port.asked[0].kind, QuestionKind::Directory);
}

// A relative directory is resolved from the place of the settings file that names it: "chat\root"
// in the user's settings gives "%Quorvel/chat/root/", while beside the program it starts from the
// program directory. Backslashes turn into slashes and the proposal ends in one slash. Where the
// result would be the program directory itself, nothing is offered, because that directory is
// already known to lack the data.
INSTANTIATE_TEST_SUITE_P(
    Settings, ChatRootOfferTest,
    ::testing::Values(OfferCase{"NoSettingsAtAll", "", "", ""},
                      OfferCase{"SettingsBesideTheProgramWithoutDirectory", "[Access]\r\n", "", ""},
                      OfferCase{"DirectoryNamingTheProgramDirectory", "[Access]\r\nDirectory=.\r\n",
                                "", ""},
                      OfferCase{"AbsoluteWithBackslashes", "[Access]\r\nDirectory=@srv\\chat\r\n",
                                "", "@srv/chat/"},
                      OfferCase{"RelativeWithBackslashes",
                                "[Access]\r\nDirectory=shares\\chat\\\r\n", "", "@shares/chat/"},
                      OfferCase{"InstalledCopyTakesTheUsersSettings", "",
                                "[Access]\r\nDirectory=%shared/chat\r\n", "%shared/chat/"},
                      OfferCase{"InstalledCopyRelativeToTheSettingsFile", "",
                                "[Access]\r\nDirectory=chat\\root\r\n", "%Quorvel/chat/root/"}),
    [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

TEST_F(DataDirectoryTest, RelativeDirectoryIsTakenFromTheProgramDirectory) {
    std::filesystem::create_directories(program.root() + "chat/data");
    test::WriteBytes(program.root() + "Quorvel.Ini", "[Access]\r\nDirectory=chat\r\n");
    auto startedFrom = std::filesystem::current_path();
    // Moves the process away from the program directory, so a path wrongly resolved from the
    // current directory would not be found.
    std::filesystem::current_path("/");
    SignOnOutcome outcome = Run();
    // The current directory belongs to the whole process, so it is put back before the first
    // assertion that could leave the test early.
    std::filesystem::current_path(startedFrom);
    ASSERT_EQ(outcome, SignOnOutcome::SignedOn);
    EXPECT_TRUE(port.asked.empty());
    // DATA is found whatever its case on disk.
    EXPECT_EQ(state.dataDir, program.root() + "chat/data/");
}

// The name keeps its capital and gains only the closing separator: Prog becomes Prog/.
TEST(ProgramDirectoryFormTest, KeepsCaseWhereTheFileSystemHonoursIt) {
    TempChatRoot place;
    std::filesystem::create_directory(place.root() + "Prog");
    EXPECT_EQ(ProgramDirectoryForm(place.root() + "Prog"), place.root() + "Prog/");
}

// Hours 0 and 12 are the two edges of a twelve-hour clock, and both must print as 12, with AM and
// PM telling them apart.
TEST(LogLineTest, TimesUseTwelveHourClockWithPadding) {
    SignOnState state;
    state.platformLabel = "Win16";
    state.loginName = "bob";
    state.nickname = "Bobby";
    std::tm midnight{};
    // The year counts from 1900 and the month from zero, so 100, 11 and 31 print as 31/12/00 with
    // the day first.
    midnight.tm_year = 100;
    midnight.tm_mon = 11;
    midnight.tm_mday = 31;
    midnight.tm_min = 5;
    EXPECT_EQ(QuitLogLine(state, midnight),
              "Quit (Win16) at 31/12/00 12:05:00 AM by bob, Bobby\r\n");
    std::tm noon = midnight;
    noon.tm_hour = 12;
    EXPECT_EQ(FormatLogTime(noon), "31/12/00 12:05:00 PM");
}

// Adds nothing to the fixture; it gives the sign-off tests a suite name of their own.
class SignOffTest : public SignOnTest {};

TEST_F(SignOffTest, DeletesTheClaimedMailboxAndWritesTheQuitLineWithTheCurrentNickname) {
    ASSERT_EQ(SignOnAs("John"), SignOnOutcome::SignedOn);
    // Only the header changes here. Sign-off must therefore delete the file it claimed, JOHN.CMM,
    // and not one derived from the current nickname Mary, while the quit line does use Mary.
    ASSERT_TRUE(ChangeNick(state, port, "Mary", nullptr));
    EXPECT_EQ(ReadBytes(chat.data("JOHN.CMM")), Record("ann (Win32)") + Record("Mary"));
    SignOff(state, port);
    EXPECT_FALSE(FileExists(chat.data("JOHN.CMM")));
    EXPECT_EQ(ReadBytes(chat.data("CHAT.LOG")),
              "Join (Win32) at 05/03/26 02:07:09 PM by ann, John\r\n"
              "Quit (Win32) at 05/03/26 02:07:09 PM by ann, Mary\r\n");
    // The name is free again.
    SignOnState next;
    FakePort nextPort;
    EXPECT_EQ(SignOn({chat.root(), "john", FakePlatform("bob")}, nextPort, next),
              SignOnOutcome::SignedOn);
}

// Another copy reading the header holds the file for a moment; sign-off waits
// for it instead of leaving the mailbox behind.
class ReaderLetsGoPort : public FakePort {
  public:
    // Not owned, and null during sign-on, so a pause at that stage closes nothing.
    FileHandle* reader = nullptr;
    // Closing the reader inside the first pause makes the file free exactly while sign-off is
    // waiting, without a second thread or real time.
    void Pause(std::chrono::milliseconds pause) override {
        FakePort::Pause(pause);
        if (reader != nullptr) reader->close();
    }
};

TEST(SignOffRetryTest, DeleteWaitsForAReaderOfTheHeader) {
    TempChatRoot chat;
    ReaderLetsGoPort port;
    SignOnState state;
    ASSERT_EQ(SignOn({chat.root(), "John", FakePlatform("ann")}, port, state),
              SignOnOutcome::SignedOn);
    FileHandle reader;
    ASSERT_EQ(OpenFile(chat.data("JOHN.CMM"), OpenMode::SharedReadWriteNoCreate, reader), kOk);
    port.reader = &reader;
    SignOff(state, port);
    // Checked as well as the deletion, because a missing file alone would not show that sign-off
    // had to wait.
    EXPECT_GE(port.turns, 1);
    EXPECT_FALSE(FileExists(chat.data("JOHN.CMM")));
}

TEST(SignOnProcessTest, ExactlyOneOfManyRacingCopiesWinsANickname) {
    TempChatRoot chat;
    const std::string probe = test::BinDir() + "/signon_probe";
    std::vector<std::unique_ptr<test::ChildProcess>> copies;
    copies.reserve(8);
    for (int i = 0; i < 8; ++i) {
        copies.push_back(std::make_unique<test::ChildProcess>(
            probe, std::vector<std::string>{chat.root(), "user" + std::to_string(i), "John"}));
    }
    // The start signal goes out only after all copies have been created, which brings their claims
    // close together.
    for (auto& copy : copies) copy->WriteLine("go");
    int winners = 0;
    // Every answer is read before any input is closed. Otherwise the winner could sign off early
    // and free the name for a second winner.
    for (auto& copy : copies) winners += copy->ReadLine() == "won" ? 1 : 0;
    EXPECT_EQ(winners, 1);
    for (auto& copy : copies) {
        copy->CloseInput();
        EXPECT_EQ(copy->Wait(), 0);
    }
    EXPECT_FALSE(FileExists(chat.data("JOHN.CMM")));
}

TEST(SignOnProcessTest, ACopyKilledOutrightLeavesItsNameClaimable) {
    TempChatRoot chat;
    test::ChildProcess copy(test::BinDir() + "/signon_probe", {chat.root(), "ann", "John"});
    copy.WriteLine("go");
    ASSERT_EQ(copy.ReadLine(), "won");
    FakePort port;
    SignOnState state;
    // An explicit cancel: the held name is refused, the prompt follows and sign-on ends there.
    port.textAnswers = {std::nullopt};
    EXPECT_EQ(SignOn({chat.root(), "John", FakePlatform("bob")}, port, state),
              SignOnOutcome::Cancelled);
    copy.Kill(SIGKILL);
    // A death by signal is reported as 128 plus the signal number, here 128 + 9 = 137.
    EXPECT_EQ(copy.Wait(), 128 + SIGKILL);
    // A killed process cannot clean up, so the file stays, but the system drops its hold. The next
    // claim must go by the hold and not by the file's existence.
    EXPECT_TRUE(FileExists(chat.data("JOHN.CMM")));
    FakePort again;
    EXPECT_EQ(SignOn({chat.root(), "John", FakePlatform("bob")}, again, state),
              SignOnOutcome::SignedOn);
    EXPECT_EQ(test::ReadBytes(chat.data("JOHN.CMM")), Record("bob (Win32)") + Record("John"));
}

struct ClaimErrorCase {
    StoreResult error;
    // True where another nickname could not help, because the directory itself refuses the write.
    bool directoryRefuses;
};

class ClaimErrorTest : public ::testing::TestWithParam<ClaimErrorCase> {};

TEST_P(ClaimErrorTest, OnlyAnUnwritableDirectoryEndsTheSignOn) {
    EXPECT_EQ(DataDirectoryRefusesWrites(GetParam().error), GetParam().directoryRefuses)
        << GetParam().error;
}

// The refusals for lack of permission and for a read-only file system end the sign-on. The others
// say nothing about whether the directory can be written, so they must not end it on that ground.
INSTANTIATE_TEST_SUITE_P(
    Errors, ClaimErrorTest,
    ::testing::Values(ClaimErrorCase{EACCES, true}, ClaimErrorCase{EROFS, true},
                      ClaimErrorCase{EPERM, true}, ClaimErrorCase{kSharingViolation, false},
                      ClaimErrorCase{kAlreadyOpenHere, false}, ClaimErrorCase{ELOOP, false},
                      ClaimErrorCase{ENOENT, false}, ClaimErrorCase{kOk, false}));

// The sign-on runs in a child process under an account that may not write
// to DATA. Run as root (where file modes stop nothing) the child gives up
// root for the nobody account first.
TEST_F(SignOnTest, ReadOnlyDataDirectoryIsToldOnceAndEndsTheSignOn) {
    namespace fs = std::filesystem;
    // The root stays readable and searchable for other accounts, so the child can still reach the
    // data directory after giving up root.
    fs::permissions(chat.root(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    fs::permissions(chat.dataDir(), fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    // The child works on its own copy of port and state, so the parent cannot inspect them. The
    // checks are made inside and come back as one result, false counting as a failed child.
    const int failed = test::RaceInChildren(1, [&](int) {
        constexpr uid_t kNobody = 65534;
        // Groups are given up before the user, because once the user has changed the process may
        // no longer change its groups. If any step fails the child reports failure and does not go
        // on as root.
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
             setresuid(kNobody, kNobody, kNobody) != 0)) {
            return false;
        }
        // These answers must stay unused: sign-on has to stop at the first refusal and not try one
        // nickname after another.
        port.textAnswers = {std::string("Mary"), std::string("Sue")};
        const SignOnOutcome outcome = SignOnAs("John");
        bool right = outcome == SignOnOutcome::Failed && port.messages.size() == 1 &&
                     port.messages[0].text ==
                         "The chat directory cannot be written to, so you cannot sign on. Please "
                         "ask your chat administrator for write access." &&
                     port.messages[0].title == "Quorvel - Data Directory" &&
                     port.messages[0].icon == MessageIcon::Critical && port.asked.empty() &&
                     !state.personalMailbox.isOpen();
        if (!right) {
            std::cerr << "outcome " << static_cast<int>(outcome) << ", " << port.messages.size()
                      << " messages, " << port.asked.size()
                      << " prompts: " << (port.messages.empty() ? "" : port.messages[0].text)
                      << std::endl;
        }
        return right;
    });
    // Write access is restored before the checks, so the directory can be emptied again when the
    // fixture goes.
    fs::permissions(chat.dataDir(), fs::perms::owner_all);
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(FileExists(chat.data("JOHN.CMM")));
    EXPECT_FALSE(FileExists(chat.data("CHAT.LOG")));
}

}  // namespace
}  // namespace quorvel
