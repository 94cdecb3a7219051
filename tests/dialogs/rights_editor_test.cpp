// The rights editor's engine: which names it lists, how an entry shows in
// its controls, what the controls write back, and that its saves keep other
// copies' writes.
#include "dialogs/rights_editor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/session/rights.h"
#include "core/settings/ini.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_port.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::ReadBytes;
using test::TempChatRoot;
using test::WriteBytes;

// The controls in one line: the three overrule boxes ("x" checked), a space,
// then items 1 to 11: "x" or "." for a check box, the selected option's
// index for kick and ping, "-" where none is selected.
std::string Describe(const RightsControls& controls) {
    std::string text;
    for (bool checked : controls.overrule) text += checked ? 'x' : '.';
    text += ' ';
    for (int item = 1; item <= kRightsItemCount; ++item) {
        // A check box item gets no value here and never reads it, as the next branch takes its
        // state from the option array instead.
        const std::optional<int> choice = item == kKickItem   ? controls.kick
                                          : item == kPingItem ? controls.ping
                                                              : std::nullopt;
        if (IsCheckBoxItem(item)) {
            text += controls.option[static_cast<std::size_t>(item)] ? 'x' : '.';
        } else {
            // One digit is enough, as the highest choices are 5 for kick and 1 for ping. That
            // keeps the text at a fixed 15 characters, on which ControlsOf relies to find an item
            // by position.
            text += choice ? static_cast<char>('0' + *choice) : '-';
        }
    }
    return text;
}

// The opposite of Describe, to set the controls a person would have set.
RightsControls ControlsOf(const std::string& description) {
    RightsControls controls;
    for (std::size_t box = 0; box < controls.overrule.size(); ++box) {
        controls.overrule[box] = description[box] == 'x';
    }
    for (int item = 1; item <= kRightsItemCount; ++item) {
        // Three boxes and a space fill positions 0 to 3, so item 1 stands at 4 and item 11 at 14.
        // A shorter description would be read past its end.
        const char c = description[3 + static_cast<std::size_t>(item)];
        if (IsCheckBoxItem(item)) {
            controls.option[static_cast<std::size_t>(item)] = c == 'x';
            continue;
        }
        // The dash must become no value rather than a number: a choice with nothing selected
        // differs from option 0 on screen, though both are written as 0.
        const std::optional<int> choice =
            c == '-' ? std::nullopt : std::optional<int>(static_cast<int>(c - '0'));
        (item == kKickItem ? controls.kick : controls.ping) = choice;
    }
    return controls;
}

// One entry followed through reading and writing. In "1;2;0;0;0;1;0;0;0;0;0;" the field's place is
// the item's number: field 1 checks item 1, field 2 selects kick option 2 and field 6 selects ping
// option 1, which Describe gives as "... x2...1.....".
struct EntryCase {
    std::string entry;  // as it stands in the file
    std::string shown;  // Describe() of the controls it gives
    // Either all eleven values, followed by BAN; and DIS; where those boxes are checked, or just
    // "SUP;". It differs from the entry when that was short, out of range or had its markers in
    // another form.
    std::string saved;  // what Save writes back from them
};

// GoogleTest finds this overload by argument type and uses it to name the case in a failure;
// otherwise it would print the struct's raw bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << '"' << c.entry << '"'; }

class RightsEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(RightsEntryTest, ReadsIntoControlsAndWritesBack) {
    const EntryCase& c = GetParam();
    const RightsControls shown = ControlsOfEntry(c.entry);
    EXPECT_EQ(Describe(shown), c.shown);
    EXPECT_EQ(EntryOfControls(shown), c.saved);
    // The controls a person sets give the same text as those an entry set.
    EXPECT_EQ(EntryOfControls(ControlsOf(c.shown)), c.saved);
    // What is written shows again as it was written.
    EXPECT_EQ(EntryOfControls(ControlsOfEntry(c.saved)), c.saved);
}

