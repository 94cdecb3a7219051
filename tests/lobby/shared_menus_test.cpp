// The menu states both kinds of window draw, their refresh on opening a
// title and what a click does, all without widgets.
#include "lobby/shared_menus.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "channel/channel_window.h"
#include "core/settings/ini.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::ReadBytes;
using test::TempChatRoot;

// The frame as the menus see it; it notes what it was asked to do.
class FakeFrame : public WindowFrame {
  public:
    // One line per call in call order. An empty log shows that a click left the frame alone, and a
    // single line shows that it asked for nothing more.
    std::vector<std::string> calls;
    // Set by the test and free to change after the menus are built, which shows when the window
    // list is read again.
    std::vector<FrameChild> children;

    void ShowChannelList() override { calls.emplace_back("show channel list"); }
    void CloseMainWindow() override { calls.emplace_back("close main window"); }
    void Arrange(ArrangeCode code) override {
        // The code is written as its number, so "arrange 1" in a case also fixes the value the
        // menu passes on.
        calls.push_back("arrange " + std::to_string(static_cast<int>(code)));
    }
    std::vector<FrameChild> Children() const override { return children; }
    void ActivateChild(int position) override {
        // Positions count from 0, while the WindowList items that lead here count from 1.
        calls.push_back("activate " + std::to_string(position));
    }
    void ShowFontSettings() override { calls.emplace_back("show fonts"); }
};

// Every item of a tree as one line: array, index, caption, shortcut and the
// states that are set (E enabled, V visible, C checked, K checkable).
std::vector<std::string> Lines(const std::vector<MenuTitleState>& titles) {
    std::vector<std::string> lines;
    // The states are always preceded by a space, even when no shortcut is printed, and a hidden or
    // disabled item is still listed without its letter. That way a wrong state fails a comparison
    // just as a missing item does.
    auto add = [&lines](const MenuItemState& item, const std::string& indent) {
        std::string states = std::string(item.enabled ? "E" : "") + (item.visible ? "V" : "") +
                             (item.checked ? "C" : "") + (item.checkable ? "K" : "");
        lines.push_back(indent + item.menu + " " + std::to_string(item.index) + " " + item.caption +
                        (item.shortcut.empty() ? "" : " " + item.shortcut) + " " + states);
    };
    for (const MenuTitleState& title : titles) {
        lines.push_back(std::to_string(title.barIndex) + " " + title.caption +
                        (title.enabled ? "" : " disabled"));
        for (const MenuItemState& item : title.items) {
            add(item, "  ");
            // Goes one level down, which is enough for the bot items under User; a deeper submenu
            // would not be printed.
            for (const MenuItemState& sub : item.submenu) add(sub, "    ");
        }
    }
    return lines;
}

// Adds a recording frame and one channel directory to the channel fixture. Tests sign a user on as
// a Copy with a string of rights, build SharedMenus for a channel window or, with a null window,
// for the channel list, and then inspect or click items by array name and index.
class SharedMenusTest : public ChannelTest {
  protected:
    FakeFrame frame;
    std::string dir;

    void SetUp() override {
        // Overriding SetUp replaces the inherited one, so the base preparation has to be called by
        // hand, and before MakeChannel makes use of it.
        ChannelTest::SetUp();
        dir = MakeChannel("General");
    }

    // A channel window of copy with Bob, who is listed second.
    ChannelWindow& OpenWithBob(Copy& copy) {
        // Bob joins through a copy of his own before this window's names tick, which then picks
        // him up. Item 0 of the member list stands for everybody, so Bob is item 1.
        SignOnAs("Bob", "bob").Open(dir);
        ChannelWindow& window = copy.Open(dir);
        window.members().SetSelectedIndex(0);
        static_cast<void>(window.NamesTick());
        return window;
    }

    static bool Enabled(const SharedMenus& menus, const char* menu, int index) {
        // Item gives null for an item the window does not have, and this helper follows the
        // pointer unchecked. Tests for absent items call Item directly.
        return menus.Item(menu, index)->enabled;
    }
    static bool Checked(const SharedMenus& menus, const char* menu, int index) {
        return menus.Item(menu, index)->checked;
    }
};

