// The member table, the member list box built from it, and the selection.

#include "channel/member_table.h"

#include <algorithm>
#include <functional>

#include "channel/control_message.h"
#include "core/channels/change_sum.h"
#include "core/session/signon.h"
#include "core/text/texts.h"
#include "store/store.h"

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
    if (entry.Nick.empty()) return kHiddenEntry;
    if (entry.Nick == std::string(1, kEsc)) return "<orphaned>";
    // A header is another copy's text: its control characters are shown,
    // never obeyed, as in received lines.
    return VisibleText(entry.Nick);
}

}  // namespace

std::string RealNameText(const MemberEntry& member) {
    return VisibleText(member.Nick) + kRealNameIs + VisibleText(member.UserName);
}

MemberTable::MemberTable(const SignOnState& signOn, const ChannelState& channel)
    : m_signOn(signOn),
      m_channel(channel),
      m_lockRotation(kLockLooksPerPass),
      m_headerRotation(kHeaderLooksPerPass) {}

bool MemberTable::TakeUnchangedHeader(const EntryStamper& data, const std::string& name,
                                      MemberEntry& entry) {
    // One stat, answered by the server: a rename, a claim or a new header
    // moves the stamp and brings the full look at once.
    const std::optional<EntryStamp> stamp = data.Stamp(name);
    const Header* known = stamp ? m_headers.Find(name, *stamp) : nullptr;
    if (known == nullptr) return false;
    entry.UserName = known->UserName;
    entry.Nick = known->Nick;
    return true;
}

void MemberTable::ChooseLooks(const std::vector<std::string>& names, bool everyName,
                              std::chrono::steady_clock::time_point now, std::vector<bool>& lockDue,
                              std::vector<bool>& headerDue) {
    // A member new to the table, or whose header cannot stand yet, gets the
    // full look; so does everybody when the directory was listed again.
    lockDue = m_lockRotation.Due(
        names,
        [&](std::size_t i) {
            return everyName || !m_headers.Trusted(names[i]) || !m_lockLookedAt.contains(names[i]);
        },
        [&](std::size_t i) { return now - m_lockLookedAt.at(names[i]) >= kLockLookInterval; });
    headerDue =
        m_headerRotation.Due(names, [&](std::size_t i) { return m_everyHeader || lockDue[i]; });
    m_everyHeader = false;
}

void MemberTable::ReadPersonalMailbox(const EntryStamper& data, const std::string& name,
                                      std::chrono::steady_clock::time_point now,
                                      MemberEntry& entry) {
    const std::string orphaned(1, kEsc);
    // Presence is a lock, which no stat shows, so the mailbox is opened at
    // every pass, but only once: the probe's own descriptor reads the header
    // when its stamp moved.
    const MailboxLook look = LookAtMailbox(data, m_signOn.dataDir, name, m_headers.Trusted(name));
    if (look.missing) {
        // Not there under its exact name: the store's case-blind look
        // decides, as it does for every name a listing gave.
        m_headers.Forget(name);
        const DataPath personal{m_signOn.dataDir, name};
        if (!FileReadable(personal)) {
            entry.UserName = name;
            entry.Nick = orphaned;
            return;
        }
        // Opened without creating: a mailbox that went since the probe
        // reads as empty records, a hidden member, and stays gone. Read
        // only: another account's personal mailbox is its own to write.
        FileHandle file;
        if (OpenFile(personal, OpenMode::SharedRead, file) == kOk) {
            entry.UserName = ReadRecord(file);
            entry.Nick = ReadRecord(file);
        }
        return;
    }
    if (!look.readable) {
        m_headers.Forget(name);
        entry.UserName = name;
        entry.Nick = orphaned;
        return;
    }
    if (look.headerRead) {
        entry.UserName = look.userName;
        entry.Nick = look.nickname;
        if (look.keep && look.stamp) {
            m_headers.Store(name, *look.stamp, Header{look.userName, look.nickname}, now);
        } else {
            m_headers.Forget(name);
        }
        return;
    }
    if (const Header* known = look.stamp ? m_headers.Find(name, *look.stamp) : nullptr) {
        entry.UserName = known->UserName;
        entry.Nick = known->Nick;
    }
}

