// Adding and deleting bots through the Bots submenu of both kinds of window:
// the exact files a bot is made of, and what is refused or left alone.
#include "core/channels/bots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "channel/channel_window.h"
#include "channel/channel_window_menus.h"
#include "frame/shared_menus.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::Records;

// SharedMenus takes its frame by reference, so a click needs some frame to exist. The overrides
// are empty and Children gives an empty list, so a menu item that reached the frame would change
// nothing these tests look at.
class NoFrame : public WindowFrame {
  public:
    void ShowChannelList() override {}
    void CloseMainWindow() override {}
    void Arrange(ArrangeCode /*code*/) override {}
    std::vector<FrameChild> Children() const override { return {}; }
    void ActivateChild(int /*position*/) override {}
    void ShowFontSettings() override {}
};

// Every file below the data directory with its bytes, so a test can tell
// that an action changed nothing at all.
std::map<std::string, std::string> Snapshot(const std::string& dataDir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir)) {
        // Directories are passed over, so an empty directory that was made or removed does not
        // show in a comparison of two snapshots.
        if (!entry.is_regular_file()) continue;
        // Keys are paths relative to the data directory, such as GENERAL.CNL/ROBO.CMM. The tests
        // edit a copied snapshot under these same keys to say what they expect.
        files[std::filesystem::relative(entry.path(), dataDir).string()] =
            test::ReadBytes(entry.path().string());
    }
    return files;
}

// The rights entry under which the tests expect adding and deleting to work. A copy signed on with
// an empty entry gets no rights written for it at all, because SignOnAs then skips SetRights.
constexpr const char* kManageBots = "0;0;0;1;";
constexpr const char* kNameTaken = "That name is not available, try another one";

// Both helpers build fresh menus for one click, so nothing is kept in the menus between two clicks
// of a test. What lasts is in the copy: its port, its state and its windows.
class BotsTest : public ChannelTest {
  protected:
    NoFrame frame;

    // Chooses an item of the Bots submenu as the channel list window does.
    void ClickInChannelList(Copy& copy, MenuCommand command,
                            const std::optional<std::string>& lobbySelection = std::nullopt) {
        // The null last argument stands where the channel helper passes the menus of its window;
        // this is what sets the two kinds of click apart, along with the selection given to
        // AttachBots.
        SharedMenus menus(copy.state, copy.host, frame, nullptr);
        // The selection is handed over as a function and captured by value, so it can be asked for
        // when the item is chosen. Without a value it stands for a list with nothing selected.
        menus.AttachBots(copy.port, [lobbySelection] { return lobbySelection; });
        // The result of the click is dropped on purpose: the tests judge by the files and by what
        // the port was asked to show.
        static_cast<void>(menus.Click(command));
    }
    // ... and as a channel window does.
    void ClickInChannel(Copy& copy, ChannelWindow& window, MenuCommand command) {
        SharedMenus menus(copy.state, copy.host, frame, MenusOf(window));
        menus.AttachBots(copy.port);
        static_cast<void>(menus.Click(command));
    }
};

