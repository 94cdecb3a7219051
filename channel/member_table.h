#pragma once

// The Members table of one channel window: who is in the channel as the last
// pass over its member mailboxes saw them, the member list box built from it,
// the selection in that box, and the announcement of the user's own nickname
// change, which goes out with the next pass.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "channel/channel_state.h"
#include "core/session/signon_state.h"
#include "store/scan_pace.h"
#include "store/stamped_cache.h"
#include "store/stat.h"

namespace quorvel {

// The window's own lines about the channel, which only this window shows:
// nobody is sent them, so no copy reads them. They start unlike any line a
// member can send ("<name> ", "*name* ").
inline constexpr std::string_view kJoinedMark = "--> ";
inline constexpr std::string_view kLeftMark = "<-- ";
inline constexpr std::string_view kTopicMark = "--- ";

// One line of the member list box, tied to the member it shows.
struct MemberListItem {
    std::string text;  // "Everybody", a nickname, "<hidden>" or "<orphaned>"
    std::string path;  // that member's mailbox; for "Everybody" the user's own

    bool operator==(const MemberListItem&) const = default;
};

// "Bob's realname is bob (Win32)", both names shown in their visible form:
// they come from the member's header, another copy's text.
std::string RealNameText(const MemberEntry& member);

class MemberTable {
  public:
    // The channel directory and the user's mailbox are read from channel at
    // every pass; the user's names and rights from signOn.
    MemberTable(const SignOnState& signOn, const ChannelState& channel);

    // One pass over the channel's member mailboxes at the time now, which
    // decides whose locks are looked at. True when the list box items were
    // rebuilt. A pending nickname announcement goes out with it.
    bool Refresh(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // The next pass rebuilds the box whatever it finds.
    void ForgetSum() { m_listSum = -1; }
    // A member said he changed his nickname: the next pass stats every
    // header instead of its share of them, so the list shows the new name
    // with the announcement, not some passes later. One pass of stats,
    // whoever sent the line.
    void LookAtEveryHeader() { m_everyHeader = true; }
    std::int16_t listSum() const { return m_listSum; }

    // Entry 0 is the user himself; the others follow sorted by nickname.
    const std::vector<MemberEntry>& entries() const { return m_members; }
    const std::vector<MemberListItem>& items() const { return m_items; }
    // The member under that mailbox path, or none.
    const MemberEntry* MemberAt(const std::string& path) const;

    int selectedIndex() const { return m_selected; }
    void SetSelectedIndex(int index);
    void SelectPrevious();
    void SelectNext();
    // An item other than "Everybody" is selected.
    bool OtherMemberSelected() const;
    // The member the selected item stands for, as the current table has him;
    // "Everybody" stands for the user himself. No value when nothing is
    // selected or the selected member is no longer in the table.
    std::optional<MemberEntry> SelectedMember() const;

    // Delivers text to every member in the table, the user included. Gives
    // the shown names of the members whose mailbox is there but did not take
    // the record (a full or failing file server), so that the sender learns
    // who missed the line; a member who left since the last pass is no loss.
    [[nodiscard]] std::vector<std::string> SendToAllMembers(const std::string& text) const;
    // Delivers text to every member but the user, with the same answer.
    [[nodiscard]] std::vector<std::string> SendToOtherMembers(const std::string& text) const;

    // The lines that say who came into the channel and who left it since the
    // pass before, by the name the list shows; taken once. The first pass,
    // which finds everybody already there, has none.
    std::vector<std::string> TakeMovements() { return std::exchange(m_movements, {}); }

    // The user changed his nickname from oldNickname; the next pass tells
    // the channel, once.
    void SetPendingRenameFrom(const std::string& oldNickname) { m_pendingRenameFrom = oldNickname; }
    const std::string& pendingRenameFrom() const { return m_pendingRenameFrom; }

  private:
    std::vector<std::string> SendToMembersFrom(std::size_t first, const std::string& text) const;
    std::int16_t ReadMembers(std::chrono::steady_clock::time_point now);
    // Fills the names of the member whose personal mailbox is name, as the
    // presence probe and the shared open of his header find them.
    void ReadPersonalMailbox(const EntryStamper& data, const std::string& name,
                             std::chrono::steady_clock::time_point now, MemberEntry& entry);
    // The header kept for name when one stat shows it unchanged; false when
    // the full look must be made.
    bool TakeUnchangedHeader(const EntryStamper& data, const std::string& name, MemberEntry& entry);
    // Which of names this pass opens (lockDue) and which it only stats
    // (headerDue); the others stand as last read.
    void ChooseLooks(const std::vector<std::string>& names, bool everyName,
                     std::chrono::steady_clock::time_point now, std::vector<bool>& lockDue,
                     std::vector<bool>& headerDue);
    void SortMembers();
    int FindMemberByPath(const std::string& path) const;
    std::vector<MemberListItem> BuildItems() const;
    void NoteMovements(const std::vector<MemberEntry>& before);

    const SignOnState& m_signOn;
    const ChannelState& m_channel;
    std::vector<MemberEntry> m_members;
    std::vector<MemberListItem> m_items;
    std::int16_t m_listSum = -1;
    int m_selected = -1;
    std::string m_pendingRenameFrom;
    std::vector<std::string> m_movements;
    bool m_passed = false;  // a pass has run, so arrivals are news
    bool m_everyHeader = false;

    struct Header {
        std::string UserName;
        std::string Nick;
    };
    // Each member's header as last read, so a pass reads only what changed.
    StampedCache<EntryStamp, Header> m_headers;
    // When each member's lock was last looked at by opening his mailbox.
    std::map<std::string, std::chrono::steady_clock::time_point> m_lockLookedAt;
    StampedListing m_listing;
    LookRotation m_lockRotation;
    LookRotation m_headerRotation;
};

// How long a member's personal mailbox may go without a look at its lock.
// The lock is held only while a copy claims the name, and a claim writes the
// header, which a stat of it shows; so the lock look only catches what no
// write shows (a copy that died), and every few seconds is soon enough.
inline constexpr std::chrono::milliseconds kLockLookInterval{5000};
// Looks a pass makes at members whose mailboxes stand as last read: opens
// for the lock, and stats of the header, which a rename rewrites in place
// without moving the channel directory. Each goes to those looked at longest
// ago, so a pass costs the same however large the channel: a rename shows
// within ceil(members / 8) passes (2.4 s with 20 members, 10.4 s with the
// most), a copy that died within 5 s and ceil(members / 2) passes after
// (13 s with 20 members, 45 s with the most).
inline constexpr std::size_t kLockLooksPerPass = 2;
inline constexpr std::size_t kHeaderLooksPerPass = 8;

}  // namespace quorvel
