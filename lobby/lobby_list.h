#pragma once

// The lobby: one entry per personal mailbox in the data directory, that is
// everybody signed on (this user too), every bot, and whatever a copy that
// ended without signing off left behind. Rescanned on a timer and redrawn only
// when what was read differs from what the list shows: the change sum first,
// the entries themselves when two changes cancel out in the sum.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "store/scan_pace.h"
#include "store/stamped_cache.h"
#include "store/stat.h"

namespace quorvel {

inline constexpr int kMaxLobbyEntries = 100;
inline constexpr int kLobbyIntervalMs = 1200;
// A nickname changes by a rewrite of the header in place, which moves no
// directory: each pass looks at this many of the listed mailboxes, those
// looked at longest ago first, so a rename shows within ten passes (twelve
// seconds) even in a full lobby, and a pass costs no more with more users.
// On one machine the change notification shows it at once, and a member
// list shows it with the rename's own announcement.
inline constexpr std::size_t kLobbyLooksPerPass = 10;

struct LobbyEntry {
    std::string Nick;         // second header record; empty means hidden
    std::string UserName;     // first header record
    std::string MailboxName;  // as the listing returned it, e.g. BOB.CMM

    bool operator==(const LobbyEntry&) const = default;
};

// What the list box shows for an entry. A header is written by another copy,
// so control characters in it are shown in caret form rather than breaking
// the list apart.
[[nodiscard]] std::string LobbyItemText(const LobbyEntry& entry);

class LobbyList {
  public:
    // Entries are numbered from 1, list items from 0: item k shows entry k + 1.
    const std::vector<LobbyEntry>& Lobby() const { return m_lobby; }
    int LobbyCount() const { return static_cast<int>(m_lobby.size()); }
    const LobbyEntry& Entry(int number) const { return m_lobby.at(number - 1); }

    // Lists the data directory's personal mailboxes and reads them; returns
    // the change sum. Hidden entries are kept only when seesHidden. The
    // directory is listed again only when its stamp moved, and a mailbox
    // whose header was read twice under one stamp is looked at again in its
    // turn (kLobbyLooksPerPass), at every listing, or when pass asks for
    // every name.
    std::int16_t ReadLobby(const std::string& dataDir, bool seesHidden, const ScanPass& pass = {});
    // The reading half of ReadLobby, over names a listing gave, each looked at.
    std::int16_t ReadLobbyEntries(const std::string& dataDir, const std::vector<std::string>& names,
                                  bool seesHidden);
    void SortLobby();
    // First entry whose MailboxName equals mailboxName exactly; 0 when none does.
    [[nodiscard]] int FindLobbyEntry(const std::string& mailboxName) const;

    struct Refresh {
        bool redraw = false;  // the list box must be refilled from Items()
        int selectItem = -1;  // item to select after the refill; -1 none
    };
    // One timer tick. selectedItem is the list's selected item before the
    // tick, -1 when none is.
    [[nodiscard]] Refresh RefreshLobby(const std::string& dataDir, bool seesHidden,
                                       int selectedItem, const ScanPass& pass = {});

    // The texts of the list box, in table order.
    [[nodiscard]] std::vector<std::string> Items() const;

    // The entry that list item item stands for, as the list box shows it;
    // nullptr when there is none.
    [[nodiscard]] const LobbyEntry* EntryOfItem(int item) const;

  private:
    struct Header {
        std::string UserName;
        std::string Nick;
    };
    // The header of mailbox name as a shared open reads it now, from the
    // cache while the file stands as it stood; false when it cannot be read.
    bool ReadHeader(const EntryStamper& data, const std::string& dataDir, const std::string& name,
                    std::chrono::steady_clock::time_point now, LobbyEntry& entry);
    std::int16_t ReadEntries(const EntryStamper& data, const std::string& dataDir,
                             const std::vector<std::string>& names, bool seesHidden,
                             const ScanPass& pass);

    std::vector<LobbyEntry> m_lobby;
    // The table as the list box was last filled from it: what the user sees
    // and every action on a selected item addresses.
    std::vector<LobbyEntry> m_shown;
    std::int16_t m_lobbySum = -1;
    StampedCache<EntryStamp, Header> m_headers;
    StampedListing m_listing;
    LookRotation m_rotation{kLobbyLooksPerPass};
};

}  // namespace quorvel
