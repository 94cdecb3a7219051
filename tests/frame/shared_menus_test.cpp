// The menu states both kinds of window draw, their refresh on opening a
// title and what a click does, all without widgets and without a channel
// window: the menus see the channel through MenuChannel, faked here.
#include "frame/shared_menus.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/settings/ini.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::ReadBytes;
using test::TempChatRoot;

// The frame as the menus see it; it notes what it was asked to do.
class FakeFrame : public WindowFrame {
  public:
    // The requests are kept in the order they arrive, and tests compare the whole list, so a
    // missing, extra or repeated request fails as well as a wrong one.
    std::vector<std::string> calls;
    // Set by the test and handed out by Children() as a copy. A test may change it after the menus
    // are built to act out windows opening; the menus learn of that when they ask again.
    std::vector<FrameChild> children;

    void ShowChannelList() override { calls.emplace_back("show channel list"); }
    void CloseMainWindow() override { calls.emplace_back("close main window"); }
    // The code is written down as its number, so the expected texts "arrange 0" to "arrange 3" in
    // FrameClickTest also pin the numeric values of ArrangeCode. Reordering that enumeration would
    // break those cases.
    void Arrange(ArrangeCode code) override {
        calls.push_back("arrange " + std::to_string(static_cast<int>(code)));
    }
    std::vector<FrameChild> Children() const override { return children; }
    // The position counts from 0, like the vector Children() returns, while the Window menu
    // numbers its entries from 1. Clicking window number 2 must therefore arrive here as "activate
    // 1".
    void ActivateChild(int position) override {
        calls.push_back("activate " + std::to_string(position));
    }
    void ShowFontSettings() override { calls.emplace_back("show fonts"); }
};

// Stands in for the program behind the menus. It notes each proposed nickname and changes nothing,
// so a test can tell an empty proposal from no request at all: the first leaves an empty string in
// the list, the second leaves the list empty.
class FakeHost : public MenuHost {
  public:
    std::vector<std::string> nicknameChanges;
    void ChangeNickname(const std::string& proposal) override {
        nicknameChanges.push_back(proposal);
    }
};

// What a channel window shows the menus, and what they asked of it; the
// menus own their channel, so the test keeps this.
struct ChannelSeen {
    // Goes both ways: the test sets it as the window's own tick, and the menus write it through
    // SetBeepOnPing. A test can thus check the tick of the window apart from the tick of the menu
    // item.
    bool beepOnPing = false;
    bool privateTicked = false;
    // Handed to the menus whenever they call memberItems(), so changing it between two openings of
    // the User title acts out the selection of another member.
    MemberItems members;
    std::vector<std::string> calls;
};

// Holds no state of its own, just a reference to a ChannelSeen. The menus take ownership of this
// object and destroy it with themselves, so the ChannelSeen has to live longer than the menus; in
// the fixture it is a member, while the menus are locals of the test body.
class FakeChannel : public MenuChannel {
  public:
    explicit FakeChannel(ChannelSeen& seen) : m_seen(seen) {}
    bool beepOnPing() const override { return m_seen.beepOnPing; }
    // Changes the flag without adding to calls. Tests that expect calls to be empty, or to hold
    // one entry, are about the requests below and are not disturbed by a tick being refreshed.
    void SetBeepOnPing(bool beep) override { m_seen.beepOnPing = beep; }
    bool privateTicked() const override { return m_seen.privateTicked; }
    MemberItems memberItems() const override { return m_seen.members; }
    std::string channelDir() const override { return "GENERAL\\"; }
    // Acts as a window with no member selected. The actions below note their name without looking
    // at a selection, so a click can be tested without one.
    std::optional<std::string> selectedMailbox() const override { return std::nullopt; }
    void Topic() override { m_seen.calls.emplace_back("topic"); }
    void Private() override { m_seen.calls.emplace_back("private"); }
    void ClearMessages() override { m_seen.calls.emplace_back("clear"); }
    void Ping() override { m_seen.calls.emplace_back("ping"); }
    void Whois() override { m_seen.calls.emplace_back("whois"); }
    void Kick() override { m_seen.calls.emplace_back("kick"); }
    void Withhold() override { m_seen.calls.emplace_back("withhold"); }
    void Rename() override { m_seen.calls.emplace_back("rename"); }

  private:
    ChannelSeen& m_seen;
};

// Every item of a tree as one line: array, index, caption, shortcut and the
// states that are set (E enabled, V visible, C checked, K checkable).
std::vector<std::string> Lines(const std::vector<MenuTitleState>& titles) {
    std::vector<std::string> lines;
    // Writes one item; the indent alone tells an item of a title (two blanks) from one of a
    // submenu (four). The submenu is followed one level deep, so anything nested below that would
    // not show up in the expected lists.
    auto add = [&lines](const MenuItemState& item, const std::string& indent) {
        std::string states = std::string(item.enabled ? "E" : "") + (item.visible ? "V" : "") +
                             (item.checked ? "C" : "") + (item.checkable ? "K" : "");
        // A missing shortcut leaves out its blank too: "  mnuSettings 1 &Beep on ping EVK" has one
        // blank between caption and states. A caption that itself ends in a blank shows up as two.
        lines.push_back(indent + item.menu + " " + std::to_string(item.index) + " " + item.caption +
                        (item.shortcut.empty() ? "" : " " + item.shortcut) + " " + states);
    };
    for (const MenuTitleState& title : titles) {
        // Each title takes a line of its own ahead of its items. Tests that pick out a range of
        // lines count these title lines, so adding a title or an item shifts their offsets.
        lines.push_back(std::to_string(title.barIndex) + " " + title.caption +
                        (title.enabled ? "" : " disabled"));
        for (const MenuItemState& item : title.items) {
            add(item, "  ");
            for (const MenuItemState& sub : item.submenu) add(sub, "    ");
        }
    }
    return lines;
}

