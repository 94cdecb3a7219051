/*
 * Checks how the lobby turns keys and typed lines into actions, with no widgets involved. The pure
 * functions for arrow keys, grid rows and Enter are compared with tables of cases. Command lines
 * go through RunLobbyLine, which reports back in three ways: joins and nickname changes reach a
 * recording host, message boxes reach a scripted port, and the return value tells whether the line
 * was used up. The tables mix nicknames that differ only in case, control characters and accented
 * letters, so matching and display are tested on awkward input too.
 */
#include "lobby/lobby_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ScriptedPort;
using Texts = std::vector<std::string>;

// Notes what the lobby line asks of the program around it; what the program
// then does with it is the registry's, tested with the channel windows.
class RecordingHost : public ChannelHost {
  public:
    // Holds the exact text handed over, one element per call in call order, so an untrimmed space
    // or a second call shows up when the lists are compared.
    Texts joinedByName;
    Texts nicknameProposals;
    test::ScriptedDialogs dialogs;

    void WindowLoaded(ChannelWindow& /*window*/) override {}
    void WindowUnloaded(ChannelWindow& /*window*/) override {}
    bool FocusOtherWindowWithCaption(const std::string& /*caption*/,
                                     const void* /*self*/) override {
        return false;
    }
    void JoinChannelByName(const std::string& longName) override {
        joinedByName.push_back(longName);
    }
    void ChangeNickname(const std::string& proposal) override {
        nicknameProposals.push_back(proposal);
    }
    MemberDialogs& Dialogs() override { return dialogs; }
    bool ProgramClosing() const override { return false; }
};

// Rows count from 1 and row 1 is the ask row, so channelCount is also the number of the last row.
// With a count of 4, Up from row 4 gives 3 and Down from row 4 stays at 4.
struct ArrowCase {
    const char* name;
    LobbyArrow key;
    int selectedRow;
    int channelCount;
    int expected;
};