TEST_F(SharedMenusTest, ChannelListWindowCarriesTheWholeTree) {
    Copy& ann = SignOnAs("Ann", "ann", "SUP;");
    // The null window makes these the channel list's menus. Supervisor rights are used so that the
    // rights editor and its separator are visible as well.
    SharedMenus menus(ann.state, ann.host, frame, nullptr);

    EXPECT_EQ(menus.kind(), MenuWindowKind::ChannelList);
    // Channel stays on the bar as a disabled title without items, so the titles after it keep
    // their positions. Notifications and history are ticked although no comfort settings were
    // attached: those are the states an item has by default.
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
    Copy& ann = SignOnAs("Ann", "ann", "SUP;");
    // Stored before the window opens, because the tick is read while the window loads.
    ASSERT_EQ(WriteIni("Settings", "PingSnd", "True", ann.state.personalSettingsFile), kOk);
    ChannelWindow& window = ann.Open(dir);
    SharedMenus menus(ann.state, ann.host, frame, &window);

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
    // A channel window ticks "Beep on ping" while it loads.
    EXPECT_EQ(lines[23], "  mnuSettings 1 &Beep on ping EVCK");
}

// The rights string is a row of fields ended by semicolons: the second holds the kick level, the
// eighth the right to withhold and the tenth the right to rename. Fields left off at the end grant
// nothing, so "0;3;" gives the kick right alone. "SUP;" grants everything checked here.
struct RightsCase {
    const char* name;
    const char* rights;
    bool whois, kick, withhold, rename, bots, supervisor;
};

// The bool picks the kind of window, so the six sets of rights run twice, making 12 cases.
class MenuRightsTest : public SharedMenusTest,
                       public ::testing::WithParamInterface<std::tuple<RightsCase, bool>> {};

TEST_P(MenuRightsTest, LoadStepSetsTheItemsFromTheRights) {
    const auto& [c, channelWindow] = GetParam();
    Copy& ann = SignOnAs("Ann", "ann", c.rights);
    ChannelWindow* window = channelWindow ? &ann.Open(dir) : nullptr;
    SharedMenus menus(ann.state, ann.host, frame, window);

    // Ping takes index 0 in a channel window and pushes Whois to 1. The channel list has no Ping,
    // so Whois sits at 0 there.
    const int whois = channelWindow ? 1 : 0;
    EXPECT_EQ(Enabled(menus, "mnuUser", whois), c.whois);
    EXPECT_EQ(Enabled(menus, "mnuUser", 10), c.bots);
    // The separator is hidden along with the rights editor; otherwise the menu would end in a bare
    // line.
    EXPECT_EQ(menus.Item("mnuSettings", 9)->visible, c.supervisor);
    EXPECT_EQ(menus.Item("mnuSettings", 10)->visible, c.supervisor);
    if (channelWindow) {
        EXPECT_TRUE(Enabled(menus, "mnuUser", 0));
        EXPECT_EQ(Enabled(menus, "mnuUser", 2), c.kick);
        EXPECT_EQ(Enabled(menus, "mnuUser", 3), c.withhold);
        EXPECT_EQ(Enabled(menus, "mnuUser", 4), c.rename);
    } else {
        // The list has no members to act on, so Kick is absent there and not merely disabled.
        EXPECT_EQ(menus.Item("mnuUser", 2), nullptr);
        EXPECT_FALSE(menus.titles()[kChannelTitle].enabled);
        EXPECT_TRUE(menus.titles()[kChannelTitle].items.empty());
    }
}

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
        // Both halves of Combine go into the name, because GoogleTest requires the names within a
        // suite to be unique.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "InAChannelWindow" : "InTheChannelList");
    });

// Having a right is not enough for these three items: a single member must be selected as well.
// Kick level 3 enables Kick on item 1, but not on item 0, which is everybody, nor with no
// selection.
struct SelectionCase {
    const char* name;
    const char* rights;
    int selected;  // -1: nothing selected
    bool kick, withhold, rename;
};