// Takes the same cases through a real file, and then through ReadUserRights, so that the editor
// and sign-on can't drift apart in how they read one entry. The name is typed as "ANN" while the
// key is "ann", so the entry is found only if case is ignored.
TEST_P(RightsEntryTest, SavesThroughTheFileAsSignOnReadsIt) {
    const EntryCase& c = GetParam();
    TempChatRoot chat;
    chat.SetRights("ann", c.entry);
    FakePort port;
    RightsEditor editor(chat.adminFile(), port);
    editor.ListNames();
    editor.SetName("ANN");
    EXPECT_EQ(Describe(editor.controls()), c.shown);
    ASSERT_EQ(editor.Save().outcome, RightsSave::Written);
    EXPECT_EQ(ReadIni("Users", "ann", "", chat.adminFile()), c.saved);

    // Sign-on finds every option where the editor showed it.
    const RightsReading reading = ReadUserRights("ann", chat.adminFile());
    // Judged by the saved text, not the original entry, because saving can drop a marker:
    // "1;1;ban;SUP;" is saved as "SUP;", after which the user is no longer banned.
    EXPECT_EQ(reading.banned, c.saved.find("BAN") != std::string::npos);
    // For a banned or disabled user the single rights are not compared with the controls.
    if (reading.banned || c.saved.find("DIS") != std::string::npos) return;
    EXPECT_EQ(reading.rights.supervisor, c.saved == "SUP;");
    EXPECT_EQ(reading.rights.checkUsername > 0, editor.controls().option[1]);
    // Sign-on gives a supervisor kick level 9, while the editor shows its highest option, 5, so
    // the two are not compared directly. Reading the kick option without a check relies on the
    // save having loaded the entry again: "1;-2;..." selects none at first, but is saved with 0
    // and then shows option 0.
    EXPECT_EQ(reading.rights.kickLevel, reading.rights.supervisor ? 9 : *editor.controls().kick);
    EXPECT_EQ(reading.rights.cantBeRenamed > 0, editor.controls().option[11]);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RightsEntryTest,
    ::testing::Values(
        EntryCase{"", "... .0...0.....", "0;0;0;0;0;0;0;0;0;0;0;"},
        EntryCase{"1;2;0;0;0;1;0;0;0;0;0;", "... x2...1.....", "1;2;0;0;0;1;0;0;0;0;0;"},
        EntryCase{"1;0;1;0;1;0;1;0;1;0;1;", "... x0x.x0x.x.x", "1;0;1;0;1;0;1;0;1;0;1;"},
        EntryCase{"0;5;0;1;0;0;0;1;0;1;0;", "... .5.x.0.x.x.", "0;5;0;1;0;0;0;1;0;1;0;"},
        EntryCase{"1;2;0;0;0;1;0;0;0;0;0;BAN;", "x.. x2...1.....", "1;2;0;0;0;1;0;0;0;0;0;BAN;"},
        EntryCase{"0;3;1;0;0;0;0;0;0;0;0;DIS;", ".x. .3x..0.....", "0;3;1;0;0;0;0;0;0;0;0;DIS;"},
        EntryCase{"1;1;0;0;0;0;0;0;0;0;0;BAN;DIS;", "xx. x1...0.....",
                  "1;1;0;0;0;0;0;0;0;0;0;BAN;DIS;"},
        EntryCase{"SUP;", "..x x5xxx1xxxxx", "SUP;"},
        // Markers in any case and place; supervisor wins when writing.
        EntryCase{"0;0;0;0;0;0;0;0;0;0;0;dis;Sup;", ".xx x5xxx1xxxxx", "SUP;"},
        EntryCase{"1;1;ban;SUP;", "x.x x5xxx1xxxxx", "SUP;"},
        // Values beyond the options count as the highest one.
        EntryCase{"0;7;0;0;0;3;0;0;0;0;0;", "... .5...1.....", "0;5;0;0;0;1;0;0;0;0;0;"},
        EntryCase{"9;9;9;9;9;9;9;9;9;9;9;", "... x5xxx1xxxxx", "1;5;1;1;1;1;1;1;1;1;1;"},
        // Below every option selects none, and saves as the lowest.
        EntryCase{"1;-2;0;0;0;-1;0;0;0;0;1;", "... x-...-....x", "1;0;0;0;0;0;0;0;0;0;1;"},
        EntryCase{"1;2;", "... x2...0.....", "1;2;0;0;0;0;0;0;0;0;0;"},
        EntryCase{"x;3;", "... .3...0.....", "0;3;0;0;0;0;0;0;0;0;0;"},
        // A value beyond the 16-bit range clamps rather than wrapping to 0.
        EntryCase{"99999;99999;", "... x5...0.....", "1;5;0;0;0;0;0;0;0;0;0;"}));

struct NamesCase {
    std::string content;
    std::string names;  // joined with "|"
};

void PrintTo(const NamesCase& c, std::ostream* os) { *os << '"' << c.names << '"'; }

class RightsNamesTest : public ::testing::TestWithParam<NamesCase> {};

// The order of the names is part of the check: they come as they stand in the file, not sorted.
TEST_P(RightsNamesTest, ListsTheUsersSectionInFileOrder) {
    std::string joined;
    for (const std::string& name : ListRightsNames(GetParam().content)) {
        joined += (joined.empty() ? "" : "|") + name;
    }
    EXPECT_EQ(joined, GetParam().names);
}

