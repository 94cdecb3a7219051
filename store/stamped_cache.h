#pragma once

// What a scan read from each file it looks at, kept with the stamps the
// files had, so the next scan reads again only what changed. One cache per
// scan: each holds exactly the entries its last scan met.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace quorvel {

// What was read under a stamp stands for a later scan only once it was
// read again under the same stamp: a change landing within the clock step
// of the one that set the stamp leaves the stamp as it was, and that later
// reading sees it. Fine stamps step in milliseconds at most, so a second
// reading a pass later will do. A server that keeps whole seconds steps by
// a second (two on some old ones): its stamp stands once a reading was
// made this long after the stamp was first seen, which covers its second
// and a round trip to it. The times are this copy's own steady clock, so a
// server's clock set wrong does not matter.
inline constexpr std::chrono::milliseconds kFineStampSlack{100};
inline constexpr std::chrono::milliseconds kCoarseStampSlack{3000};

template <typename Stamp, typename Value>
class StampedCache {
  public:
    // The value read under stamp, when it may stand for reading again: a
    // later scan found the stamp unchanged and read the same file again
    // under it, and on a file system that keeps whole seconds, that later
    // reading came kCoarseStampSlack after the stamp was first seen.
    [[nodiscard]] const Value* Find(const std::string& key, const Stamp& stamp) {
        auto found = m_entries.find(key);
        if (found == m_entries.end()) return nullptr;
        found->second.seen = true;
        if (!(found->second.stamp == stamp) || !found->second.settled) return nullptr;
        return &found->second.value;
    }

    // The stamp under which the value kept for key may stand, for a caller
    // whose look at the file itself tells whether it still stands.
    [[nodiscard]] std::optional<Stamp> Trusted(const std::string& key) const {
        auto found = m_entries.find(key);
        if (found == m_entries.end() || !found->second.settled) return std::nullopt;
        return found->second.stamp;
    }

    // The value kept for key when it may stand without a look at the file:
    // it was read twice under one trusted stamp. The scan meets it, so the
    // end of the scan keeps it.
    [[nodiscard]] const Value* Settled(const std::string& key) {
        auto found = m_entries.find(key);
        if (found == m_entries.end() || !found->second.settled) return nullptr;
        found->second.seen = true;
        return &found->second.value;
    }

    // Keeps what was read under stamp, stamped (before the reading) at now.
    void Store(const std::string& key, const Stamp& stamp, Value value,
               std::chrono::steady_clock::time_point now) {
        auto [place, added] = m_entries.try_emplace(key);
        Entry& entry = place->second;
        if (added || !(entry.stamp == stamp)) {
            entry.firstSeen = now;
            entry.settled = false;
        } else {
            entry.settled = stamp.FineGrained() || now - entry.firstSeen >= kCoarseStampSlack;
        }
        entry.stamp = stamp;
        entry.value = std::move(value);
        entry.seen = true;
    }

    // The scan met key without looking at it, so its end keeps it.
    void Keep(const std::string& key) {
        auto found = m_entries.find(key);
        if (found != m_entries.end()) found->second.seen = true;
    }

    // What could not be kept this time must not stand for a later scan.
    void Forget(const std::string& key) { m_entries.erase(key); }

    // A scan ends: entries it did not meet (a channel removed, a member who
    // left) go, so the cache never outgrows the directory.
    void EndScan() {
        for (auto entry = m_entries.begin(); entry != m_entries.end();) {
            if (!entry->second.seen) {
                entry = m_entries.erase(entry);
            } else {
                entry->second.seen = false;
                ++entry;
            }
        }
    }

    [[nodiscard]] std::size_t size() const { return m_entries.size(); }

  private:
    struct Entry {
        Stamp stamp{};
        std::chrono::steady_clock::time_point firstSeen{};
        Value value{};
        bool settled = false;
        bool seen = false;
    };
    std::map<std::string, Entry> m_entries;
};

}  // namespace quorvel