class UserMenuRefreshTest : public SharedMenusTest,
                            public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(UserMenuRefreshTest, OpeningUserFollowsTheSelectedMember) {
    const SelectionCase& c = GetParam();
    Copy& ann = SignOnAs("Ann", "ann", c.rights);
    ChannelWindow& window = OpenWithBob(ann);
    // The cases name members by position, so the test stops here if Bob is not in the list.
    ASSERT_EQ(window.members().items().size(), 2U);
    SharedMenus menus(ann.state, ann.host, frame, &window);
    // Taken before the menu opens, to show later that opening leaves these two items alone.
    const bool whoisAtLoad = Enabled(menus, "mnuUser", 1);
    const bool botsAtLoad = Enabled(menus, "mnuUser", 10);

    // The selection changes after the menus were built, so the states checked below can come from
    // OpenTitle alone.
    window.members().SetSelectedIndex(c.selected);
    menus.OpenTitle(kUserTitle);

    EXPECT_EQ(Enabled(menus, "mnuUser", 2), c.kick);
    EXPECT_EQ(Enabled(menus, "mnuUser", 3), c.withhold);
    EXPECT_EQ(Enabled(menus, "mnuUser", 4), c.rename);
    // Ping, Whois and Bots keep the state of the load step.
    EXPECT_TRUE(Enabled(menus, "mnuUser", 0));
    EXPECT_EQ(Enabled(menus, "mnuUser", 1), whoisAtLoad);
    EXPECT_EQ(Enabled(menus, "mnuUser", 10), botsAtLoad);
}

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

TEST_F(SharedMenusTest, OpeningUserInTheChannelListChangesNothing) {
    Copy& ann = SignOnAs("Ann", "ann", "0;3;");
    SharedMenus menus(ann.state, ann.host, frame, nullptr);
    // Held by value, so a change made by OpenTitle cannot alter both sides of the comparison.
    const std::vector<MenuTitleState> before = menus.titles();
    menus.OpenTitle(kUserTitle);
    EXPECT_EQ(menus.titles(), before);
}

struct PingSndCase {
    const char* name;
    // Without a value the key is never written, which is a different state from a stored "False"
    // even though both end up unticked.
    std::optional<std::string> stored;
    bool ticked;
};

// Each stored value runs in both kinds of window, since either one must reread the setting when
// its menu opens.
class SettingsRefreshTest : public SharedMenusTest,
                            public ::testing::WithParamInterface<std::tuple<PingSndCase, bool>> {};

TEST_P(SettingsRefreshTest, OpeningSettingsShowsTheStoredTick) {
    const auto& [c, channelWindow] = GetParam();
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow* window = channelWindow ? &ann.Open(dir) : nullptr;
    // Built while the setting is still absent, so a tick seen later must have been read on
    // opening.
    SharedMenus menus(ann.state, ann.host, frame, window);
    // Stored after loading, as another window or copy would.
    if (c.stored) {
        ASSERT_EQ(
            WriteIni("Settings", "PingSnd", c.stored->c_str(), ann.state.personalSettingsFile),
            kOk);
    }

    menus.OpenTitle(kSettingsTitle);

    EXPECT_EQ(Checked(menus, "mnuSettings", 1), c.ticked);
    // The receive loop beeps by the window's own tick.
    if (window != nullptr) {
        EXPECT_EQ(window->beepOnPing(), c.ticked);
    }
}

// Only the word "True" in any letter case ticks the item. Anything else, including "-1", counts as
// off, and so does a missing key.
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

// Both menus work on the same stored value, but each keeps its own tick until its Settings title
// is opened. A click writes the setting and updates the clicked menu at once; the other one lags
// behind until then.
TEST_F(SharedMenusTest, BeepOnPingTogglesAndShowsInTheOtherWindowOnOpening) {
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    SharedMenus channel(ann.state, ann.host, frame, &window);
    SharedMenus list(ann.state, ann.host, frame, nullptr);
    const std::string& settings = ann.state.personalSettingsFile;
    ASSERT_FALSE(Checked(channel, "mnuSettings", 1));

    EXPECT_EQ(channel.Click("mnuSettings", 1), MenuClick::Done);
    // The empty default makes a missing key differ from a stored value, so this proves that the
    // click wrote the file.
    EXPECT_EQ(ReadIni("Settings", "PingSnd", "", settings), "True");
    EXPECT_TRUE(Checked(channel, "mnuSettings", 1));
    EXPECT_TRUE(window.beepOnPing());

    // The list still shows the tick it was built with. It has to be opened before its click, so
    // that the click starts from "True" and stores "False".
    EXPECT_FALSE(Checked(list, "mnuSettings", 1));
    list.OpenTitle(kSettingsTitle);
    EXPECT_TRUE(Checked(list, "mnuSettings", 1));

    static_cast<void>(list.Click("mnuSettings", 1));
    EXPECT_EQ(ReadIni("Settings", "PingSnd", "", settings), "False");
    EXPECT_FALSE(Checked(list, "mnuSettings", 1));
    // The channel window still shows its own tick until its menu opens.
    EXPECT_TRUE(window.beepOnPing());
    channel.OpenTitle(kSettingsTitle);
    EXPECT_FALSE(Checked(channel, "mnuSettings", 1));
    // Opening the menu also updates the window's own flag, not just the tick drawn in the menu;
    // otherwise the window would go on beeping after the setting was turned off.
    EXPECT_FALSE(window.beepOnPing());
}

