// The member table, the member list box built from it, and the selection.

#include <algorithm>

#include "channel/channel_window.h"
#include "channel/control_message.h"
#include "core/change_sum.h"
#include "core/store.h"

namespace quorvel {

namespace {

// By character code, so capitals come before small letters and the hidden
// (empty) and orphaned (ESC) names come first.
bool NickBefore(const MemberEntry& a, const MemberEntry& b) {
    return std::lexicographical_compare(
        a.Nick.begin(), a.Nick.end(), b.Nick.begin(), b.Nick.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
}

std::string DisplayName(const MemberEntry& entry) {
    if (entry.Nick.empty()) return "<hidden>";
    if (entry.Nick == std::string(1, kEsc)) return "<orphaned>";
    // A header is another copy's text: its control characters are shown,
    // never obeyed, as in received lines.
    return VisibleText(entry.Nick);
}

}  // namespace

std::int16_t ChannelWindow::ReadMembers() {
    std::vector<MemberEntry>& members = m_state.Members;
    members.clear();
    members.push_back({m_signOn.nickname, m_signOn.userName, m_state.MailboxPath});
    std::int16_t sum = 0;
    const bool seesHidden = m_signOn.rights.advancedBots > 0;

    for (const std::string& name :
         ListNames(DataPath{m_signOn.dataDir, m_state.ChannelDir}, ".CMM", false)) {
        if (members.size() >= kMaxMembers) continue;
        MemberEntry entry;
        entry.Path = m_state.ChannelDir + name;
        const DataPath personal{m_signOn.dataDir, name};
        if (FileReadable(personal)) {
            // Opened without creating: a mailbox that went since the probe
            // reads as empty records, a hidden member, and stays gone.
            FileHandle file;
            if (OpenFile(personal, OpenMode::SharedReadWriteNoCreate, file) == kOk) {
                entry.UserName = ReadRecord(file);
                entry.Nick = ReadRecord(file);
            }
        } else {
            entry.UserName = name;
            entry.Nick = std::string(1, kEsc);
        }
        if (entry.Path == m_state.MailboxPath) continue;
        const bool hiddenOrOrphaned = entry.Nick.empty() || entry.Nick == std::string(1, kEsc);
        if (hiddenOrOrphaned && !seesHidden) continue;
        sum = AddToChangeSum(sum, entry.Path);
        sum = AddToChangeSum(sum, entry.Nick);
        sum = AddToChangeSum(sum, entry.UserName);
        members.push_back(std::move(entry));
    }
    return sum;
}

void ChannelWindow::SortMembers() {
    std::vector<MemberEntry>& members = m_state.Members;
    if (members.size() > 2) std::stable_sort(members.begin() + 1, members.end(), NickBefore);
}

int ChannelWindow::FindMemberByPath(const std::string& path) const {
    const std::vector<MemberEntry>& members = m_state.Members;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].Path == path) return static_cast<int>(i) + 1;
    }
    return 0;
}

const MemberEntry* ChannelWindow::MemberAt(const std::string& path) const {
    int number = FindMemberByPath(path);
    return number == 0 ? nullptr : &m_state.Members[static_cast<std::size_t>(number - 1)];
}

void ChannelWindow::SendToAllMembers(const std::string& text) {
    for (const MemberEntry& member : m_state.Members) {
        DeliverRecord(m_signOn.dataDir, member.Path, text);
    }
}

std::vector<MemberListItem> ChannelWindow::BuildItems() const {
    std::vector<MemberListItem> items;
    items.push_back({"Everybody", m_state.MailboxPath});
    for (std::size_t i = 1; i < m_state.Members.size(); ++i) {
        items.push_back({DisplayName(m_state.Members[i]), m_state.Members[i].Path});
    }
    return items;
}

bool ChannelWindow::NamesTick() {
    if (m_left) return false;
    std::string rememberedPath;
    if (m_selected >= 0 && static_cast<std::size_t>(m_selected) < m_items.size()) {
        rememberedPath = m_items[static_cast<std::size_t>(m_selected)].path;
    }

    std::int16_t sum = ReadMembers();
    SortMembers();

    // The box follows the table whenever what it shows would differ, not only
    // when the sum moved: two changes can cancel out in the sum, and a box
    // out of step with the table shows one member and addresses another.
    std::vector<MemberListItem> items = BuildItems();
    bool rebuilt = false;
    if (sum != m_state.ListSum || items != m_items) {
        m_state.ListSum = sum;
        m_items = std::move(items);
        int position = FindMemberByPath(rememberedPath) - 1;
        m_selected = rememberedPath.empty() || position < 0 ? 0 : position;
        rebuilt = true;
    }

    if (!m_state.PendingRenameFrom.empty()) {
        SendToAllMembers(m_state.PendingRenameFrom + " is now know as " + m_signOn.nickname);
        m_state.PendingRenameFrom.clear();
    }
    return rebuilt;
}

void ChannelWindow::SetSelectedIndex(int index) {
    if (index >= -1 && index < static_cast<int>(m_items.size())) m_selected = index;
}

std::optional<MemberEntry> ChannelWindow::SelectedMember() const {
    // With nothing selected an action has nobody to address, not the user.
    if (m_selected < 0 || static_cast<std::size_t>(m_selected) >= m_items.size()) {
        return std::nullopt;
    }
    if (m_selected == 0) {
        return m_state.Members.empty() ? std::nullopt
                                       : std::optional<MemberEntry>(m_state.Members.front());
    }
    const std::string& path = m_items[static_cast<std::size_t>(m_selected)].path;
    const MemberEntry* member = MemberAt(path);
    // Entry 1 is the user under his own path; any other item must be a member
    // other than him.
    if (member == nullptr || member == &m_state.Members.front()) return std::nullopt;
    return *member;
}

void ChannelWindow::KeyUp() {
    if (m_selected > 0) --m_selected;
}

void ChannelWindow::KeyDown() {
    if (m_selected < static_cast<int>(m_items.size()) - 1) ++m_selected;
}

}  // namespace quorvel