// Shared by the plain tests and, through derived classes, by the parameterized ones. The fakes are
// members so that they outlive the menus, which each test builds as locals and which go on calling
// the fakes after construction.
class SharedMenusTest : public ::testing::Test {
  protected:
    TempChatRoot chat;
    FakeFrame frame;
    FakeHost host;
    ChannelSeen channel;

    // A signed-on copy as far as the menus look at it: its rights and its
    // personal settings file.
    SignOnState SignedOn(const std::string& rights = "") const {
        // No sign-on takes place: just the fields set here are filled in, and the settings file is
        // named but not created. A test that wants a stored value has to write it first; otherwise
        // the menus start from a file without the key.
        SignOnState state;
        state.dataDir = chat.dataDir();
        state.personalSettingsFile = chat.data("ANN.INI");
        state.rights = ParseRightsEntry(rights).rights;
        return state;
    }
    // The menus of a channel window, or of the channel list window.
    SharedMenus Menus(const SignOnState& state, bool channelWindow) {
        // The channel pointer decides the kind of window: with nullptr the menus report
        // MenuWindowKind::ChannelList. Each call with true makes a new FakeChannel over the same
        // ChannelSeen, so two sets of channel menus built in one test would share their ticks and
        // calls.
        return SharedMenus(state, host, frame,
                           channelWindow ? std::make_unique<FakeChannel>(channel) : nullptr);
    }

    // Item() returns nullptr for a command the window does not carry, and the result is used here
    // unchecked. Ask only for items of the kind of window at hand; asking the channel list for
    // Ping, for instance, would dereference null.
    static bool Enabled(const SharedMenus& menus, MenuCommand command) {
        return menus.Item(command)->enabled;
    }
    static bool Checked(const SharedMenus& menus, MenuCommand command) {
        return menus.Item(command)->checked;
    }
};

TEST_F(SharedMenusTest, ChannelListWindowCarriesTheWholeTree) {
    // Supervisor rights, so that the items depending on rights appear enabled and visible and the
    // list below covers the full tree.
    const SignOnState ann = SignedOn("SUP;");
    SharedMenus menus = Menus(ann, false);

    EXPECT_EQ(menus.kind(), MenuWindowKind::ChannelList);
    // Compared as a whole, so order, captions, shortcuts and states are all pinned. Notifications
    // and History are ticked although no comfort settings are attached, which makes "on" their
    // starting state, while private lines and times start off. Here the Bots caption has no access
    // key; in a channel window it is "&Bots".
    EXPECT_EQ(Lines(menus.titles()),
              (std::vector<std::string>{"0 &File",
                                        "  mnuFile 0 List &Channels Ctrl+L EV",
                                        "  mnuFile 9 - EV",
                                        "  mnuFile 10 E&xit Ctrl+X EV",
                                        "1 &Channel disabled",
                                        "2 &User",
                                        "  mnuUser 0 &Whois... Ctrl+W EV",
                                        "  mnuUser 9 - EV",
                                        "  mnuUser 10 Bots EV",
                                        "    mnuBot 0 &Add bot... Ctrl+A EV",
                                        "    mnuBot 1 &Delete bot Ctrl+D EV",
                                        "3 &Settings",
                                        "  mnuSettings 0 Change &Nick... Ctrl+N EV",
                                        "  mnuSettings 1 &Beep on ping EVK",
                                        "  mnuSettings 2 Change &Fonts EV",
                                        "  mnuSettings 3 N&otifications EVCK",
                                        "  mnuSettings 4 Keep &History on This Computer EVCK",
                                        "  mnuSettings 5 History Keeps &Private Lines EVK",
                                        "  mnuSettings 6 Show &Times on Lines EVK",
                                        "  mnuSettings 9 - EV",
                                        "  mnuSettings 10 &Edit user rights... EV",
                                        "4 &Window",
                                        "  mnuWindow 0 &Cascade Shift+F5 EV",
                                        "  mnuWindow 1 &Tile Horizontally Shift+F4 EV",
                                        "  mnuWindow 2 Tile &Vertically Shift+F3 EV",
                                        "  mnuWindow 3 &Arrange Icons Shift+F2 EV",
                                        "5 &Help",
                                        "  mnuHelp 0 &Contents... EV",
                                        "  mnuHelp 9 - EV",
                                        "  mnuHelp 10 &About... EV"}));
}