std::int16_t MemberTable::ReadMembers(std::chrono::steady_clock::time_point now) {
    m_members.clear();
    m_members.push_back({m_signOn.nickname, m_signOn.userName, m_channel.MailboxPath});
    std::int16_t sum = 0;
    const bool seesHidden = m_signOn.rights.SeesHidden();
    const EntryStamper data(DataPath{m_signOn.dataDir, ""});
    // A channel directory below another, or none, has no stamp of its own
    // here, and is listed at every pass.
    const std::optional<std::string> directory = SubdirectoryName(m_channel.ChannelDir);
    const std::vector<std::string>& listed =
        m_listing.Names(directory ? data.DirectoryStamp(*directory) : std::nullopt, now,
                        [this](std::vector<std::string>& found) {
                            return ListNamesWhole(DataPath{m_signOn.dataDir, m_channel.ChannelDir},
                                                  ".CMM", false, found);
                        });
    // The user's own mailbox is entry 1 already, whatever it reads as.
    std::vector<std::string> names;
    for (const std::string& name : listed) {
        if (m_channel.ChannelDir + name != m_channel.MailboxPath) names.push_back(name);
    }
    std::vector<bool> lockDue;
    std::vector<bool> headerDue;
    ChooseLooks(names, m_listing.listed(), now, lockDue, headerDue);

    std::map<std::string, std::chrono::steady_clock::time_point> lookedAt;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (m_members.size() >= kMaxMembers) continue;
        MemberEntry entry;
        entry.Path = m_channel.ChannelDir + name;
        const Header* settled = headerDue[i] ? nullptr : m_headers.Settled(name);
        if (settled != nullptr) {
            entry.UserName = settled->UserName;
            entry.Nick = settled->Nick;
            lookedAt[name] = m_lockLookedAt[name];
        } else if (!lockDue[i] && TakeUnchangedHeader(data, name, entry)) {
            lookedAt[name] = m_lockLookedAt[name];
        } else {
            ReadPersonalMailbox(data, name, now, entry);
            lookedAt[name] = now;
        }
        const bool hiddenOrOrphaned = entry.Nick.empty() || entry.Nick == std::string(1, kEsc);
        if (hiddenOrOrphaned && !seesHidden) continue;
        sum = AddToChangeSum(sum, entry.Path);
        sum = AddToChangeSum(sum, entry.Nick);
        sum = AddToChangeSum(sum, entry.UserName);
        m_members.push_back(std::move(entry));
    }
    m_headers.EndScan();
    // Members who left take their times with them.
    m_lockLookedAt = std::move(lookedAt);
    return sum;
}

void MemberTable::SortMembers() {
    if (m_members.size() > 2) std::stable_sort(m_members.begin() + 1, m_members.end(), NickBefore);
}

int MemberTable::FindMemberByPath(const std::string& path) const {
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        if (m_members[i].Path == path) return static_cast<int>(i) + 1;
    }
    return 0;
}

const MemberEntry* MemberTable::MemberAt(const std::string& path) const {
    const int number = FindMemberByPath(path);
    return number == 0 ? nullptr : &m_members[static_cast<std::size_t>(number - 1)];
}

std::vector<std::string> MemberTable::SendToMembersFrom(std::size_t first,
                                                        const std::string& text) const {
    std::vector<std::string> missed;
    for (std::size_t i = first; i < m_members.size(); ++i) {
        const Delivery delivery = DeliverRecord(m_signOn.dataDir, m_members[i].Path, text);
        if (delivery.error != kOk) missed.push_back(DisplayName(m_members[i]));
    }
    return missed;
}

std::vector<std::string> MemberTable::SendToAllMembers(const std::string& text) const {
    return SendToMembersFrom(0, text);
}

std::vector<std::string> MemberTable::SendToOtherMembers(const std::string& text) const {
    return SendToMembersFrom(1, text);
}