struct AddCase {
    const char* name;
    const char* rights;
    bool fromChannel;                   // from a window of GENERAL, else the channel list
    std::optional<std::string> answer;  // none: Cancel
    const char* headerFile;             // empty: no bot is made
    const char* botName;                // the header's second record
    const char* message;                // empty: none
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// bytes of the struct.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

class AddBotTest : public BotsTest, public ::testing::WithParamInterface<AddCase> {};

// The expected files are the snapshot from before plus what the case adds, and the whole maps are
// compared. A stray extra file, a missing one or a changed byte in somebody else's mailbox
// therefore fails the case just as a wrong header does.
TEST_P(AddBotTest, WritesExactlyTheBotsFiles) {
    const AddCase& c = GetParam();
    const std::string general = MakeChannel("General");
    Copy& ann = SignOnAs("Ann", "ann", c.rights);
    // Bob is there for the cases that type "bob" and "BOB": both differ from his nickname in case
    // alone and must still count as taken.
    SignOnAs("Bob", "bob");
    ChannelWindow& window = ann.Open(general);
    // The expected key of the member mailbox below is spelled out with GENERAL.CNL, so the
    // directory name has to be this one.
    ASSERT_EQ(window.state().ChannelDir, "GENERAL.CNL\\");
    // Taken after both sign-ons and after the window opened, so that the files those steps make
    // are not counted as the bot's.
    const auto before = Snapshot(chat.dataDir());

    ann.port.textAnswers.push_back(c.answer);
    if (c.fromChannel) {
        ClickInChannel(ann, window, MenuCommand::AddBot);
    } else {
        ClickInChannelList(ann, MenuCommand::AddBot);
    }

    auto expected = before;
    const std::string header = c.headerFile;
    if (!header.empty()) {
        expected[header] = Records({"bot: " + ann.state.userName, c.botName});
        // Robo added from GENERAL gives two files, the header ROBO.CMM and an empty
        // GENERAL.CNL/ROBO.CMM; added from the channel list he gets the header alone.
        if (c.fromChannel) expected["GENERAL.CNL/" + header] = "";
    }
    EXPECT_EQ(Snapshot(chat.dataDir()), expected);
    std::vector<std::string> shown;
    for (const test::ShownMessage& m : ann.port.messages) shown.push_back(m.text);
    const std::string message = c.message;
    EXPECT_EQ(shown,
              message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
    if (!message.empty()) {
        EXPECT_EQ(ann.port.messages[0].title, "Quorvel - Nickname too similar");
        EXPECT_EQ(ann.port.messages[0].icon, MessageIcon::Critical);
    }
    // Without the right the prompt must not appear, and the scripted answer stays unused. In the
    // other cases, Cancel and a taken name included, the person is asked exactly once.
    if (std::string(c.rights).empty()) {
        EXPECT_TRUE(ann.port.asked.empty());
    } else {
        ASSERT_EQ(ann.port.asked.size(), 1U);
        EXPECT_EQ(ann.port.asked[0].prompt, "Enter bot's name: ");
        EXPECT_EQ(ann.port.asked[0].title, "Quorvel - Add bot");
        EXPECT_EQ(ann.port.asked[0].defaultText, "");
        EXPECT_FALSE(ann.port.asked[0].passwordChar.has_value());
    }
}

// "My Bot" shows that the two names differ: the record holds My_Bot, while the file name drops the
// mark and is MYBOT.CMM. The control character case splits its literal after \x01 because the b
// that follows is a hex digit and would otherwise be read into the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddBotTest,
    ::testing::Values(
        AddCase{"RoboFromTheLobby", kManageBots, false, "Robo", "ROBO.CMM", "Robo", ""},
        AddCase{"RoboFromGeneral", kManageBots, true, "Robo", "ROBO.CMM", "Robo", ""},
        AddCase{"SpaceBecomesUnderscore", kManageBots, false, "My Bot", "MYBOT.CMM", "My_Bot", ""},
        AddCase{"ControlCharactersDropped", kManageBots, true,
                "R\to\x01"
                "bo",
                "ROBO.CMM", "Robo", ""},
        AddCase{"EmptyAnswerIsTheNamelessBot", kManageBots, false, "", "NUL0.CMM", "", ""},
        AddCase{"CancelAddsNothing", kManageBots, false, std::nullopt, "", "", ""},
        AddCase{"CancelInAChannelAddsNothing", kManageBots, true, std::nullopt, "", "", ""},
        AddCase{"SignedOnUsersNameFromTheLobby", kManageBots, false, "bob", "", "", kNameTaken},
        AddCase{"SignedOnUsersNameFromAChannel", kManageBots, true, "BOB", "", "", kNameTaken},
        AddCase{"WithoutTheRightNothingIsAsked", "", true, "Robo", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct TooLongCase {
    const char* name;
    bool fromChannel;
    std::size_t length;  // of the whole name typed, Robo and the marks after it
    bool added;
};

class AddBotLengthTest : public BotsTest, public ::testing::WithParamInterface<TooLongCase> {};

// The marks leave the file name ROBO.CMM, the file of a bot already there.
TEST_P(AddBotLengthTest, NameTooLongLeavesEveryFileAsItWas) {
    const TooLongCase& c = GetParam();
    const std::string general = MakeChannel("General");
    Copy& ann = SignOnAs("Ann", "ann", kManageBots);
    ChannelWindow& window = ann.Open(general);
    // Bob's name in the header makes a takeover visible: the file names Ann if the bot was added
    // and still names Bob if it was refused.
    test::WriteBytes(chat.data("ROBO.CMM"), Records({"bot: bob (Win32)", "Robo"}));
    test::WriteBytes(chat.data("GENERAL.CNL/ROBO.CMM"), Records({"a line for Robo"}));
    const auto before = Snapshot(chat.dataDir());
    // "Robo" is 4 characters, so a length of 300 gives 296 marks. A case's length must be at least
    // 4, or the unsigned subtraction wraps round.
    const std::string typed = "Robo" + std::string(c.length - 4, '!');
    ann.port.textAnswers.emplace_back(typed);

    if (c.fromChannel) {
        ClickInChannel(ann, window, MenuCommand::AddBot);
    } else {
        ClickInChannelList(ann, MenuCommand::AddBot);
    }

    // The longest name allowed replaces the old header, and the record keeps the marks that the
    // file name loses. The checks after this block are for refused names.
    if (c.added) {
        EXPECT_EQ(DataBytes("ROBO.CMM"), Records({"bot: ann (Win32)", typed}));
        EXPECT_TRUE(ann.port.messages.empty());
        return;
    }
    // Comparing everything shows that the refusal comes before any write: neither the old header
    // nor the line waiting in the channel mailbox may be touched.
    EXPECT_EQ(Snapshot(chat.dataDir()), before);
    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].text, "That name is too long, try a shorter one");
    EXPECT_EQ(ann.port.messages[0].title, "Quorvel - Add bot");
}

// The first two cases sit on either side of the limit: kLongestNickname is accepted and one
// character more is refused.
INSTANTIATE_TEST_SUITE_P(
    Lengths, AddBotLengthTest,
    ::testing::Values(TooLongCase{"LongestFromTheLobby", false, kLongestNickname, true},
                      TooLongCase{"OneMoreFromTheLobby", false, kLongestNickname + 1, false},
                      TooLongCase{"MoreThanARecordFromTheLobby", false, 300, false},
                      TooLongCase{"MoreThanARecordFromAChannel", true, 300, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BotsTest, AnOlderBotOrADeadCopysMailboxIsTakenOver) {
    test::WriteBytes(chat.data("ROBO.CMM"), Records({"old user", "Robo", "and what was sent"}));
    Copy& ann = SignOnAs("Ann", "ann", kManageBots);
    ann.port.textAnswers.emplace_back("Robo");
    ClickInChannelList(ann, MenuCommand::AddBot);
    // Three records were there and exactly two remain, so the old content is replaced, not written
    // over in part or added to.
    EXPECT_EQ(DataBytes("ROBO.CMM"), Records({"bot: ann (Win32)", "Robo"}));
    EXPECT_TRUE(ann.port.messages.empty());
}

// A later step can meet a file that another copy holds at that moment, or a
// channel that has gone: the person is told, and the bot is still a whole
// one in the lobby.
TEST_F(BotsTest, AChannelMailboxHeldByAnotherCopyIsTold) {
    const std::string general = MakeChannel("General");
    Copy& ann = SignOnAs("Ann", "ann", kManageBots);
    ChannelWindow& window = ann.Open(general);
    // Declared in the test's own scope so that the mailbox is still held while the click runs.
    FileHandle held;
    ASSERT_EQ(OpenFile(DataPath{chat.dataDir(), "GENERAL.CNL\\ROBO.CMM"}, OpenMode::SharedReadWrite,
                       held),
              kOk);
    ASSERT_EQ(WriteRecord(held, "for the old one"), kOk);

    ann.port.textAnswers.emplace_back("Robo");
    ClickInChannel(ann, window, MenuCommand::AddBot);

    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].text, "The bot could not join the channel, try again");
    EXPECT_EQ(ann.port.messages[0].title, "Quorvel - Add bot");
    EXPECT_EQ(ann.port.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(DataBytes("GENERAL.CNL\\ROBO.CMM"), Records({"for the old one"}));
    EXPECT_EQ(DataBytes("ROBO.CMM"), Records({"bot: ann (Win32)", "Robo"}));
}

TEST_F(BotsTest, AChannelThatHasGoneIsTold) {
    Copy& ann = SignOnAs("Ann", "ann", kManageBots);
    ann.port.textAnswers.emplace_back("Robo");
    // Called directly with a directory that was never made, since the menu path would need an open
    // window on it.
    EXPECT_EQ(AddBot(ann.state, ann.port, "GONE.CNL\\"), AddBotOutcome::NotInChannel);
    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].text, "The bot could not join the channel, try again");
    EXPECT_FALSE(std::filesystem::exists(chat.data("GONE.CNL")));
    EXPECT_EQ(DataBytes("ROBO.CMM"), Records({"bot: ann (Win32)", "Robo"}));
}

TEST_F(BotsTest, DeletingFromTheLobbyTakesOnlyWhatNobodyHolds) {
    const std::string general = MakeChannel("General");
    Copy& ann = SignOnAs("Ann", "ann", kManageBots);
    Copy& bob = SignOnAs("Bob", "bob");
    bob.Open(general);
    ann.port.textAnswers.emplace_back("Robo");
    ClickInChannel(ann, ann.Open(general), MenuCommand::AddBot);
    const auto withBot = Snapshot(chat.dataDir());

    // A signed-on user's entry: nothing happens and nothing is shown.
    ClickInChannelList(ann, MenuCommand::DeleteBot, "BOB.CMM");
    ClickInChannelList(ann, MenuCommand::DeleteBot, "ANN.CMM");
    // No selection at all must be as quiet as a selected entry that is held.
    ClickInChannelList(ann, MenuCommand::DeleteBot, std::nullopt);
    EXPECT_EQ(Snapshot(chat.dataDir()), withBot);

    // The bot's header goes; its member mailbox stays in the channel.
    ClickInChannelList(ann, MenuCommand::DeleteBot, "ROBO.CMM");
    auto expected = withBot;
    expected.erase("ROBO.CMM");
    EXPECT_EQ(Snapshot(chat.dataDir()), expected);
    EXPECT_TRUE(ann.port.messages.empty());
}

TEST_F(BotsTest, DeletingFromAChannelTakesOnlyTheBotsMemberMailbox) {
    const std::string general = MakeChannel("General");
    Copy& ann = SignOnAs("Ann", "ann", kManageBots);
    Copy& bob = SignOnAs("Bob", "bob");
    bob.Open(general);
    ChannelWindow& window = ann.Open(general);
    ann.port.textAnswers.emplace_back("Robo");
    ClickInChannel(ann, window, MenuCommand::AddBot);
    // The member list has to be refreshed before the bot can be selected in it.
    window.NamesTick();
    ASSERT_EQ(window.members().items().size(), 3U);
    ASSERT_EQ(window.members().items()[1].text, "Bob");
    ASSERT_EQ(window.members().items()[2].text, "Robo");
    const auto withBot = Snapshot(chat.dataDir());

    // "Everybody" is the user himself and Bob is joined: both are held.
    for (int item : {0, 1}) {
        window.members().SetSelectedIndex(item);
        ClickInChannel(ann, window, MenuCommand::DeleteBot);
        EXPECT_EQ(Snapshot(chat.dataDir()), withBot) << item;
    }

    window.members().SetSelectedIndex(2);
    ClickInChannel(ann, window, MenuCommand::DeleteBot);
    auto expected = withBot;
    // The header ROBO.CMM stays in the expected files: deleting from a channel takes the bot out
    // of that channel and leaves him in the lobby.
    expected.erase("GENERAL.CNL/ROBO.CMM");
    EXPECT_EQ(Snapshot(chat.dataDir()), expected);
    EXPECT_TRUE(ann.port.messages.empty());
}

TEST_F(BotsTest, WithoutTheRightNothingIsDeleted) {
    // Nobody holds this file, so the missing right is what must stop the deletion.
    test::WriteBytes(chat.data("ROBO.CMM"), Records({"bot: x (Win32)", "Robo"}));
    Copy& ann = SignOnAs("Ann", "ann");
    const auto before = Snapshot(chat.dataDir());
    ClickInChannelList(ann, MenuCommand::DeleteBot, "ROBO.CMM");
    EXPECT_EQ(Snapshot(chat.dataDir()), before);
    // The click's result is dropped by the helper, so the refusal code is checked by calling
    // DeleteBot itself.
    EXPECT_EQ(DeleteBot(ann.state, std::string("ROBO.CMM")), EPERM);
}

}  // namespace
}  // namespace quorvel
