// The shared menus on a real channel window: what their Channel and User
// items do to it and to its channel, and what of the window they show.
#include "channel/channel_window_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel/channel_window.h"
#include "core/settings/ini.h"
#include "frame/shared_menus.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;

// Connects the shared menus to real channel windows and checks both directions: what a click does
// to the window, its channel or the person's nickname, and how the window's state decides which
// items are ticked or enabled. The frame is replaced by this recorder, so a test can show that a
// channel or user item did not reach for the main window. Items follow the member list when their
// title is opened, so the tests select a member first, then call OpenTitle, and only then read or
// click an item. Dialogs and prompts are answered by the script in the signed-on copy.
class NoFrame : public WindowFrame {
  public:
    std::vector<std::string> calls;
    void ShowChannelList() override { calls.emplace_back("show channel list"); }
    void CloseMainWindow() override { calls.emplace_back("close main window"); }
    void Arrange(ArrangeCode /*code*/) override { calls.emplace_back("arrange"); }
    std::vector<FrameChild> Children() const override { return {}; }
    void ActivateChild(int /*position*/) override { calls.emplace_back("activate"); }
    void ShowFontSettings() override { calls.emplace_back("show fonts"); }
};

// Gives each test a fresh "General" channel and a recording frame. The frame is a member, so it
// outlives the SharedMenus that the tests create as locals.
class ChannelWindowMenusTest : public ChannelTest {
  protected:
    NoFrame frame;
    std::string dir;

    void SetUp() override {
        // An override replaces the base version, so that has to be called here, and before
        // MakeChannel, which comes from the same base.
        ChannelTest::SetUp();
        dir = MakeChannel("General");
    }

    // A channel window of copy with Bob, who is listed second.
    ChannelWindow& OpenWithBob(Copy& copy) {
        // Bob enters first, so he is already in the channel when the other copy opens its window.
        SignOnAs("Bob", "bob").Open(dir);
        ChannelWindow& window = copy.Open(dir);
        // Entry 0 addresses everybody and entry 1 is Bob; the tests below rely on these positions.
        window.members().SetSelectedIndex(0);
        static_cast<void>(window.NamesTick());
        return window;
    }

    // The command must be one the menus hold, because the result of Item is dereferenced without a
    // test.
    static bool Enabled(const SharedMenus& menus, MenuCommand command) {
        return menus.Item(command)->enabled;
    }
};

TEST_F(ChannelWindowMenusTest, BeepOnPingIsTheWindowsOwnTick) {
    Copy& ann = SignOnAs("Ann", "ann");
    ASSERT_EQ(WriteIni("Settings", "PingSnd", "True", ann.state.personalSettingsFile), kOk);
    ChannelWindow& window = ann.Open(dir);
    SharedMenus menus(ann.state, ann.host, frame, MenusOf(window));
    // A channel window ticks "Beep on ping" while it loads.
    EXPECT_TRUE(menus.Item(MenuCommand::BeepOnPing)->checked);

    static_cast<void>(menus.Click(MenuCommand::BeepOnPing));
    EXPECT_FALSE(window.beepOnPing());
    // The click has just turned the window's tick off. The file is set to True again without the
    // menus taking part, so opening the Settings title has to read it anew and hand the value on
    // to the window.
    ASSERT_EQ(WriteIni("Settings", "PingSnd", "True", ann.state.personalSettingsFile), kOk);
    menus.OpenTitle(kSettingsTitle);
    // The receive loop beeps by the window's own tick.
    EXPECT_TRUE(window.beepOnPing());
}

// rights is the text given at sign-on, a list with a semicolon after each value, or "SUP;" for a
// supervisor. In "0;3;" the second value is the kick level; in the longest row the eighth and
// tenth values are set, which between them allow withholding and renaming.
struct SelectionCase {
    const char* name;
    const char* rights;
    int selected;  // -1: nothing selected
    bool kick, withhold, rename;
};