TEST_F(SharedMenusTest, PrivateLinesInTheHistoryAreOffUntilAskedForAndNeedTheHistory) {
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    // A second temporary root plays the user's own directory, keeping the comfort settings apart
    // from the chat root that users share.
    TempChatRoot home;
    ComfortSettings comforts(home.root() + "config/settings.ini");
    SharedMenus menus(ann.state, ann.host, frame, &window);
    menus.AttachComforts(comforts);
    // These pointers are used just until the first click. The checks after it look the items up
    // again and so do not depend on a pointer staying valid across a change.
    const MenuItemState* history = menus.Item("mnuSettings", 4);
    const MenuItemState* privateLines = menus.Item("mnuSettings", 5);
    ASSERT_NE(privateLines, nullptr);
    // Both items say what keeping a history means.
    EXPECT_NE(history->tip.find("on this computer"), std::string::npos);
    EXPECT_NE(privateLines->tip.find("Off unless you turn it on"), std::string::npos);
    EXPECT_FALSE(privateLines->checked);
    EXPECT_FALSE(comforts.On(Comfort::PrivateHistory));

    static_cast<void>(menus.Click("mnuSettings", 5));
    EXPECT_TRUE(menus.Item("mnuSettings", 5)->checked);
    // A new object reading the same file shows that the choice was saved and not merely kept in
    // memory.
    EXPECT_TRUE(ComfortSettings(comforts.file()).On(Comfort::PrivateHistory));

    // Without a history the item has nothing to act on.
    static_cast<void>(menus.Click("mnuSettings", 4));
    EXPECT_FALSE(menus.Item("mnuSettings", 5)->enabled);
    static_cast<void>(menus.Click("mnuSettings", 4));
    EXPECT_TRUE(menus.Item("mnuSettings", 5)->enabled);
}

TEST_F(SharedMenusTest, TimesOnLinesAreOffUntilTurnedOn) {
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    TempChatRoot home;
    ComfortSettings comforts(home.root() + "config/settings.ini");
    SharedMenus menus(ann.state, ann.host, frame, &window);
    menus.AttachComforts(comforts);
    EXPECT_EQ(menus.Item("mnuSettings", 6)->caption, "Show &Times on Lines");
    // Off without a stored value, unlike notifications and history, which start out ticked.
    EXPECT_FALSE(menus.Item("mnuSettings", 6)->checked);

    static_cast<void>(menus.Click("mnuSettings", 6));
    EXPECT_TRUE(menus.Item("mnuSettings", 6)->checked);
    EXPECT_TRUE(ComfortSettings(comforts.file()).On(Comfort::Timestamps));
}

// Pairs an index under Settings with the setting it must toggle, so a mix-up between the two items
// would fail the case.
struct ComfortItemCase {
    const char* name;
    int index;
    Comfort comfort;
};

class ComfortItemTest : public SharedMenusTest,
                        public ::testing::WithParamInterface<ComfortItemCase> {};