TEST_F(SharedMenusTest, ChannelWindowCarriesTheWholeTree) {
    const SignOnState ann = SignedOn("SUP;");
    // Set before the menus are built, because the tick is taken over during construction; no title
    // is opened in this test.
    channel.beepOnPing = true;
    SharedMenus menus = Menus(ann, true);

    EXPECT_EQ(menus.kind(), MenuWindowKind::Channel);
    const std::vector<std::string> lines = Lines(menus.titles());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 22),
              (std::vector<std::string>{
                  "1 &Channel", "  mnuChan 0 &Topic... Ctrl+T EV",
                  "  mnuChan 1 &Private... Ctrl+I EVK", "  mnuChan 2 &Find... Ctrl+F EV",
                  "  mnuChan 9 - EV", "  mnuChan 10 &Clear messages Ctrl+C EV",
                  "  mnuChan 11 &Quit Channel Ctrl+Q EV", "2 &User", "  mnuUser 0 &Ping Ctrl+P EV",
                  "  mnuUser 1 &Whois... Ctrl+W EV", "  mnuUser 2 &Kick... Ctrl+K EV",
                  "  mnuUser 3 With&hold... Ctrl+H EV", "  mnuUser 4 &Rename... Ctrl+R EV",
                  "  mnuUser 9 - EV", "  mnuUser 10 &Bots EV", "    mnuBot 0 &Add bot... Ctrl+A EV",
                  "    mnuBot 1 &Delete bot Ctrl+D EV", "3 &Settings"}));
    // A channel window ticks "Beep on ping" as its load step read it.
    EXPECT_EQ(lines[23], "  mnuSettings 1 &Beep on ping EVCK");
}

// Each item's command stands for the array and place it always had: the
// widgets' actions are still named by them.
TEST_F(SharedMenusTest, EveryCommandIsTheItemOfItsArrayAndPlace) {
    struct Place {
        MenuCommand command;
        const char* menu;
        int index;
    };
    // Supervisor rights again, though Item() is asked here for place and not for state.
    const SignOnState ann = SignedOn("SUP;");
    SharedMenus channelMenus = Menus(ann, true);
    SharedMenus listMenus = Menus(ann, false);
    // The first entry spells out its type so that the element type of the list can be deduced; the
    // braces of the entries after it could not supply it. Keep the type on whichever entry comes
    // first.
    for (const Place& p : {Place{MenuCommand::ListChannels, "mnuFile", 0},
                           {MenuCommand::Exit, "mnuFile", 10},
                           {MenuCommand::Topic, "mnuChan", 0},
                           {MenuCommand::Private, "mnuChan", 1},
                           {MenuCommand::Find, "mnuChan", 2},
                           {MenuCommand::ClearMessages, "mnuChan", 10},
                           {MenuCommand::QuitChannel, "mnuChan", 11},
                           {MenuCommand::Ping, "mnuUser", 0},
                           {MenuCommand::Whois, "mnuUser", 1},
                           {MenuCommand::Kick, "mnuUser", 2},
                           {MenuCommand::Withhold, "mnuUser", 3},
                           {MenuCommand::Rename, "mnuUser", 4},
                           {MenuCommand::Bots, "mnuUser", 10},
                           {MenuCommand::AddBot, "mnuBot", 0},
                           {MenuCommand::DeleteBot, "mnuBot", 1},
                           {MenuCommand::ChangeNick, "mnuSettings", 0},
                           {MenuCommand::BeepOnPing, "mnuSettings", 1},
                           {MenuCommand::ChangeFonts, "mnuSettings", 2},
                           {MenuCommand::Notifications, "mnuSettings", 3},
                           {MenuCommand::History, "mnuSettings", 4},
                           {MenuCommand::PrivateHistory, "mnuSettings", 5},
                           {MenuCommand::Timestamps, "mnuSettings", 6},
                           {MenuCommand::EditRights, "mnuSettings", 10},
                           {MenuCommand::Cascade, "mnuWindow", 0},
                           {MenuCommand::TileHorizontally, "mnuWindow", 1},
                           {MenuCommand::TileVertically, "mnuWindow", 2},
                           {MenuCommand::ArrangeIcons, "mnuWindow", 3},
                           {MenuCommand::HelpContents, "mnuHelp", 0},
                           {MenuCommand::About, "mnuHelp", 10}}) {
        const MenuItemState* item = channelMenus.Item(p.command);
        // Has to stop the test rather than just note a failure, since the next lines dereference
        // the item.
        ASSERT_NE(item, nullptr) << p.menu << " " << p.index;
        EXPECT_EQ(item->menu, p.menu);
        EXPECT_EQ(item->index, p.index) << p.menu;
    }
    // The channel list's User menu starts with Whois.
    EXPECT_EQ(listMenus.Item(MenuCommand::Whois)->index, 0);
    EXPECT_EQ(listMenus.Item(MenuCommand::Ping), nullptr);
}

// The rights entry as text, followed by what the load step must make of it. The flags kick,
// withhold and rename are checked in a channel window alone, because the channel list does not
// carry those items.
struct RightsCase {
    const char* name;
    const char* rights;
    bool whois, kick, withhold, rename, bots, supervisor;
};

class MenuRightsTest : public SharedMenusTest,
                       public ::testing::WithParamInterface<std::tuple<RightsCase, bool>> {};