class UserMenuRefreshTest : public ChannelWindowMenusTest,
                            public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(UserMenuRefreshTest, OpeningUserFollowsTheSelectedMember) {
    const SelectionCase& c = GetParam();
    Copy& ann = SignOnAs("Ann", "ann", c.rights);
    ChannelWindow& window = OpenWithBob(ann);
    // With fewer entries, selecting index 1 would not pick Bob and the rows for a member would
    // prove nothing.
    ASSERT_EQ(window.members().items().size(), 2U);
    SharedMenus menus(ann.state, ann.host, frame, MenusOf(window));
    // Read before the selection changes and the title opens, as the state that the last checks
    // compare with.
    const bool whoisAtLoad = Enabled(menus, MenuCommand::Whois);
    const bool botsAtLoad = Enabled(menus, MenuCommand::Bots);

    window.members().SetSelectedIndex(c.selected);
    // This call recomputes the items from the selection made just before; in the other order the
    // menu would show the state for entry 0.
    menus.OpenTitle(kUserTitle);

    EXPECT_EQ(Enabled(menus, MenuCommand::Kick), c.kick);
    EXPECT_EQ(Enabled(menus, MenuCommand::Withhold), c.withhold);
    EXPECT_EQ(Enabled(menus, MenuCommand::Rename), c.rename);
    // Ping, Whois and Bots keep the state of the load step.
    EXPECT_TRUE(Enabled(menus, MenuCommand::Ping));
    EXPECT_EQ(Enabled(menus, MenuCommand::Whois), whoisAtLoad);
    EXPECT_EQ(Enabled(menus, MenuCommand::Bots), botsAtLoad);
}

// With "SUP;" and entry 0 all three items stay off, since they act on a single person; with entry
// 1, Bob, all three come on. "0;3;" on Bob enables Kick alone, and with nothing selected (-1) it
// enables none.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserMenuRefreshTest,
    ::testing::Values(SelectionCase{"KickLevelThreeOnEverybody", "0;3;", 0, false, false, false},
                      SelectionCase{"KickLevelThreeOnAMember", "0;3;", 1, true, false, false},
                      SelectionCase{"KickLevelThreeOnNothing", "0;3;", -1, false, false, false},
                      SelectionCase{"SupervisorOnEverybody", "SUP;", 0, false, false, false},
                      SelectionCase{"SupervisorOnAMember", "SUP;", 1, true, true, true},
                      SelectionCase{"NoRightsOnAMember", "", 1, false, false, false},
                      SelectionCase{"WithholdAndRenameOnAMember", "0;0;0;0;0;0;0;1;0;1;", 1, false,
                                    true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelWindowMenusTest, ChangeNickAsksForTheNameAndEveryChannelWindowAnnouncesIt) {
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& general = ann.Open(dir);
    ChannelWindow& lounge = ann.Open(MakeChannel("Lounge"));
    // No window's menus are passed in, so the new name has to reach both windows without either of
    // them being the menus' own.
    SharedMenus menus(ann.state, ann.host, frame, nullptr);
    ann.port.textAnswers = {std::string("Mary")};

    static_cast<void>(menus.Click(MenuCommand::ChangeNick));

    ASSERT_FALSE(ann.port.asked.empty());
    EXPECT_EQ(ann.state.nickname, "Mary");
    // The sign-on state already says "Mary", while each window still holds "Ann" as the name it
    // has to announce the change from.
    EXPECT_EQ(general.members().pendingRenameFrom(), "Ann");
    EXPECT_EQ(lounge.members().pendingRenameFrom(), "Ann");
}

TEST_F(ChannelWindowMenusTest, ChannelItemsClearAndCloseAndDisabledOnesDoNothing) {
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = OpenWithBob(ann);
    SharedMenus menus(ann.state, ann.host, frame, MenusOf(window));
    window.ShowLine("hello");

    EXPECT_EQ(menus.Click(MenuCommand::ClearMessages), MenuClick::Done);
    EXPECT_EQ(window.messageArea().text(), "");
    // The person was asked and said yes; an empty area is not asked about.
    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].title, "Quorvel - Clear messages");
    EXPECT_EQ(menus.Click(MenuCommand::ClearMessages), MenuClick::Done);
    EXPECT_EQ(ann.port.messages.size(), 1U);
    // Emptied so that the check after the Whois click counts only what that click caused.
    ann.port.messages.clear();
    // The click does not close the window, which is still used below; it tells the caller to do
    // so.
    EXPECT_EQ(menus.Click(MenuCommand::QuitChannel), MenuClick::CloseWindow);

    // Without the right the item is disabled, and its click does nothing.
    window.members().SetSelectedIndex(1);
    menus.OpenTitle(kUserTitle);
    ASSERT_FALSE(Enabled(menus, MenuCommand::Whois));
    // Done is also what a click that worked returns, so only the untouched messages, prompts and
    // frame calls show that nothing happened.
    EXPECT_EQ(menus.Click(MenuCommand::Whois), MenuClick::Done);
    EXPECT_TRUE(ann.port.messages.empty());
    EXPECT_TRUE(ann.port.asked.empty());
    EXPECT_TRUE(frame.calls.empty());
}