// The section header matches in any case and with blanks around or inside its brackets, and the
// next header ends the list. A line that starts with a semicolon still counts when it has a name
// and an equals sign, so ";old=1;0;0;" lists "old", while "; retired below" is passed over. Empty
// names, as in "=orphan" and ";=", are left out, and "ann=a=b" is split at its first equals sign.
INSTANTIATE_TEST_SUITE_P(
    Files, RightsNamesTest,
    ::testing::Values(
        NamesCase{"[Users]\r\nzoe=1;\r\n;old=1;0;0;\r\n  bob = 2; \r\nann=SUP;\r\n",
                  "zoe|old|bob|ann"},
        NamesCase{"; set up by hand\r\n[Users]\r\n; retired below\r\nann=1;\r\n\r\nbob=2;\r\n",
                  "ann|bob"},
        NamesCase{"[users]\nann=1;\n", "ann"}, NamesCase{"  [ USERS ]  \nann=1;\n", "ann"},
        NamesCase{"[Other]\nann=1;\n[Users]\nbob=2;\n[Later]\ncid=3;\n", "bob"},
        NamesCase{"[Users]\nann=1;", "ann"}, NamesCase{"[Users]", ""}, NamesCase{"[Users]\r\n", ""},
        NamesCase{"[Other]\nann=1;\n", ""}, NamesCase{"ann=1;\nbob=2;\n", ""}, NamesCase{"", ""},
        NamesCase{"[Users]\n=orphan\n;=\nann=a=b\n", "ann"}));

// Neither the folder nor the file exists. A name then shows as one with an empty entry does, with
// kick and ping both at option 0.
TEST(RightsEditorTest, MissingFileListsNothingAndShowsNothing) {
    TempChatRoot chat;
    FakePort port;
    RightsEditor editor(chat.root() + "NOWHERE/QUORVEL.INI", port);
    editor.ListNames();
    EXPECT_TRUE(editor.names().empty());
    editor.SetName("ann");
    EXPECT_EQ(Describe(editor.controls()), "... .0...0.....");
}

// Before any name is set no ping option is selected, hence the dash. Setting a name without an
// entry selects option 0 instead, so the two states can be told apart.
TEST(RightsEditorTest, LoadsWithCantKickAndNoPingResponse) {
    TempChatRoot chat;
    FakePort port;
    RightsEditor editor(chat.adminFile(), port);
    EXPECT_EQ(Describe(editor.controls()), "... .0...-.....");
    EXPECT_TRUE(editor.controls().optionsEnabled());
}

TEST(RightsEditorTest, OverrulingsGreyTheOptionsAndKeepTheirValues) {
    TempChatRoot chat;
    chat.SetRights("ann", "SUP;");
    chat.SetRights("bob", "1;2;0;0;0;1;0;0;0;0;0;");
    FakePort port;
    RightsEditor editor(chat.adminFile(), port);

    editor.SetName("ann");
    EXPECT_FALSE(editor.controls().optionsEnabled());
    // With Supervisor checked the options are greyed, and both of these calls must change nothing;
    // the text below is still that of a full supervisor.
    editor.SetOption(1, false);
    editor.SelectKick(0);
    EXPECT_EQ(Describe(editor.controls()), "..x x5xxx1xxxxx");
    // Taking the overruling away frees the options but does not restore older values. The full set
    // shown for "SUP;" stays, so the save writes each right out at its highest.
    editor.SetOverrule(kSupervisorBox, false);
    EXPECT_TRUE(editor.controls().optionsEnabled());
    EXPECT_EQ(Describe(editor.controls()), "... x5xxx1xxxxx");
    ASSERT_EQ(editor.Save().outcome, RightsSave::Written);
    EXPECT_EQ(ReadIni("Users", "ann", "", chat.adminFile()), "1;5;1;1;1;1;1;1;1;1;1;");

    // Banned and Disabled also grey the options, yet bob's values stay on show and are saved in
    // front of the two markers, so lifting the ban later finds them still there.
    editor.SetName("bob");
    editor.SetOverrule(kBannedBox, true);
    editor.SetOverrule(kDisabledBox, true);
    EXPECT_FALSE(editor.controls().optionsEnabled());
    EXPECT_EQ(Describe(editor.controls()), "xx. x2...1.....");
    ASSERT_EQ(editor.Save().outcome, RightsSave::Written);
    EXPECT_EQ(ReadIni("Users", "bob", "", chat.adminFile()), "1;2;0;0;0;1;0;0;0;0;0;BAN;DIS;");
}