TEST_P(ComfortItemTest, TogglesTheOwnSettingAndNeverTheChatRoot) {
    const ComfortItemCase& c = GetParam();
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    TempChatRoot home;
    ComfortSettings comforts(home.root() + "config/settings.ini");
    SharedMenus channel(ann.state, ann.host, frame, &window);
    SharedMenus list(ann.state, ann.host, frame, nullptr);
    // Both menus share one settings object, as two windows of one program would, but each still
    // has its own drawn tick.
    channel.AttachComforts(comforts);
    list.AttachComforts(comforts);
    // The whole file is kept as bytes, so any write to it in the chat root would show, whatever
    // the key.
    const std::string personal = ReadBytes(ann.state.personalSettingsFile);
    // The click is a toggle, so the steps below hold only if the item starts out ticked.
    ASSERT_TRUE(Checked(channel, "mnuSettings", c.index));

    EXPECT_EQ(channel.Click("mnuSettings", c.index), MenuClick::Done);
    EXPECT_FALSE(Checked(channel, "mnuSettings", c.index));
    EXPECT_FALSE(comforts.On(c.comfort));
    // The other comfort stays as it was.
    const int other = c.index == 3 ? 4 : 3;
    // The cases cover items 3 and 4, and the other one of the pair must keep its tick.
    EXPECT_TRUE(Checked(channel, "mnuSettings", other));
    // The personal settings file in the chat root is not touched.
    EXPECT_EQ(ReadBytes(ann.state.personalSettingsFile), personal);

    // The other window shows the change when its menu opens.
    list.OpenTitle(kSettingsTitle);
    EXPECT_FALSE(Checked(list, "mnuSettings", c.index));
    // The list has just been brought up to date, so this click turns the setting on again. It is
    // read back through a new object to check the file.
    static_cast<void>(list.Click("mnuSettings", c.index));
    EXPECT_TRUE(ComfortSettings(comforts.file()).On(c.comfort));
}

INSTANTIATE_TEST_SUITE_P(Items, ComfortItemTest,
                         ::testing::Values(ComfortItemCase{"Notifications", 3,
                                                           Comfort::Notifications},
                                           ComfortItemCase{"History", 4, Comfort::History}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SharedMenusTest, FindIsAChannelWindowItemAndAsksForTheFindWindow) {
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    SharedMenus channel(ann.state, ann.host, frame, &window);
    SharedMenus list(ann.state, ann.host, frame, nullptr);
    // The menu opens no window itself; it returns a value that tells the caller which one to show.
    EXPECT_EQ(channel.Click("mnuChan", 2), MenuClick::ShowFind);
    EXPECT_EQ(list.Item("mnuChan", 2), nullptr);
    // Clicking an item the window does not have is allowed and does nothing, giving the same Done
    // as an ordinary finished click.
    EXPECT_EQ(list.Click("mnuChan", 2), MenuClick::Done);
}

struct FrameClickCase {
    const char* name;
    const char* menu;
    int index;
    const char* call;
};

class FrameClickTest : public SharedMenusTest,
                       public ::testing::WithParamInterface<std::tuple<FrameClickCase, bool>> {};

TEST_P(FrameClickTest, FileAndWindowItemsWorkTheFrameOnBothWindows) {
    const auto& [c, channelWindow] = GetParam();
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow* window = channelWindow ? &ann.Open(dir) : nullptr;
    // Set before the menus are built, because the WindowList cases click without opening the
    // Window title first.
    frame.children = {{"Channel List", false}, {"General: ", true}};
    SharedMenus menus(ann.state, ann.host, frame, window);

    EXPECT_EQ(menus.Click(c.menu, c.index), MenuClick::Done);

    // The whole log is compared, so a click that made a second call to the frame would fail.
    EXPECT_EQ(frame.calls, std::vector<std::string>{c.call});
}

// The nine clicks run in both kinds of window. WindowList 1 must activate child 0 and WindowList 2
// child 1, since index 0 of that array is the separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameClickTest,
    ::testing::Combine(
        ::testing::Values(FrameClickCase{"ListChannels", "mnuFile", 0, "show channel list"},
                          FrameClickCase{"Exit", "mnuFile", 10, "close main window"},
                          FrameClickCase{"Cascade", "mnuWindow", 0, "arrange 0"},
                          FrameClickCase{"TileHorizontally", "mnuWindow", 1, "arrange 1"},
                          FrameClickCase{"TileVertically", "mnuWindow", 2, "arrange 2"},
                          FrameClickCase{"ArrangeIcons", "mnuWindow", 3, "arrange 3"},
                          FrameClickCase{"FirstListedWindow", "WindowList", 1, "activate 0"},
                          FrameClickCase{"SecondListedWindow", "WindowList", 2, "activate 1"},
                          FrameClickCase{"ChangeFonts", "mnuSettings", 2, "show fonts"}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "InAChannelWindow" : "InTheChannelList");
    });