TEST_F(ChannelWindowMenusTest, ClearMessagesAnsweredNoKeepsTheConversation) {
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = OpenWithBob(ann);
    SharedMenus menus(ann.state, ann.host, frame, MenusOf(window));
    window.ShowLine("hello");
    const std::string shown = window.messageArea().text();
    // Queued explicitly, because without a queued answer the port says yes, as the test before
    // this one relies on.
    ann.port.questionAnswers = {MessageAnswer::No};

    EXPECT_EQ(menus.Click(MenuCommand::ClearMessages), MenuClick::Done);

    EXPECT_EQ(window.messageArea().text(), shown);
    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].text,
              "Clear every message in this window? They cannot be brought back.");
    EXPECT_EQ(ann.port.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(ann.port.messages[0].buttons, MessageButtons::YesNo);
}

TEST_F(ChannelWindowMenusTest, TopicAndPrivateAskForTheTopicAndOpenThePrivateDialog) {
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    SharedMenus menus(ann.state, ann.host, frame, MenusOf(window));

    // No text answer is queued, so the topic prompt counts as cancelled; only its being shown
    // matters here.
    EXPECT_EQ(menus.Click(MenuCommand::Topic), MenuClick::Done);
    ASSERT_EQ(ann.port.asked.size(), 1U);
    EXPECT_EQ(ann.port.asked[0].title, "Quorvel - Change Topic");
    // The channel was made without a password, so the dialog opens with no prompt before it.
    EXPECT_EQ(menus.Click(MenuCommand::Private), MenuClick::Done);
    EXPECT_EQ(ann.dialogs.privateOpened, 1);
    EXPECT_TRUE(frame.calls.empty());
}

TEST_F(ChannelWindowMenusTest, KickAndWithholdOpenTheirDialogsOnTheSelectedMember) {
    Copy& ann = SignOnAs("Ann", "ann", "SUP;");
    ChannelWindow& window = OpenWithBob(ann);
    SharedMenus menus(ann.state, ann.host, frame, MenusOf(window));
    // OpenWithBob leaves entry 0 selected, for which Kick and Withhold are disabled even for a
    // supervisor. Selecting Bob and opening the User title enables them; without that the clicks
    // would do nothing and no caption would be recorded.
    window.members().SetSelectedIndex(1);
    menus.OpenTitle(kUserTitle);

    static_cast<void>(menus.Click(MenuCommand::Kick));
    static_cast<void>(menus.Click(MenuCommand::Withhold));

    // Both dialogs were cancelled; what they send is the member actions' own.
    EXPECT_EQ(ann.dialogs.captions, (std::vector<std::string>{"Kick - Bob", "Withhold - Bob"}));
}

}  // namespace
}  // namespace quorvel
