#include "lobby/lobby_list.h"

#include <algorithm>

#include "channel/control_message.h"
#include "core/channels/change_sum.h"
#include "core/text/texts.h"
#include "store/store.h"

namespace quorvel {

namespace {

// By character code: capitals before small letters, the hidden (empty) first.
bool NickAfter(const LobbyEntry& a, const LobbyEntry& b) {
    return std::lexicographical_compare(
        b.Nick.begin(), b.Nick.end(), a.Nick.begin(), a.Nick.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
}

}  // namespace

std::string LobbyItemText(const LobbyEntry& entry) {
    return entry.Nick.empty() ? kHiddenEntry : VisibleText(entry.Nick);
}

std::int16_t LobbyList::ReadLobby(const std::string& dataDir, bool seesHidden,
                                  const ScanPass& pass) {
    const EntryStamper data(DataPath{dataDir, ""});
    // Only the data directory itself: member mailboxes live in the channel
    // directories and are not listed here.
    const std::vector<std::string>& names = m_listing.Names(
        data.DirectoryStamp(), pass.now, [&dataDir](std::vector<std::string>& found) {
            return ListNamesWhole(DataPath{dataDir, ""}, ".CMM", false, found);
        });
    // A name that came back in another file between two listings looks the
    // same in the listing: a new listing looks at every mailbox.
    return ReadEntries(data, dataDir, names, seesHidden,
                       ScanPass{pass.now, pass.everyName || m_listing.listed()});
}

bool LobbyList::ReadHeader(const EntryStamper& data, const std::string& dataDir,
                           const std::string& name, std::chrono::steady_clock::time_point now,
                           LobbyEntry& entry) {
    // Stamped before reading: a header rewritten in between leaves a stamp
    // that the next scan finds changed.
    const std::optional<EntryStamp> stamp = data.Stamp(name);
    if (stamp) {
        if (const Header* known = m_headers.Find(name, *stamp)) {
            entry.UserName = known->UserName;
            entry.Nick = known->Nick;
            return true;
        }
    }
    // Never created by opening it: a mailbox deleted since the listing
    // would otherwise come back as an empty file, a hidden ghost that every
    // later scan lists. One that cannot be opened now (it is gone, or held
    // without sharing for a moment) waits for the next tick. Read only:
    // only its owner's account may write a personal mailbox.
    FileHandle file;
    if (OpenFile(DataPath{dataDir, name}, OpenMode::SharedRead, file) != kOk) {
        m_headers.Forget(name);
        return false;
    }
    entry.UserName = ReadRecord(file);
    entry.Nick = ReadRecord(file);
    if (stamp) {
        m_headers.Store(name, *stamp, Header{entry.UserName, entry.Nick}, now);
    } else {
        m_headers.Forget(name);
    }
    return true;
}

std::int16_t LobbyList::ReadLobbyEntries(const std::string& dataDir,
                                         const std::vector<std::string>& names, bool seesHidden) {
    ScanPass pass;
    pass.everyName = true;
    return ReadEntries(EntryStamper(DataPath{dataDir, ""}), dataDir, names, seesHidden, pass);
}

std::int16_t LobbyList::ReadEntries(const EntryStamper& data, const std::string& dataDir,
                                    const std::vector<std::string>& names, bool seesHidden,
                                    const ScanPass& pass) {
    m_lobby.clear();
    std::int16_t sum = 0;
    const std::vector<bool> due = m_rotation.Due(names, [&](std::size_t i) {
        return pass.everyName || !m_headers.Trusted(names[i]).has_value();
    });
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (LobbyCount() >= kMaxLobbyEntries) continue;
        LobbyEntry entry;
        entry.MailboxName = names[i];
        if (const Header* settled = due[i] ? nullptr : m_headers.Settled(names[i])) {
            entry.UserName = settled->UserName;
            entry.Nick = settled->Nick;
        } else if (!ReadHeader(data, dataDir, names[i], pass.now, entry)) {
            continue;
        }
        // A hidden entry that is not shown takes none of the places.
        if (entry.Nick.empty() && !seesHidden) continue;
        sum = AddToChangeSum(sum, entry.MailboxName);
        sum = AddToChangeSum(sum, entry.Nick);
        sum = AddToChangeSum(sum, entry.UserName);
        m_lobby.push_back(std::move(entry));
    }
    m_headers.EndScan();
    return sum;
}

void LobbyList::SortLobby() {
    // Stable, so equal nicknames keep their listing order.
    std::stable_sort(m_lobby.begin(), m_lobby.end(),
                     [](const LobbyEntry& a, const LobbyEntry& b) { return NickAfter(b, a); });
}

int LobbyList::FindLobbyEntry(const std::string& mailboxName) const {
    for (int number = 1; number <= LobbyCount(); ++number) {
        if (Entry(number).MailboxName == mailboxName) return number;
    }
    return 0;
}

LobbyList::Refresh LobbyList::RefreshLobby(const std::string& dataDir, bool seesHidden,
                                           int selectedItem, const ScanPass& pass) {
    // The selection is remembered by mailbox name from what the list shows,
    // so a user stays selected across a rename and the sort.
    const LobbyEntry* selected = EntryOfItem(selectedItem);
    const std::string remembered = selected != nullptr ? selected->MailboxName : "";
    const bool rememberedAny = selected != nullptr;

    std::int16_t sum = ReadLobby(dataDir, seesHidden, pass);
    SortLobby();
    Refresh refresh;
    refresh.selectItem = selectedItem;
    // Two changes can cancel out in the sum (a rename to an anagram), and a
    // list out of step with the table shows one name and addresses another:
    // the list follows the table whenever the two differ.
    if (sum == m_lobbySum && m_lobby == m_shown) return refresh;
    m_lobbySum = sum;
    m_shown = m_lobby;
    refresh.redraw = true;
    refresh.selectItem = rememberedAny ? FindLobbyEntry(remembered) - 1 : -1;
    if (refresh.selectItem < 0 && !m_lobby.empty()) refresh.selectItem = 0;
    return refresh;
}

std::vector<std::string> LobbyList::Items() const {
    std::vector<std::string> items;
    items.reserve(m_lobby.size());
    for (const LobbyEntry& entry : m_lobby) items.push_back(LobbyItemText(entry));
    return items;
}

const LobbyEntry* LobbyList::EntryOfItem(int item) const {
    if (item < 0 || static_cast<std::size_t>(item) >= m_shown.size()) return nullptr;
    return &m_shown[static_cast<std::size_t>(item)];
}

}  // namespace quorvel