TEST_F(SharedMenusTest, WindowMenuListsTheOpenWindowsWithTheActiveOneTicked) {
    Copy& ann = SignOnAs("Ann", "ann");
    frame.children = {{"Channel List", false}};
    SharedMenus menus(ann.state, ann.host, frame, nullptr);
    // A window is added after the menus were built, so it can appear only if opening the title
    // asks the frame again.
    frame.children = {{"Channel List", false}, {"Fish & Chips: ", true}};

    menus.OpenTitle(kWindowTitle);

    const std::vector<std::string> lines = Lines(menus.titles());
    // The last four lines belong to Help, so the four before them end the Window menu. The
    // ampersand in "Fish & Chips" is doubled because a single one would mark an access key, while
    // "&1" and "&2" are meant as access keys. The caption's own trailing space is kept, hence the
    // two spaces before the states.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 8, lines.end() - 4),
              (std::vector<std::string>{"  mnuWindow 3 &Arrange Icons Shift+F2 EV",
                                        "  WindowList 0 - EV", "  WindowList 1 &1 Channel List EV",
                                        "  WindowList 2 &2 Fish && Chips:  EVCK"}));
}

TEST_F(SharedMenusTest, ChangeNickAsksForTheNameAndEveryChannelWindowAnnouncesIt) {
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& general = ann.Open(dir);
    ChannelWindow& lounge = ann.Open(MakeChannel("Lounge"));
    // The menus belong to the channel list, not to either channel window, yet both windows must
    // take note of the change.
    SharedMenus menus(ann.state, ann.host, frame, nullptr);
    ann.port.textAnswers = {std::string("Mary")};

    static_cast<void>(menus.Click("mnuSettings", 0));

    ASSERT_FALSE(ann.port.asked.empty());
    EXPECT_EQ(ann.state.nickname, "Mary");
    // Each window holds the old name as its pending rename, while the sign-on state already
    // carries the new one.
    EXPECT_EQ(general.members().pendingRenameFrom(), "Ann");
    EXPECT_EQ(lounge.members().pendingRenameFrom(), "Ann");
}

TEST_F(SharedMenusTest, ChannelItemsClearAndCloseAndDisabledOnesDoNothing) {
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = OpenWithBob(ann);
    SharedMenus menus(ann.state, ann.host, frame, &window);
    // Puts something into the area first, since clearing an empty one asks no question and the
    // check on the message would fail.
    window.ShowLine("hello");

    EXPECT_EQ(menus.Click("mnuChan", 10), MenuClick::Done);
    EXPECT_EQ(window.messageArea().text(), "");
    // The person was asked and said yes; an empty area is not asked about.
    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].title, "Quorvel - Clear messages");
    EXPECT_EQ(menus.Click("mnuChan", 10), MenuClick::Done);
    // Still 1: the second click found the area empty and opened no further box.
    EXPECT_EQ(ann.port.messages.size(), 1U);
    ann.port.messages.clear();
    // The menu does not close the window itself but hands the request back to its caller.
    EXPECT_EQ(menus.Click("mnuChan", 11), MenuClick::CloseWindow);

    // Without the right the item is disabled, and its click does nothing.
    window.members().SetSelectedIndex(1);
    menus.OpenTitle(kUserTitle);
    // Makes sure the click below really meets a disabled item; Bob is selected, so the missing
    // right is what disables it.
    ASSERT_FALSE(Enabled(menus, "mnuUser", 1));
    EXPECT_EQ(menus.Click("mnuUser", 1), MenuClick::Done);
    EXPECT_TRUE(ann.port.messages.empty());
    EXPECT_TRUE(ann.port.asked.empty());
    EXPECT_TRUE(frame.calls.empty());
}