TEST_P(MenuRightsTest, LoadStepSetsTheItemsFromTheRights) {
    const auto& [c, channelWindow] = GetParam();
    const SignOnState ann = SignedOn(c.rights);
    // The selected member would allow everything: the load step goes by
    // the rights alone.
    channel.members = {true, true, true};
    // With the members set to allow everything beforehand, a load step that asked memberItems()
    // would enable Kick in the "NoRights" case and fail there.
    SharedMenus menus = Menus(ann, channelWindow);

    EXPECT_EQ(Enabled(menus, MenuCommand::Whois), c.whois);
    EXPECT_EQ(Enabled(menus, MenuCommand::Bots), c.bots);
    // Counts positions in the vector, not menu indexes: Settings holds indexes 0 to 6, then the
    // separator with index 9 at position 7 and "Edit user rights" with index 10 at position 8. The
    // separator must vanish together with the item below it, or a stray line would end the menu.
    EXPECT_EQ(menus.titles()[kSettingsTitle].items[7].visible, c.supervisor);
    EXPECT_EQ(menus.Item(MenuCommand::EditRights)->visible, c.supervisor);
    if (channelWindow) {
        // Ping does not depend on the rights: it is enabled even in the "NoRights" case.
        EXPECT_TRUE(Enabled(menus, MenuCommand::Ping));
        EXPECT_EQ(Enabled(menus, MenuCommand::Kick), c.kick);
        EXPECT_EQ(Enabled(menus, MenuCommand::Withhold), c.withhold);
        EXPECT_EQ(Enabled(menus, MenuCommand::Rename), c.rename);
    } else {
        EXPECT_EQ(menus.Item(MenuCommand::Kick), nullptr);
        // The title stays in the bar, disabled and empty, so the titles after it keep their
        // positions and constants such as kUserTitle fit both kinds of window.
        EXPECT_FALSE(menus.titles()[kChannelTitle].enabled);
        EXPECT_TRUE(menus.titles()[kChannelTitle].items.empty());
    }
}

// Each entry turns on single fields by their place: the first allows Whois, the second Kick (here
// with the value 3), the fourth Bots, the eighth Withhold and the tenth Rename. An entry may stop
// early; fields left out count as not granted, as "0;3;" shows. "SUP;" grants the lot. Six entries
// on two kinds of window give 12 tests.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuRightsTest,
    ::testing::Combine(
        ::testing::Values(
            RightsCase{"NoRights", "", false, false, false, false, false, false},
            RightsCase{"KickOnly", "0;3;", false, true, false, false, false, false},
            RightsCase{"WithholdOnly", "0;0;0;0;0;0;0;1;", false, false, true, false, false, false},
            RightsCase{"WhoisAndBots", "1;0;0;1;", true, false, false, false, true, false},
            RightsCase{"RenameOnly", "0;0;0;0;0;0;0;0;0;1;", false, false, false, true, false,
                       false},
            RightsCase{"Supervisor", "SUP;", true, true, true, true, true, true}),
        ::testing::Bool()),
    [](const auto& info) {
        // The suffix keeps the names of the two runs of a case apart, as GoogleTest requires
        // unique names within a suite. It also accepts just letters, digits and underscores, which
        // holds for the case names too.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "InAChannelWindow" : "InTheChannelList");
    });

TEST_F(SharedMenusTest, OpeningUserTakesTheMemberItemsFromTheChannelWindow) {
    const SignOnState ann = SignedOn("SUP;");
    SharedMenus menus = Menus(ann, true);
    // A copy, not a reference, since OpenTitle changes the titles in place and the comparison at
    // the end needs the state as it was loaded.
    const std::vector<MenuTitleState> atLoad = menus.titles();

    // Supervisor rights enable the three items at load, so the first round proves that opening can
    // switch them off. The later rounds switch them on again, the middle one with a mixed pattern
    // that would expose two items being swapped for each other.
    for (const MemberItems& members :
         {MemberItems{false, false, false}, MemberItems{true, false, true},
          MemberItems{true, true, true}}) {
        channel.members = members;
        menus.OpenTitle(kUserTitle);
        EXPECT_EQ(Enabled(menus, MenuCommand::Kick), members.kick);
        EXPECT_EQ(Enabled(menus, MenuCommand::Withhold), members.withhold);
        EXPECT_EQ(Enabled(menus, MenuCommand::Rename), members.rename);
    }
    // Ping, Whois and Bots keep the state of the load step.
    const auto& userAtLoad = atLoad[kUserTitle].items;
    // Positions in the vector again: 0 is Ping, 1 Whois, 2 to 4 are the member items, 5 is the
    // separator and 6 Bots. The whole item is compared, for Bots including its submenu.
    EXPECT_EQ(menus.titles()[kUserTitle].items[0], userAtLoad[0]);
    EXPECT_EQ(menus.titles()[kUserTitle].items[1], userAtLoad[1]);
    EXPECT_EQ(menus.titles()[kUserTitle].items[6], userAtLoad[6]);
}

