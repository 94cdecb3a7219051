#pragma once

// The supervisor's rights editor as plain data: the login names of the
// administration file, one entry turned into the states of the editor's
// controls, and those states turned back into an entry in exactly the forms
// the sign-on reader understands. The widget draws these states and forwards
// every click and keystroke here.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/user_port.h"
#include "store/result.h"

namespace quorvel {

// The three boxes that overrule the options, left to right.
inline constexpr int kBannedBox = 0;
inline constexpr int kDisabledBox = 1;
inline constexpr int kSupervisorBox = 2;
inline constexpr int kOverruleBoxes = 3;

inline constexpr int kRightsItemCount = 11;
// The two items that are a choice of options rather than a check box.
inline constexpr int kKickItem = 2;
inline constexpr int kPingItem = 6;
inline constexpr int kKickOptions = 6;  // "Can't kick" .. "Kick off chat and reboot"
inline constexpr int kPingOptions = 2;  // "Tells of a ping", "Tells who is pinging"

// True for the items shown as a check box of their own.
constexpr bool IsCheckBoxItem(int item) {
    return item >= 1 && item <= kRightsItemCount && item != kKickItem && item != kPingItem;
}

struct RightsControls {
    std::array<bool, kOverruleBoxes> overrule{};
    // By item number; the slots 0, 2 and 6 are no check box and stay clear.
    std::array<bool, kRightsItemCount + 1> option{};
    // The selected option, none when the entry held a value no option has.
    std::optional<int> kick = 0;
    std::optional<int> ping;

    // The options are greyed while any overrule box is checked; greying
    // keeps their values.
    bool optionsEnabled() const;

    bool operator==(const RightsControls&) const = default;
};

// The login names of section "Users" in file order, commented-out lines
// included, as the combo box lists them.
std::vector<std::string> ListRightsNames(std::string_view adminContent);

// The controls as an entry leaves them. The markers are found anywhere in the
// text and in any case, as sign-on finds them.
RightsControls ControlsOfEntry(std::string_view entry);

// A checked supervisor box grants everything, so the options show that.
void ApplyOverrulings(RightsControls& controls);

// The entry the controls stand for: eleven items, then "BAN;" and "DIS;" as
// checked, or "SUP;" alone for a supervisor.
std::string EntryOfControls(const RightsControls& controls);

// A login name the profile file can hold as a key: one that holds "=", "["
// or "]", or starts with ";", would read back as a different key or as none.
bool LoginNameWritable(std::string_view loginName);

inline constexpr std::string_view kRightsEditorTitle = "Quorvel - Edit user rights";
inline constexpr std::string_view kRefusedLoginName =
    R"(A login name cannot hold "=", "[" or "]", nor begin with ";".)";

enum class RightsSave { Nothing, Refused, Written };

struct RightsSaveResult {
    RightsSave outcome = RightsSave::Nothing;
    StoreResult error;  // the profile write's result, when it wrote
};

class RightsEditor {
  public:
    // port tells the person about a login name that cannot be saved.
    RightsEditor(std::string adminFile, UserPort& port);

    const std::vector<std::string>& names() const { return m_names; }
    const std::string& name() const { return m_name; }
    const RightsControls& controls() const { return m_controls; }

    // Reads the list of names from the file again.
    void ListNames();
    // The combo's text changed, or a name was picked: show its entry.
    void SetName(std::string name);
    // A space typed into the name is dropped; login names hold none.
    static bool AcceptsKey(char typed) { return typed != ' '; }

    void SetOverrule(int box, bool checked);
    // Clicks on greyed options, or on what is no such option, do nothing.
    void SetOption(int item, bool checked);
    void SelectKick(int index);
    void SelectPing(int index);

    // Shows the stored entry again, dropping what was not saved.
    void Undo();
    // Writes the entry of the name through the locked profile writer, then
    // lists the names again and shows what the file now holds.
    [[nodiscard]] RightsSaveResult Save();

  private:
    std::string m_adminFile;
    UserPort& m_port;
    std::vector<std::string> m_names;
    std::string m_name;
    RightsControls m_controls;
};

}  // namespace quorvel
