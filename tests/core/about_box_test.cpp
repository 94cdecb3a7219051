/*
 * Checks the texts of the about box against real sign-ons, and LastPos, a search for the last
 * occurrence of a text. Each row of the table sets a rights entry where it has one, signs on with
 * its own platform label and network user, and compares what MakeAboutTexts builds from the
 * resulting state. The state is the one link between the two calls, so the sign-on has to succeed
 * before the texts mean anything.
 */
#include "core/session/about_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/session/signon.h"
#include "tests/support/fake_port.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

// Gives the forty characters "9;9;...9;" that the supervisor rows expect in place of their stored
// entry.
std::string Twenty9s() {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "9;";
    return text;
}

struct AboutCase {
    const char* name;
    std::string platformLabel;
    std::string networkName;
    std::string networkType;
    std::string rightsEntry;  // empty: no entry for the login name
    std::string version;
    std::string values;
};

// GoogleTest finds this by argument lookup and prints the row's name instead of its raw bytes when
// a test fails.
void PrintTo(const AboutCase& c, std::ostream* out) { *out << c.name; }

class AboutTextsTest : public testing::TestWithParam<AboutCase> {
  protected:
    test::TempChatRoot chat;
    test::FakePort port;
    SignOnState state;

    // Runs even when an assertion ended the test early.
    void TearDown() override { SignOff(state, port); }
};

// Each row signs on for real, so the name and rights come the way the about
// box gets them in the program.
TEST_P(AboutTextsTest, ShowsTheBuildTheNameAndTheRightsThatApply) {
    const AboutCase& c = GetParam();
    // Rights are filed under the part before the first dot: "anna.smith" looks up "anna", though
    // the box shows the name in full. Without a dot, find gives npos and substr keeps the whole
    // name.
    const std::string login = c.networkName.substr(0, c.networkName.find('.'));
    if (!c.rightsEntry.empty()) chat.SetRights(login, c.rightsEntry);
    // Captures a copy of the row, so the function does not depend on the reference c.
    Platform platform{c.platformLabel, [c] { return NetUser{c.networkName, c.networkType}; }};
    ASSERT_EQ(SignOn({chat.root(), "Nick", platform}, port, state), SignOnOutcome::SignedOn);

    const AboutTexts texts = MakeAboutTexts(state);

    EXPECT_EQ(texts.caption, "About Quorvel");
    EXPECT_EQ(texts.appName, "Quorvel");
    EXPECT_EQ(texts.version, c.version);
    EXPECT_FALSE(texts.description.empty());
    EXPECT_FALSE(texts.lastUpdate.empty());
    EXPECT_EQ(texts.infoCaptions, "Network type: \r\nYour name:\r\nYour rights:");
    // The three values stand on lines of their own, matching the three captions; an empty name or
    // empty rights still keep their line.
    EXPECT_EQ(texts.infoValues, c.values);
}

// "SUP;" in either letter case and at any of the tried positions turns into twenty nines, "DIS;"
// empties the rights despite the ones before it, and an ordinary entry appears unchanged.
INSTANTIATE_TEST_SUITE_P(
    Users, AboutTextsTest,
    testing::Values(AboutCase{"Supervisor", "Win32", "anna.smith", "Default", "SUP;",
                              "Version 7.10 (Win32)", "Default\r\nanna.smith\r\n" + Twenty9s()},
                    AboutCase{"SupervisorInSmallLetters", "Win32", "anna", "Default", "x;sup;",
                              "Version 7.10 (Win32)", "Default\r\nanna\r\n" + Twenty9s()},
                    AboutCase{"OrdinaryEntryAsStored", "Win16", "bob", "Novell Network",
                              "1;2;0;0;0;1;0;0;0;0;0;", "Version 7.10 (Win16)",
                              "Novell Network\r\nbob\r\n1;2;0;0;0;1;0;0;0;0;0;"},
                    AboutCase{"DisabledSeesNoRights", "Win16", "carl", "Windows for Workgroups",
                              "1;1;1;1;1;1;1;1;1;1;1;DIS;", "Version 7.10 (Win16)",
                              "Windows for Workgroups\r\ncarl\r\n"},
                    AboutCase{"NoEntry", "Win32", "dora", "Default", "", "Version 7.10 (Win32)",
                              "Default\r\ndora\r\n"},
                    AboutCase{"NameWithSpacesShownWhole", "Win32", "Dana Q. Public", "Default", "",
                              "Version 7.10 (Win32)", "Default\r\nDana Q. Public\r\n"},
                    AboutCase{"NoNetworkName", "Win32", "", "Default", "", "Version 7.10 (Win32)",
                              "Default\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LastPosCase {
    std::string text;
    std::string part;
    std::size_t position;
};

TEST(LastPosTest, FindsTheLastOccurrenceCountingFromOne) {
    // Zero means not found, also for an empty part, so a match at the very start gives 1. Matches
    // may overlap: "aa" occurs in "aaa" at 1 and 2, and 2 is the answer.
    const std::vector<LastPosCase> cases{
        {"a b c", " ", 4}, {"abc", "x", 0}, {"aaa", "aa", 2},      {"", " ", 0},
        {"abc", "", 0},    {" x", " ", 1},  {"x (Win32)", " ", 2},
    };
    for (const LastPosCase& c : cases) {
        EXPECT_EQ(LastPos(c.text, c.part), c.position) << '"' << c.text << "\" \"" << c.part << '"';
    }
}

}  // namespace
}  // namespace quorvel