TEST_F(SharedMenusTest, OpeningUserInTheChannelListChangesNothing) {
    // Kick is granted, yet this window has neither that item nor a channel to ask for its members.
    // Opening the title must cope with both and leave the whole tree as it was.
    const SignOnState ann = SignedOn("0;3;");
    SharedMenus menus = Menus(ann, false);
    const std::vector<MenuTitleState> before = menus.titles();
    menus.OpenTitle(kUserTitle);
    EXPECT_EQ(menus.titles(), before);
}

struct PingSndCase {
    const char* name;
    // Without a value the key is not written at all, which is a different case from a stored text
    // that does not count as true.
    std::optional<std::string> stored;
    bool ticked;
};

class SettingsRefreshTest : public SharedMenusTest,
                            public ::testing::WithParamInterface<std::tuple<PingSndCase, bool>> {};

TEST_P(SettingsRefreshTest, OpeningSettingsShowsTheStoredTick) {
    const auto& [c, channelWindow] = GetParam();
    const SignOnState ann = SignedOn();
    // The window's own tick starts as the opposite of what is stored.
    channel.beepOnPing = !c.ticked;
    SharedMenus menus = Menus(ann, channelWindow);
    // Stored after loading, as another window or copy would.
    if (c.stored) {
        ASSERT_EQ(WriteIni("Settings", "PingSnd", c.stored->c_str(), ann.personalSettingsFile),
                  kOk);
    }

    menus.OpenTitle(kSettingsTitle);

    EXPECT_EQ(Checked(menus, MenuCommand::BeepOnPing), c.ticked);
    // The receive loop beeps by the window's own tick.
    if (channelWindow) {
        // Opening the menu has a side effect beyond drawing: the stored value is also passed to
        // the window through SetBeepOnPing. Without that the menu could show a tick the window
        // does not act on.
        EXPECT_EQ(channel.beepOnPing, c.ticked);
    }
}

// Upper and lower case do not matter, but the word does: "true" ticks the item, while "-1" and
// "maybe" count as off, just like an absent key.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRefreshTest,
    ::testing::Combine(::testing::Values(PingSndCase{"Absent", std::nullopt, false},
                                         PingSndCase{"True", "True", true},
                                         PingSndCase{"LowerCase", "true", true},
                                         PingSndCase{"False", "False", false},
                                         PingSndCase{"Junk", "maybe", false},
                                         PingSndCase{"Number", "-1", false}),
                       ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "InAChannelWindow" : "InTheChannelList");
    });

TEST_F(SharedMenusTest, BeepOnPingTogglesAndShowsInTheOtherWindowOnOpening) {
    const SignOnState ann = SignedOn();
    SharedMenus channelMenus = Menus(ann, true);
    SharedMenus list = Menus(ann, false);
    const std::string& settings = ann.personalSettingsFile;
    ASSERT_FALSE(Checked(channelMenus, MenuCommand::BeepOnPing));

    // One click has three effects, checked in turn: the value in the settings file, the tick of
    // this menu and the flag of the channel window. The file is the link to the other windows.
    EXPECT_EQ(channelMenus.Click(MenuCommand::BeepOnPing), MenuClick::Done);
    EXPECT_EQ(ReadIni("Settings", "PingSnd", "", settings), "True");
    EXPECT_TRUE(Checked(channelMenus, MenuCommand::BeepOnPing));
    EXPECT_TRUE(channel.beepOnPing);

    // The list window was built before the click and is not told of it, so its tick is out of date
    // until its Settings title is opened.
    EXPECT_FALSE(Checked(list, MenuCommand::BeepOnPing));
    list.OpenTitle(kSettingsTitle);
    EXPECT_TRUE(Checked(list, MenuCommand::BeepOnPing));

    // Toggles from the refreshed tick: on becomes off, and the file goes from "True" to "False".
    // The outcome is dropped because the effects are what is checked.
    static_cast<void>(list.Click(MenuCommand::BeepOnPing));
    EXPECT_EQ(ReadIni("Settings", "PingSnd", "", settings), "False");
    EXPECT_FALSE(Checked(list, MenuCommand::BeepOnPing));
    // The channel window still shows its own tick until its menu opens.
    EXPECT_TRUE(channel.beepOnPing);
    channelMenus.OpenTitle(kSettingsTitle);
    EXPECT_FALSE(Checked(channelMenus, MenuCommand::BeepOnPing));
    EXPECT_FALSE(channel.beepOnPing);
}

TEST_F(SharedMenusTest, PrivateTicksFollowTheChannelsFlag) {
    const SignOnState ann = SignedOn();
    channel.privateTicked = true;
    SharedMenus menus = Menus(ann, true);
    EXPECT_TRUE(Checked(menus, MenuCommand::Private));
    // Changing the flag is not enough; the window has to report it through ChannelInfoChanged. No
    // title is opened here, so the tick must follow from that call.
    channel.privateTicked = false;
    menus.ChannelInfoChanged();
    EXPECT_FALSE(Checked(menus, MenuCommand::Private));
}