std::vector<MemberListItem> MemberTable::BuildItems() const {
    std::vector<MemberListItem> items;
    items.push_back({"Everybody", m_channel.MailboxPath});
    for (std::size_t i = 1; i < m_members.size(); ++i) {
        items.push_back({DisplayName(m_members[i]), m_members[i].Path});
    }
    return items;
}

bool MemberTable::Refresh(std::chrono::steady_clock::time_point now) {
    std::string rememberedPath;
    if (m_selected >= 0 && static_cast<std::size_t>(m_selected) < m_items.size()) {
        rememberedPath = m_items[static_cast<std::size_t>(m_selected)].path;
    }

    std::vector<MemberEntry> before;
    if (m_members.size() > 1) before.assign(m_members.begin() + 1, m_members.end());
    const std::int16_t sum = ReadMembers(now);
    SortMembers();
    if (m_passed) NoteMovements(before);
    m_passed = true;

    // The box follows the table whenever what it shows would differ, not only
    // when the sum moved: two changes can cancel out in the sum, and a box
    // out of step with the table shows one member and addresses another.
    std::vector<MemberListItem> items = BuildItems();
    bool rebuilt = false;
    if (sum != m_listSum || items != m_items) {
        m_listSum = sum;
        m_items = std::move(items);
        const int position = FindMemberByPath(rememberedPath) - 1;
        m_selected = rememberedPath.empty() || position < 0 ? 0 : position;
        rebuilt = true;
    }

    if (!m_pendingRenameFrom.empty()) {
        // The announcement is news, not the user's own words: a member who
        // misses it sees the new name in the list all the same.
        static_cast<void>(SendToAllMembers(
            m_pendingRenameFrom + std::string(kRenameAnnouncementWords) + m_signOn.nickname));
        m_pendingRenameFrom.clear();
    }
    return rebuilt;
}

void MemberTable::NoteMovements(const std::vector<MemberEntry>& before) {
    // A member is his member mailbox: a rename keeps it, and is no movement.
    const auto holds = [](const std::vector<MemberEntry>& members, const std::string& path) {
        return std::ranges::any_of(members,
                                   [&path](const MemberEntry& m) { return m.Path == path; });
    };
    const std::vector<MemberEntry> now(m_members.begin() + 1, m_members.end());
    for (const MemberEntry& member : now) {
        if (!holds(before, member.Path)) {
            m_movements.push_back(std::string(kJoinedMark) + DisplayName(member) +
                                  " joined the channel");
        }
    }
    for (const MemberEntry& member : before) {
        if (!holds(now, member.Path)) {
            m_movements.push_back(std::string(kLeftMark) + DisplayName(member) +
                                  " left the channel");
        }
    }
}

void MemberTable::SetSelectedIndex(int index) {
    if (index >= -1 && index < static_cast<int>(m_items.size())) m_selected = index;
}

void MemberTable::SelectPrevious() {
    if (m_selected > 0) --m_selected;
}

void MemberTable::SelectNext() {
    if (m_selected < static_cast<int>(m_items.size()) - 1) ++m_selected;
}

bool MemberTable::OtherMemberSelected() const {
    return m_selected > 0 && static_cast<std::size_t>(m_selected) < m_items.size();
}

std::optional<MemberEntry> MemberTable::SelectedMember() const {
    // With nothing selected an action has nobody to address, not the user.
    if (m_selected < 0 || static_cast<std::size_t>(m_selected) >= m_items.size()) {
        return std::nullopt;
    }
    if (m_selected == 0) {
        return m_members.empty() ? std::nullopt : std::optional<MemberEntry>(m_members.front());
    }
    const std::string& path = m_items[static_cast<std::size_t>(m_selected)].path;
    const MemberEntry* member = MemberAt(path);
    // Entry 1 is the user under his own path; any other item must be a member
    // other than him.
    if (member == nullptr || member == &m_members.front()) return std::nullopt;
    return *member;
}

}  // namespace quorvel