TEST(RightsEditorTest, UndoAndSwitchingNamesDropWhatWasNotSaved) {
    TempChatRoot chat;
    chat.SetRights("ann", "1;2;0;0;0;1;0;0;0;0;0;");
    FakePort port;
    RightsEditor editor(chat.adminFile(), port);
    editor.SetName("ann");
    editor.SetOption(11, true);
    editor.SelectKick(4);
    editor.SelectPing(0);
    EXPECT_EQ(Describe(editor.controls()), "... x4...0....x");
    editor.Undo();
    EXPECT_EQ(Describe(editor.controls()), "... x2...1.....");
    // Going to bob and back reads ann's entry again, which drops the check just made on item 3
    // without a question. Only Save writes to the file, as the last check shows.
    editor.SetOption(3, true);
    editor.SetName("bob");
    editor.SetName("ann");
    EXPECT_EQ(Describe(editor.controls()), "... x2...1.....");
    EXPECT_EQ(ReadIni("Users", "ann", "", chat.adminFile()), "1;2;0;0;0;1;0;0;0;0;0;");
}

TEST(RightsEditorTest, SavingANewNameListsItAndShowsWhatTheFileHolds) {
    TempChatRoot chat;
    chat.SetRights("ann", "1;");
    FakePort port;
    RightsEditor editor(chat.adminFile(), port);
    editor.ListNames();
    ASSERT_EQ(editor.names(), std::vector<std::string>{"ann"});

    // A name that is not in the file can be edited like any other: it starts from the lowest
    // values and enters the list only once it has been saved.
    editor.SetName("carol");
    EXPECT_EQ(Describe(editor.controls()), "... .0...0.....");
    ASSERT_EQ(editor.Save().outcome, RightsSave::Written);
    EXPECT_EQ(editor.names(), (std::vector<std::string>{"ann", "carol"}));
    EXPECT_EQ(editor.name(), "carol");
    EXPECT_EQ(ReadIni("Users", "carol", "", chat.adminFile()), "0;0;0;0;0;0;0;0;0;0;0;");

    // Another copy changed the entry meanwhile: after the save the editor
    // shows the file, not its own idea of it.
    ASSERT_EQ(WriteIni("Users", "carol", "1;3;", chat.adminFile()), 0);
    ASSERT_EQ(WriteIni("Users", "dave", "1;", chat.adminFile()), 0);
    // Save writes carol's whole entry from the controls, not just the changed item. The editor
    // still had item 1 unchecked, so the other copy's "1;3;" becomes kick 1 with item 1 off. The
    // key dave is not touched, and appears because the names are listed afresh after the save.
    editor.SelectKick(1);
    ASSERT_EQ(editor.Save().outcome, RightsSave::Written);
    EXPECT_EQ(editor.names(), (std::vector<std::string>{"ann", "carol", "dave"}));
    EXPECT_EQ(Describe(editor.controls()), "... .1...0.....");
}

// Compares the bytes of the file, to show that the new key goes to the end of the existing
// section, with its header left in small letters and no second [Users] added.
TEST(RightsEditorTest, SavesIntoAUsersSectionOfAnyCase) {
    TempChatRoot chat;
    WriteBytes(chat.adminFile(), "[users]\r\nann=1;\r\n");
    FakePort port;
    RightsEditor editor(chat.adminFile(), port);
    // ListNames is not called in this test, so the names found at the end can only come from the
    // save itself.
    editor.SetName("bob");
    ASSERT_EQ(editor.Save().outcome, RightsSave::Written);
    EXPECT_EQ(ReadBytes(chat.adminFile()), "[users]\r\nann=1;\r\nbob=0;0;0;0;0;0;0;0;0;0;0;\r\n");
    EXPECT_EQ(editor.names(), (std::vector<std::string>{"ann", "bob"}));
}

// An empty name is not an error: the outcome is Nothing rather than Refused, the file stays as it
// was and no message box appears.
TEST(RightsEditorTest, SavingWithoutANameDoesNothing) {
    TempChatRoot chat;
    chat.SetRights("ann", "1;");
    const std::string before = ReadBytes(chat.adminFile());
    FakePort port;
    RightsEditor editor(chat.adminFile(), port);
    editor.SetName("");
    EXPECT_EQ(editor.Save().outcome, RightsSave::Nothing);
    EXPECT_EQ(ReadBytes(chat.adminFile()), before);
    EXPECT_TRUE(port.messages.empty());
}

class RefusedNameTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RefusedNameTest, IsToldAndWritesNothing) {
    TempChatRoot chat;
    chat.SetRights("ann", "1;");
    const std::string before = ReadBytes(chat.adminFile());
    FakePort port;
    RightsEditor editor(chat.adminFile(), port);
    editor.ListNames();
    editor.SetName(GetParam());
    // Asks the rule by itself as well as through Save, so a name the rule turns down can't still
    // get through to the file.
    EXPECT_FALSE(LoginNameWritable(GetParam()));
    EXPECT_EQ(editor.Save().outcome, RightsSave::Refused);
    EXPECT_EQ(ReadBytes(chat.adminFile()), before);
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].title, kRightsEditorTitle);
    EXPECT_EQ(port.messages[0].text, kRefusedLoginName);
    EXPECT_EQ(port.messages[0].icon, MessageIcon::Critical);
    // The refused name must not slip into the list either, although it is still the one being
    // edited.
    EXPECT_EQ(editor.names(), std::vector<std::string>{"ann"});
}

// Each of these could be misread once it stands as a key in the file: an equals sign would end the
// key early, brackets can look like a section header, a leading semicolon is not kept as part of a
// listed name, and a line break would start a new line. The last case gives its length of 4, since
// a plain literal would stop at the zero byte and become the harmless "an".
INSTANTIATE_TEST_SUITE_P(Names, RefusedNameTest,
                         ::testing::Values("ann=bob", "=ann", "[Other]", "[ann", "ann]", "an]n",
                                           ";ann", "\tann\r\nbob", std::string("an\0n", 4)));

// The limits of the refusal: a semicolon inside a name is fine, only a leading one is refused, and
// letters beyond ASCII pass.
TEST(RightsEditorTest, OrdinaryNamesAreWritable) {
    for (const char* name : {"ann", "Anna", "j.smith", "o'neil", "a;b", "x\xe9z"}) {
        EXPECT_TRUE(LoginNameWritable(name)) << name;
    }
    // The space is held back key by key as the name is typed, which is a separate rule from the
    // one Save applies.
    EXPECT_FALSE(RightsEditor::AcceptsKey(' '));
    EXPECT_TRUE(RightsEditor::AcceptsKey('a'));
}

// The editor in one process saves entries of its own while another process
// writes other keys of the same file: every write of both must be there.
TEST(RightsEditorTest, SavesBesideAnotherProcessLoseNothing) {
    TempChatRoot chat;
    chat.SetRights("keeper", "1;1;1;");
    constexpr int kWrites = 40;
    const std::string file = chat.adminFile();
    // The index picks the role: 1 writes plain keys with WriteIni, 0 works through an editor of
    // its own. Both rewrite the same section, so a save that put back an older copy of the file
    // would wipe out the other's keys.
    const int failed = test::RaceInChildren(2, [&](int index) {
        if (index == 1) {
            bool ok = true;
            for (int i = 0; i < kWrites; ++i) {
                // The write stands before "&& ok" so that it is still made after an earlier one
                // has failed; the other way round, the first failure would skip all later writes.
                ok = WriteIni("Users", "other" + std::to_string(i), "0;1;", file) == 0 && ok;
            }
            return ok;
        }
        FakePort port;
        RightsEditor editor(file, port);
        bool ok = true;
        for (int i = 0; i < kWrites; ++i) {
            editor.SetName("edited" + std::to_string(i));
            // The kick option changes from one name to the next, so an entry saved under the wrong
            // name would show up in the checks below.
            editor.SelectKick(i % kKickOptions);
            const RightsSaveResult saved = editor.Save();
            ok = saved.outcome == RightsSave::Written && saved.error.ok() && ok;
        }
        return ok;
    });
    // Unless both children report that every write succeeded, a key absent from the file would not
    // prove that it was lost.
    ASSERT_EQ(failed, 0);

    EXPECT_EQ(ReadIni("Users", "keeper", "", file), "1;1;1;");
    const std::vector<std::string> names = ListRightsNames(ReadBytes(file));
    // The keeper and 40 names from each process make 81. The count catches doubled or stray names,
    // and the loop below catches lost or damaged values.
    EXPECT_EQ(names.size(), 1U + 2U * kWrites);
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(ReadIni("Users", "other" + std::to_string(i), "", file), "0;1;");
        const std::string kick = std::to_string(i % kKickOptions);
        EXPECT_EQ(ReadIni("Users", "edited" + std::to_string(i), "", file),
                  "0;" + kick + ";0;0;0;0;0;0;0;0;0;");
    }
}

}  // namespace
}  // namespace quorvel