TEST_F(SharedMenusTest, PrivateLinesInTheHistoryAreOffUntilAskedForAndNeedTheHistory) {
    const SignOnState ann = SignedOn();
    // A second temporary directory plays the person's own computer, so the comfort settings lie
    // outside the chat root. The settings object is declared before the menus because they use it
    // by reference and must be gone before it is.
    TempChatRoot home;
    ComfortSettings comforts(home.root() + "config/settings.ini");
    SharedMenus menus = Menus(ann, true);
    menus.AttachComforts(comforts);
    // These pointers lead into the menus' own items and are used just up to the first click. After
    // that the test asks Item() again instead of relying on them still being valid.
    const MenuItemState* history = menus.Item(MenuCommand::History);
    const MenuItemState* privateLines = menus.Item(MenuCommand::PrivateHistory);
    ASSERT_NE(privateLines, nullptr);
    // Both items say what keeping a history means.
    EXPECT_NE(history->tip.find("on this computer"), std::string::npos);
    EXPECT_NE(privateLines->tip.find("Off unless you turn it on"), std::string::npos);
    EXPECT_FALSE(privateLines->checked);
    EXPECT_FALSE(comforts.On(Comfort::PrivateHistory));

    static_cast<void>(menus.Click(MenuCommand::PrivateHistory));
    EXPECT_TRUE(menus.Item(MenuCommand::PrivateHistory)->checked);
    // A new ComfortSettings reads the file afresh, which proves that the click was stored and not
    // merely kept in the object attached to the menus.
    EXPECT_TRUE(ComfortSettings(comforts.file()).On(Comfort::PrivateHistory));

    // Without a history the item has nothing to act on.
    static_cast<void>(menus.Click(MenuCommand::History));
    EXPECT_FALSE(menus.Item(MenuCommand::PrivateHistory)->enabled);
    static_cast<void>(menus.Click(MenuCommand::History));
    EXPECT_TRUE(menus.Item(MenuCommand::PrivateHistory)->enabled);
}

TEST_F(SharedMenusTest, TimesOnLinesAreOffUntilTurnedOn) {
    const SignOnState ann = SignedOn();
    TempChatRoot home;
    ComfortSettings comforts(home.root() + "config/settings.ini");
    SharedMenus menus = Menus(ann, true);
    menus.AttachComforts(comforts);
    EXPECT_EQ(menus.Item(MenuCommand::Timestamps)->caption, "Show &Times on Lines");
    EXPECT_FALSE(menus.Item(MenuCommand::Timestamps)->checked);

    static_cast<void>(menus.Click(MenuCommand::Timestamps));
    EXPECT_TRUE(menus.Item(MenuCommand::Timestamps)->checked);
    EXPECT_TRUE(ComfortSettings(comforts.file()).On(Comfort::Timestamps));
}

struct ComfortItemCase {
    const char* name;
    MenuCommand command;
    // The comfort that must not move when the first one is clicked. The two cases name each
    // other's command here, so a click that toggled both would be caught either way.
    MenuCommand other;
    Comfort comfort;
};

class ComfortItemTest : public SharedMenusTest,
                        public ::testing::WithParamInterface<ComfortItemCase> {};

TEST_P(ComfortItemTest, TogglesTheOwnSettingAndNeverTheChatRoot) {
    const ComfortItemCase& c = GetParam();
    const SignOnState ann = SignedOn();
    // The personal settings file in the chat root, as sign-on leaves it.
    ASSERT_EQ(WriteIni("Settings", "PingSnd", "False", ann.personalSettingsFile), kOk);
    TempChatRoot home;
    ComfortSettings comforts(home.root() + "config/settings.ini");
    // Both windows are attached to the same settings object, as windows of one running copy. The
    // change reaches the second one through that object, not through the chat root.
    SharedMenus channelMenus = Menus(ann, true);
    SharedMenus list = Menus(ann, false);
    channelMenus.AttachComforts(comforts);
    list.AttachComforts(comforts);
    // Taken as raw bytes before the first click, so that even a rewrite with the same meaning but
    // another layout would count as touching the file.
    const std::string personal = ReadBytes(ann.personalSettingsFile);
    ASSERT_TRUE(Checked(channelMenus, c.command));

    EXPECT_EQ(channelMenus.Click(c.command), MenuClick::Done);
    EXPECT_FALSE(Checked(channelMenus, c.command));
    EXPECT_FALSE(comforts.On(c.comfort));
    // The other comfort stays as it was.
    EXPECT_TRUE(Checked(channelMenus, c.other));
    // The personal settings file in the chat root is not touched.
    EXPECT_EQ(ReadBytes(ann.personalSettingsFile), personal);

    // The other window shows the change when its menu opens.
    list.OpenTitle(kSettingsTitle);
    EXPECT_FALSE(Checked(list, c.command));
    // The list shows the refreshed state, off, so its click turns the comfort back on. This shows
    // that the toggle works from either window.
    static_cast<void>(list.Click(c.command));
    EXPECT_TRUE(ComfortSettings(comforts.file()).On(c.comfort));
}