TEST_F(SharedMenusTest, ClearMessagesAnsweredNoKeepsTheConversation) {
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = OpenWithBob(ann);
    SharedMenus menus(ann.state, ann.host, frame, &window);
    window.ShowLine("hello");
    // Taken from the area itself, so the comparison does not depend on how ShowLine lays out a
    // line.
    const std::string shown = window.messageArea().text();
    // Scripted because the port would otherwise answer yes, as the test before this one relies on.
    ann.port.questionAnswers = {MessageAnswer::No};

    EXPECT_EQ(menus.Click("mnuChan", 10), MenuClick::Done);

    EXPECT_EQ(window.messageArea().text(), shown);
    ASSERT_EQ(ann.port.messages.size(), 1U);
    EXPECT_EQ(ann.port.messages[0].text,
              "Clear every message in this window? They cannot be brought back.");
    EXPECT_EQ(ann.port.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(ann.port.messages[0].buttons, MessageButtons::YesNo);
}

TEST_F(SharedMenusTest, TopicAndPrivateAskForTheTopicAndOpenThePrivateDialog) {
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    SharedMenus menus(ann.state, ann.host, frame, &window);

    EXPECT_EQ(menus.Click("mnuChan", 0), MenuClick::Done);
    // Stops the test before the first prompt is read if the click opened none.
    ASSERT_EQ(ann.port.asked.size(), 1U);
    EXPECT_EQ(ann.port.asked[0].title, "Quorvel - Change Topic");
    EXPECT_EQ(menus.Click("mnuChan", 1), MenuClick::Done);
    EXPECT_EQ(ann.dialogs.privateOpened, 1);
    EXPECT_TRUE(frame.calls.empty());
}

TEST_F(SharedMenusTest, HelpItemsAskForTheHelpViewerAndTheAboutBoxOnBothWindows) {
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& window = ann.Open(dir);
    // The cast gives both elements the same pointer type. A bare nullptr next to a ChannelWindow
    // pointer would leave the type of the braced list undeducible.
    for (ChannelWindow* channel : {static_cast<ChannelWindow*>(nullptr), &window}) {
        SharedMenus menus(ann.state, ann.host, frame, channel);
        EXPECT_EQ(menus.Click("mnuHelp", 0), MenuClick::ShowHelpContents);
        EXPECT_EQ(menus.Click("mnuHelp", 10), MenuClick::ShowAboutBox);
        // Index 9 is the separator, which can be clicked by index like any item and must lead to
        // nothing.
        EXPECT_EQ(menus.Click("mnuHelp", 9), MenuClick::Done);
    }
    EXPECT_TRUE(frame.calls.empty());
}

TEST_F(SharedMenusTest, EditUserRightsAsksForTheEditorOnlyForASupervisor) {
    Copy& sue = SignOnAs("Sue", "sue", "SUP;");
    // Ann has a nonzero value in all eleven fields but is no supervisor, so no sum of single
    // rights may open the editor.
    Copy& ann = SignOnAs("Ann", "ann", "1;5;1;1;1;1;1;1;1;1;1;");
    for (Copy* copy : {&sue, &ann}) {
        ChannelWindow& window = copy->Open(dir);
        for (ChannelWindow* channel : {static_cast<ChannelWindow*>(nullptr), &window}) {
            SharedMenus menus(copy->state, copy->host, frame, channel);
            const MenuClick expected = copy == &sue ? MenuClick::ShowRightsEditor : MenuClick::Done;
            EXPECT_EQ(menus.Click("mnuSettings", 10), expected);
            // The separator gives Done for Sue as well, although it is visible to her.
            EXPECT_EQ(menus.Click("mnuSettings", 9), MenuClick::Done);
        }
    }
    EXPECT_TRUE(frame.calls.empty());
}

TEST_F(SharedMenusTest, KickAndWithholdOpenTheirDialogsOnTheSelectedMember) {
    Copy& ann = SignOnAs("Ann", "ann", "SUP;");
    ChannelWindow& window = OpenWithBob(ann);
    SharedMenus menus(ann.state, ann.host, frame, &window);
    window.members().SetSelectedIndex(1);
    // Opening the title brings the items in line with the selected member before the clicks, as it
    // would for a person using the menu. A click on an item left disabled would open no dialog.
    menus.OpenTitle(kUserTitle);

    static_cast<void>(menus.Click("mnuUser", 2));
    static_cast<void>(menus.Click("mnuUser", 3));

    // Both dialogs were cancelled; what they send is the member actions' own.
    EXPECT_EQ(ann.dialogs.captions, (std::vector<std::string>{"Kick - Bob", "Withhold - Bob"}));
}

// While the argument is false, closing the channel list is refused, so the window stays for as
// long as the main window does.
TEST(ChannelListCloseTest, OnlyTheMainWindowsUnloadClosesIt) {
    EXPECT_FALSE(ChannelListAllowsClose(false));
    EXPECT_TRUE(ChannelListAllowsClose(true));
}

}  // namespace
}  // namespace quorvel