class ArrowTest : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(ArrowTest, MovesOneRowAndNeverPastAnEnd) {
    const ArrowCase& c = GetParam();
    EXPECT_EQ(RowAfterArrow(c.key, c.selectedRow, c.channelCount), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ArrowTest,
    ::testing::Values(ArrowCase{"UpOnTheAskRow", LobbyArrow::Up, 1, 4, 1},
                      ArrowCase{"UpToTheAskRow", LobbyArrow::Up, 2, 4, 1},
                      ArrowCase{"UpFromTheLastRow", LobbyArrow::Up, 4, 4, 3},
                      ArrowCase{"DownFromTheAskRow", LobbyArrow::Down, 1, 4, 2},
                      ArrowCase{"DownOnTheLastRow", LobbyArrow::Down, 4, 4, 4},
                      ArrowCase{"DownWithOnlyTheAskRow", LobbyArrow::Down, 1, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The wanted row is held between 1 and gridRows, and the lower bound wins when the grid is empty:
// row 6 of 4 gives 4, row 0 of 4 gives 1, and row 2 of 0 still gives 1.
struct GridRowCase {
    int row;
    int gridRows;
    int expected;
};

class RowInGridTest : public ::testing::TestWithParam<GridRowCase> {};

TEST_P(RowInGridTest, SelectsARowTheGridShows) {
    EXPECT_EQ(RowInGrid(GetParam().row, GetParam().gridRows), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, RowInGridTest,
                         ::testing::Values(GridRowCase{3, 4, 3}, GridRowCase{1, 4, 1},
                                           GridRowCase{4, 4, 4}, GridRowCase{6, 4, 4},
                                           GridRowCase{0, 4, 1}, GridRowCase{2, 0, 1},
                                           GridRowCase{1, 0, 1}));

// Nothing is trimmed before the test for emptiness, so a single space already counts as a line to
// run and does not join the selected channel.
TEST(LobbyEnterTest, EmptyLineJoinsTheSelectedChannelAnythingElseRuns) {
    EXPECT_EQ(ActionOfEnter(""), LobbyEnter::JoinSelectedChannel);
    EXPECT_EQ(ActionOfEnter(" "), LobbyEnter::RunLobbyLine);
    EXPECT_EQ(ActionOfEnter("/JOIN"), LobbyEnter::RunLobbyLine);
}

// "BOB" and "Bob" are both there so that a lookup ignoring case has two answers in a known order.
// The explicit lengths 5 and 13 count the control characters inside the strings. The last nickname
// begins with the single byte C9, a capital É in Windows-1252.
const std::vector<LobbyEntry> kLobby{
    {"Ann", "ann (Win32)", "ANN.CMM"},
    {"BOB", "robert (Win16)", "BOB1.CMM"},
    {"Bob", "bob (Win32)", "BOB.CMM"},
    {std::string("Ev\nil", 5), std::string("x\x1b[2J (Win32)", 13), "EVIL.CMM"},
    {"\xC9va", "eva (Win32)", "VA.CMM"},
};

struct LineCase {
    const char* name;
    const char* line;
    // Zero withholds the right to ask for real names: /WHOIS then shows nothing, not even a
    // refusal.
    std::int16_t checkUsername;
    Texts joined;
    Texts nicknames;
    Texts shown;
    bool kept = false;  // told it is no command, and the line stays
};

// GoogleTest builds a new fixture for each case, so the port and host start with empty records and
// no case sees another's messages.
class LobbyLineTest : public ::testing::TestWithParam<LineCase> {
  protected:
    ScriptedPort port;
    RecordingHost host;
};

TEST_P(LobbyLineTest, RunsTheCommandsAndDropsEverythingElse) {
    const LineCase& c = GetParam();
    UserRights rights;
    rights.checkUsername = c.checkUsername;
    // True means the input line may be emptied. Plain text and a bare "/JOIN" also give true,
    // although nothing came of them; false is kept for an unknown slash command, so the person can
    // correct it.
    EXPECT_EQ(RunLobbyLine(c.line, kLobby, rights, port, host), !c.kept);
    EXPECT_EQ(host.joinedByName, c.joined);
    EXPECT_EQ(host.nicknameProposals, c.nicknames);
    // A refused command shows one box under its own title, so this branch returns before the
    // checks below, which expect the title used for real names.
    if (c.kept) {
        ASSERT_EQ(port.messages.size(), 1U);
        EXPECT_EQ(port.messages[0].text, c.shown.at(0));
        EXPECT_EQ(port.messages[0].title, "Quorvel - Command");
        return;
    }
    Texts shown;
    for (const auto& message : port.messages) {
        shown.push_back(message.text);
        EXPECT_EQ(message.title, "Quorvel - RealName");
        EXPECT_EQ(message.icon, MessageIcon::Information);
        EXPECT_EQ(message.buttons, MessageButtons::Ok);
    }
    EXPECT_EQ(shown, c.shown);
    // An empty "/NICK " is passed to the host as an empty proposal; running the line must not open
    // a prompt by itself.
    EXPECT_TRUE(port.asked.empty());
}

// Exactly one space after the command is taken off: "/JOIN" with four spaces proposes a name of
// three, and "/WHOIS  ann" looks for " ann" and finds nobody. Matching uses the raw nickname,
// while the answer shows control characters in caret form: line feed, code 10, becomes "^J"
// because 10 + 64 is the code of "J".
INSTANTIATE_TEST_SUITE_P(
    Lines, LobbyLineTest,
    ::testing::Values(LineCase{"JoinInLowerCase", "/join sales", 0, {"sales"}, {}, {}},
                      LineCase{"JoinRestUntrimmed", "/JOIN  Big Room ", 0, {" Big Room "}, {}, {}},
                      LineCase{"JoinSpacesOnly", "/JOIN    ", 0, {"   "}, {}, {}},
                      LineCase{"JoinWithoutSpace", "/JOIN", 1, {}, {}, {}},
                      LineCase{"JoinGluedToTheName",
                               "/JOINsales",
                               1,
                               {},
                               {},
                               {"/JOINsales is not a command of the channel list, which takes "
                                "/JOIN, /NICK and /WHOIS."},
                               true},
                      LineCase{"Nick", "/Nick Zed", 0, {}, {"Zed"}, {}},
                      LineCase{"NickEmptyAsks", "/NICK ", 0, {}, {""}, {}},
                      LineCase{
                          "WhoisEveryMatchInTableOrder",
                          "/whois bob",
                          1,
                          {},
                          {},
                          {"BOB's realname is robert (Win16)", "Bob's realname is bob (Win32)"}},
                      LineCase{"WhoisWithoutTheRight", "/whois bob", 0, {}, {}, {}},
                      LineCase{"WhoisNoMatch", "/WHOIS nobody", 1, {}, {}, {}},
                      LineCase{"WhoisRestIsNotTrimmed", "/WHOIS  ann", 1, {}, {}, {}},
                      LineCase{"WhoisHostileHeaderInCaretForm",
                               "/WHOIS EV\nIL",
                               1,
                               {},
                               {},
                               {"Ev^Jil's realname is x^[[2J (Win32)"}},
                      LineCase{"WhoisAccentedInSmallLetters",
                               "/whois \xE9VA",
                               1,
                               {},
                               {},
                               {"\xC9va's realname is eva (Win32)"}},
                      LineCase{"PlainText", "hello everybody", 1, {}, {}, {}},
                      LineCase{"ChannelWindowCommand",
                               "/MSG Bob hi",
                               1,
                               {},
                               {},
                               {"/MSG is not a command of the channel list, which takes /JOIN, "
                                "/NICK and /WHOIS."},
                               true},
                      LineCase{"Mistyped",
                               "/jion lunch",
                               1,
                               {},
                               {},
                               {"/jion is not a command of the channel list, which takes /JOIN, "
                                "/NICK and /WHOIS."},
                               true},
                      LineCase{"WhoisWithoutSpace", "/whois", 1, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LobbyWhoisTest, MenuShowsTheSelectedEntryOnly) {
    LobbyList lobby;
    ScriptedPort port;
    UserRights rights;
    rights.checkUsername = 1;
    // An item number that no entry stands behind, be it 0 in an empty list or -1 for no selection,
    // must show nothing.
    WhoisSelected(lobby, 0, rights, port);
    EXPECT_TRUE(port.messages.empty());

    test::TempChatRoot chat;
    test::WriteBytes(chat.data("BOB.CMM"), test::Record("bob (Win32)") + test::Record("Bob"));
    test::WriteBytes(chat.data("AMY.CMM"), test::Record("amy (Win16)") + test::Record("Amy"));
    ASSERT_TRUE(lobby.RefreshLobby(chat.dataDir(), false, -1).redraw);
    WhoisSelected(lobby, -1, rights, port);
    EXPECT_TRUE(port.messages.empty());
    // Items count from 0 in sorted order. Bob's mailbox was written first, but Amy sorts before
    // him, so he is item 1.
    WhoisSelected(lobby, 1, rights, port);
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].text, "Bob's realname is bob (Win32)");
    EXPECT_EQ(port.messages[0].title, "Quorvel - RealName");

    // The count stays at the one message shown before, so item 0, a valid entry, was withheld for
    // want of the right alone.
    rights.checkUsername = 0;
    WhoisSelected(lobby, 0, rights, port);
    EXPECT_EQ(port.messages.size(), 1U);
}

// On a UTF-8 root "/WHOIS émile" finds "Émile", and "/WHOIS Á" does not
// find "あki", whose first byte a Windows-1252 capital would make "Á"'s.
TEST(LobbyWhoisTest, NicknamesMeetByTheLettersOfAUtf8Root) {
    // É is C3 89 and é is C3 A9, so the letters meet only when both bytes are read as one
    // character. Folding byte by byte would leave 89 and A9 apart.
    const std::vector<LobbyEntry> lobby{{"\xC3\x89mile", "emile", "EMILE.CMM"},
                                        {"\xE3\x81\x82", "aki", "AKI.CMM"}};
    struct Case {
        const char* line;
        Texts shown;
    };
    for (const Case& c : {Case{"/WHOIS \xC3\xA9mile", {"\xC3\x89mile's realname is emile"}},
                          Case{"/whois \xC3\x81", {}}}) {
        ScriptedPort port;
        RecordingHost host;
        UserRights rights;
        rights.checkUsername = 1;
        EXPECT_TRUE(RunLobbyLine(c.line, lobby, rights, port, host, TextEncoding::kUtf8));
        Texts shown;
        for (const auto& message : port.messages) shown.push_back(message.text);
        EXPECT_EQ(shown, c.shown) << c.line;
    }
}

TEST(LobbyWhoisTest, TableRebuiltWhileAMessageIsUpChangesNoMessage) {
    // A copy, because the callback below replaces the table while the command is still showing its
    // messages.
    std::vector<LobbyEntry> lobby = kLobby;
    ScriptedPort port;
    RecordingHost host;
    UserRights rights;
    rights.checkUsername = 1;
    // The lobby timer runs in the message box's own event loop.
    port.onMessage = [&lobby] { lobby.assign(3, LobbyEntry{"Someone", "else", "ELSE.CMM"}); };
    EXPECT_TRUE(RunLobbyLine("/WHOIS Bob", lobby, rights, port, host));
    // Both matches are still shown, although the first message left a table of three strangers.
    // The answers must therefore be gathered before the first box opens; a reference into the
    // vector would be invalid after assign.
    ASSERT_EQ(port.messages.size(), 2U);
    EXPECT_EQ(port.messages[1].text, "Bob's realname is bob (Win32)");
}

}  // namespace
}  // namespace quorvel