INSTANTIATE_TEST_SUITE_P(
    Items, ComfortItemTest,
    ::testing::Values(ComfortItemCase{"Notifications", MenuCommand::Notifications,
                                      MenuCommand::History, Comfort::Notifications},
                      ComfortItemCase{"History", MenuCommand::History, MenuCommand::Notifications,
                                      Comfort::History}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SharedMenusTest, FindIsAChannelWindowItemAndAsksForTheFindWindow) {
    const SignOnState ann = SignedOn();
    SharedMenus channelMenus = Menus(ann, true);
    SharedMenus list = Menus(ann, false);
    // The menus do not open the window themselves. Click returns an outcome, and whoever owns the
    // menus has to act on it; Done means there is nothing left to do.
    EXPECT_EQ(channelMenus.Click(MenuCommand::Find), MenuClick::ShowFind);
    EXPECT_EQ(list.Item(MenuCommand::Find), nullptr);
    // A command missing from this window is answered with Done, not with an error, so a caller
    // cannot tell from the outcome whether anything happened.
    EXPECT_EQ(list.Click(MenuCommand::Find), MenuClick::Done);
}

struct FrameClickCase {
    const char* name;
    MenuCommand command;
    // Counts from 1 and matters for ActivateWindow alone; the other cases pass 0.
    int windowNumber;
    const char* call;
};

class FrameClickTest : public SharedMenusTest,
                       public ::testing::WithParamInterface<std::tuple<FrameClickCase, bool>> {};

TEST_P(FrameClickTest, FileAndWindowItemsWorkTheFrameOnBothWindows) {
    const auto& [c, channelWindow] = GetParam();
    const SignOnState ann = SignedOn();
    // Filled before the menus are built, because the cases for listed windows click an entry
    // without opening the Window title first.
    frame.children = {{"Channel List", false}, {"General: ", true}};
    SharedMenus menus = Menus(ann, channelWindow);

    EXPECT_EQ(menus.Click(c.command, c.windowNumber), MenuClick::Done);

    // Exactly one request is expected, and the check after it makes sure that the channel window
    // was not involved.
    EXPECT_EQ(frame.calls, std::vector<std::string>{c.call});
    EXPECT_TRUE(channel.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameClickTest,
    ::testing::Combine(
        ::testing::Values(
            FrameClickCase{"ListChannels", MenuCommand::ListChannels, 0, "show channel list"},
            FrameClickCase{"Exit", MenuCommand::Exit, 0, "close main window"},
            FrameClickCase{"Cascade", MenuCommand::Cascade, 0, "arrange 0"},
            FrameClickCase{"TileHorizontally", MenuCommand::TileHorizontally, 0, "arrange 1"},
            FrameClickCase{"TileVertically", MenuCommand::TileVertically, 0, "arrange 2"},
            FrameClickCase{"ArrangeIcons", MenuCommand::ArrangeIcons, 0, "arrange 3"},
            FrameClickCase{"FirstListedWindow", MenuCommand::ActivateWindow, 1, "activate 0"},
            FrameClickCase{"SecondListedWindow", MenuCommand::ActivateWindow, 2, "activate 1"},
            FrameClickCase{"ChangeFonts", MenuCommand::ChangeFonts, 0, "show fonts"}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "InAChannelWindow" : "InTheChannelList");
    });

TEST_F(SharedMenusTest, WindowMenuListsTheOpenWindowsWithTheActiveOneTicked) {
    const SignOnState ann = SignedOn();
    // One window at load and two afterwards: the second can appear in the menu only if opening the
    // title asks the frame again.
    frame.children = {{"Channel List", false}};
    SharedMenus menus = Menus(ann, false);
    frame.children = {{"Channel List", false}, {"Fish & Chips: ", true}};

    menus.OpenTitle(kWindowTitle);

    const std::vector<std::string> lines = Lines(menus.titles());
    // Counted from the end: Help with its title takes the last four lines, and the four before
    // them are the last fixed item, the separator (entry 0) and the two windows. In "Fish &&
    // Chips" the ampersand is doubled so that it is drawn and not taken for an access key. The two
    // blanks after the colon are the caption's own and the one before the states.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 8, lines.end() - 4),
              (std::vector<std::string>{"  mnuWindow 3 &Arrange Icons Shift+F2 EV",
                                        "  WindowList 0 - EV", "  WindowList 1 &1 Channel List EV",
                                        "  WindowList 2 &2 Fish && Chips:  EVCK"}));
    // A window that is no longer listed has no entry to click.
    EXPECT_EQ(menus.Click(MenuCommand::ActivateWindow, 3), MenuClick::Done);
    EXPECT_TRUE(frame.calls.empty());
}

TEST_F(SharedMenusTest, ChangeNickAsksTheProgramOnBothWindows) {
    const SignOnState ann = SignedOn();
    // Fresh menus for each kind of window but one shared host, so its list must hold two entries
    // at the end, one per window.
    for (const bool channelWindow : {false, true}) {
        SharedMenus menus = Menus(ann, channelWindow);
        EXPECT_EQ(menus.Click(MenuCommand::ChangeNick), MenuClick::Done);
    }
    // An empty proposal: the program asks for the name.
    EXPECT_EQ(host.nicknameChanges, (std::vector<std::string>{"", ""}));
}

struct ChannelClickCase {
    const char* name;
    MenuCommand command;
    // Empty for items that are answered by an outcome instead of a call: Find and Quit Channel
    // leave the work to the window that owns the menus. Bots has neither, as it just opens its
    // submenu.
    const char* call;  // empty: none
    MenuClick outcome;
};

class ChannelClickTest : public SharedMenusTest,
                         public ::testing::WithParamInterface<ChannelClickCase> {};

TEST_P(ChannelClickTest, ChannelAndUserItemsWorkTheirChannelWindow) {
    const ChannelClickCase& c = GetParam();
    const SignOnState ann = SignedOn("SUP;");
    SharedMenus menus = Menus(ann, true);

    EXPECT_EQ(menus.Click(c.command), c.outcome);

    // An empty text stands for no calls at all. It has to become an empty list here, because a
    // list holding one empty string would not compare equal to it.
    EXPECT_EQ(channel.calls,
              *c.call == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    EXPECT_TRUE(frame.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelClickTest,
    ::testing::Values(
        ChannelClickCase{"Topic", MenuCommand::Topic, "topic", MenuClick::Done},
        ChannelClickCase{"Private", MenuCommand::Private, "private", MenuClick::Done},
        ChannelClickCase{"Find", MenuCommand::Find, "", MenuClick::ShowFind},
        ChannelClickCase{"ClearMessages", MenuCommand::ClearMessages, "clear", MenuClick::Done},
        ChannelClickCase{"QuitChannel", MenuCommand::QuitChannel, "", MenuClick::CloseWindow},
        ChannelClickCase{"Ping", MenuCommand::Ping, "ping", MenuClick::Done},
        ChannelClickCase{"Whois", MenuCommand::Whois, "whois", MenuClick::Done},
        ChannelClickCase{"Kick", MenuCommand::Kick, "kick", MenuClick::Done},
        ChannelClickCase{"Withhold", MenuCommand::Withhold, "withhold", MenuClick::Done},
        ChannelClickCase{"Rename", MenuCommand::Rename, "rename", MenuClick::Done},
        ChannelClickCase{"BotsOnlyOpensItsItems", MenuCommand::Bots, "", MenuClick::Done}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SharedMenusTest, DisabledItemsDoNothing) {
    const SignOnState ann = SignedOn();
    SharedMenus menus = Menus(ann, true);
    // Brings the member items up to date from the channel, whose members are left at their
    // defaults; the assertion in the loop confirms that these allow nothing.
    menus.OpenTitle(kUserTitle);
    for (const MenuCommand command :
         {MenuCommand::Whois, MenuCommand::Kick, MenuCommand::Withhold, MenuCommand::Rename}) {
        ASSERT_FALSE(Enabled(menus, command));
        // Done is also what a successful click returns, so the outcome alone proves little. The
        // empty call lists checked after the loop show that nothing was carried out.
        EXPECT_EQ(menus.Click(command), MenuClick::Done);
    }
    EXPECT_TRUE(channel.calls.empty());
    EXPECT_TRUE(frame.calls.empty());
}

// The channel list's Whois works on its lobby list, which only the window
// has; the menus send it there only when the item may be chosen.
TEST_F(SharedMenusTest, WhoisOnTheChannelListGoesToItsLobbyListWithTheRight) {
    for (const char* rights : {"1;", ""}) {
        const SignOnState ann = SignedOn(rights);
        SharedMenus menus = Menus(ann, false);
        // The text with a field gives the right, the empty one does not. Without the right the
        // click ends in Done and the window is not asked to look at its list.
        const MenuClick expected =
            *rights != '\0' ? MenuClick::WhoisLobbySelection : MenuClick::Done;
        EXPECT_EQ(menus.Click(MenuCommand::Whois), expected) << rights;
        // The channel window's User items are not on this window.
        EXPECT_EQ(menus.Click(MenuCommand::Kick), MenuClick::Done);
    }
}

TEST_F(SharedMenusTest, HelpItemsAskForTheHelpViewerAndTheAboutBoxOnBothWindows) {
    const SignOnState ann = SignedOn();
    for (const bool channelWindow : {false, true}) {
        SharedMenus menus = Menus(ann, channelWindow);
        EXPECT_EQ(menus.Click(MenuCommand::HelpContents), MenuClick::ShowHelpContents);
        EXPECT_EQ(menus.Click(MenuCommand::About), MenuClick::ShowAboutBox);
        // The value for no command is accepted by Click and does nothing, so a caller need not
        // filter it out first.
        EXPECT_EQ(menus.Click(MenuCommand::None), MenuClick::Done);
    }
    EXPECT_TRUE(frame.calls.empty());
}

TEST_F(SharedMenusTest, EditUserRightsAsksForTheEditorOnlyForASupervisor) {
    // The second entry has all eleven fields set to something other than 0 and still does not make
    // a supervisor; that takes the word "SUP". The item is hidden in that case, and a click on its
    // command must not get past that.
    for (const char* rights : {"SUP;", "1;5;1;1;1;1;1;1;1;1;1;"}) {
        const SignOnState state = SignedOn(rights);
        for (const bool channelWindow : {false, true}) {
            SharedMenus menus = Menus(state, channelWindow);
            const MenuClick expected =
                std::string(rights) == "SUP;" ? MenuClick::ShowRightsEditor : MenuClick::Done;
            EXPECT_EQ(menus.Click(MenuCommand::EditRights), expected);
        }
    }
    EXPECT_TRUE(frame.calls.empty());
}

}  // namespace
}  // namespace quorvel
