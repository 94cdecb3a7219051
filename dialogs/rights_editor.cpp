#include "dialogs/rights_editor.h"

#include <algorithm>
#include <utility>

#include "core/session/rights.h"
#include "core/settings/ini.h"
#include "core/text/letter_case.h"
#include "core/text/texts.h"
#include "store/store.h"

namespace quorvel {

namespace {

constexpr int kHighestKick = kKickOptions - 1;
constexpr int kHighestPing = kPingOptions - 1;
// More than enough separators for every item, so a short entry reads its
// missing items as 0.
constexpr std::size_t kEntryPadding = 12;
constexpr int kSupervisorItems = 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A section line as the profile reader sees one, so the list starts and
// stops where the lookups of the entries do.
bool IsSectionLine(std::string_view line) {
    return !line.empty() && line.front() == '[' && line.find(']') != std::string_view::npos;
}

bool IsUsersSection(std::string_view line) {
    if (!IsSectionLine(line)) return false;
    const std::size_t close = line.find(']');
    return EqualsNoCase(Trim(line.substr(1, close - 1)), kUsersSection);
}

bool Contains(std::string_view upperText, std::string_view marker) {
    return upperText.find(marker) != std::string_view::npos;
}

// A value no option stands for selects none, rather than some other option.
std::optional<int> OptionOfValue(int value, int highest) {
    if (value < 0) return std::nullopt;
    return std::min(value, highest);
}

}  // namespace

bool RightsControls::optionsEnabled() const {
    return std::none_of(overrule.begin(), overrule.end(), [](bool checked) { return checked; });
}

std::vector<std::string> ListRightsNames(std::string_view adminContent) {
    std::vector<std::string> names;
    bool inUsers = false;
    std::size_t begin = 0;
    while (begin < adminContent.size()) {
        const std::size_t lineFeed = adminContent.find('\n', begin);
        const std::size_t end = lineFeed == std::string_view::npos ? adminContent.size() : lineFeed;
        const std::string_view line = Trim(adminContent.substr(begin, end - begin));
        begin = end + 1;

        if (!inUsers) {
            inUsers = IsUsersSection(line);
            continue;
        }
        if (IsSectionLine(line)) break;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view name = line.substr(0, equals);
        // Commented-out entries are listed too, so a supervisor can see and
        // bring back a user whose entry was set aside by hand.
        if (!name.empty() && name.front() == ';') name.remove_prefix(1);
        name = Trim(name);
        if (!name.empty()) names.emplace_back(name);
    }
    return names;
}

void ApplyOverrulings(RightsControls& controls) {
    if (!controls.overrule[kSupervisorBox]) return;
    for (int item = 1; item <= kRightsItemCount; ++item) {
        controls.option[static_cast<std::size_t>(item)] = IsCheckBoxItem(item);
    }
    controls.kick = kHighestKick;
    controls.ping = kHighestPing;
}

RightsControls ControlsOfEntry(std::string_view entry) {
    std::string text(entry);
    text.append(kEntryPadding, ';');
    const std::string upper = UpperCase1252(text);

    RightsControls controls;
    controls.overrule[kBannedBox] = Contains(upper, kBannedMark);
    controls.overrule[kDisabledBox] = Contains(upper, kDisabledMark);
    controls.overrule[kSupervisorBox] = Contains(upper, kSupervisorMark);
    ApplyOverrulings(controls);

    if (controls.overrule[kSupervisorBox]) {
        text.clear();
        for (int i = 0; i < kSupervisorItems; ++i) text += kSupervisorItem;
    }
    for (int item = 1; item <= kRightsItemCount; ++item) {
        RightsItem taken = TakeRightsItem(text);
        text = std::move(taken.rest);
        if (item == kKickItem) {
            controls.kick = OptionOfValue(taken.item, kHighestKick);
        } else if (item == kPingItem) {
            controls.ping = OptionOfValue(taken.item, kHighestPing);
        } else {
            controls.option[static_cast<std::size_t>(item)] = taken.item != 0;
        }
    }
    return controls;
}

std::string EntryOfControls(const RightsControls& controls) {
    // The supervisor marker stands alone: sign-on grants everything from it
    // and would only be confused by items beside it.
    if (controls.overrule[kSupervisorBox]) return std::string(kSupervisorMark) + ';';
    std::string text;
    for (int item = 1; item <= kRightsItemCount; ++item) {
        int value = 0;
        if (item == kKickItem) {
            value = controls.kick.value_or(0);
        } else if (item == kPingItem) {
            value = controls.ping.value_or(0);
        } else {
            value = controls.option[static_cast<std::size_t>(item)] ? 1 : 0;
        }
        text += std::to_string(value);
        text += ';';
    }
    if (controls.overrule[kBannedBox]) text += std::string(kBannedMark) + ';';
    if (controls.overrule[kDisabledBox]) text += std::string(kDisabledMark) + ';';
    return text;
}

bool LoginNameWritable(std::string_view loginName) {
    const std::string_view trimmed = Trim(loginName);
    if (trimmed.empty() || trimmed.front() == ';') return false;
    using namespace std::string_view_literals;
    return loginName.find_first_of("=[]\r\n\0"sv) == std::string_view::npos;
}

RightsEditor::RightsEditor(std::string adminFile, UserPort& port)
    : m_adminFile(std::move(adminFile)), m_port(port) {}

void RightsEditor::ListNames() {
    std::string content;
    // A missing or unreadable file simply has no names to offer.
    if (!ReadWholeFile(m_adminFile, content).ok()) content.clear();
    m_names = ListRightsNames(content);
}

void RightsEditor::SetName(std::string name) {
    m_name = std::move(name);
    const std::string entry =
        m_name.empty() ? std::string() : ReadIni(kUsersSection, m_name, "", m_adminFile);
    m_controls = ControlsOfEntry(entry);
}

void RightsEditor::SetOverrule(int box, bool checked) {
    if (box < 0 || box >= kOverruleBoxes) return;
    bool& current = m_controls.overrule[static_cast<std::size_t>(box)];
    if (current == checked) return;
    current = checked;
    ApplyOverrulings(m_controls);
}

void RightsEditor::SetOption(int item, bool checked) {
    if (!IsCheckBoxItem(item) || !m_controls.optionsEnabled()) return;
    m_controls.option[static_cast<std::size_t>(item)] = checked;
}

void RightsEditor::SelectKick(int index) {
    if (index < 0 || index >= kKickOptions || !m_controls.optionsEnabled()) return;
    m_controls.kick = index;
}

void RightsEditor::SelectPing(int index) {
    if (index < 0 || index >= kPingOptions || !m_controls.optionsEnabled()) return;
    m_controls.ping = index;
}

void RightsEditor::Undo() { SetName(m_name); }

RightsSaveResult RightsEditor::Save() {
    if (m_name.empty()) return {};
    if (!LoginNameWritable(m_name)) {
        // Told here and now: the profile writer would drop such a key
        // without a word, and the supervisor would think it saved.
        static_cast<void>(m_port.ShowMessage(std::string(kRefusedLoginName),
                                             std::string(kRightsEditorTitle), MessageIcon::Critical,
                                             MessageButtons::Ok));
        return {RightsSave::Refused, 0};
    }
    const StoreResult error =
        WriteIni(kUsersSection, m_name, EntryOfControls(m_controls), m_adminFile);
    // The list may have gained the name; what shows afterwards is what the
    // file really holds, also when another copy wrote meanwhile.
    const std::string kept = m_name;
    ListNames();
    SetName(kept);
    return {RightsSave::Written, error};
}

}  // namespace quorvel
