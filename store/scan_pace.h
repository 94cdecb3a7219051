#pragma once

// How often an idle scan asks the file server again. A hundred copies on one
// chat root each scan its lists every second or so; what one pass costs is
// paid a hundred times over, so a pass that finds nothing changed must ask
// for nothing that could not show a change, and must not grow with what is
// listed.
//
// Two helpers for that. StampedListing keeps a directory's listing and
// lists again only when the directory's own stamp (one forced stat) moved:
// a name made, removed or renamed moves it. What is rewritten inside a file
// moves no directory, so the names listed need looks of their own;
// LookRotation spreads those over the passes, a fixed number per pass.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/stamped_cache.h"
#include "store/stat.h"

namespace quorvel {

// One pass of a scan: when it runs, and whether it must look at every name
// (a change notification woke it: the kernel tells that something in the
// directory changed, not what).
struct ScanPass {
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    bool everyName = false;
};

// A listing stands for a later pass as a reading does in StampedCache: once
// a listing was made under the same stamp kFineStampSlack later (a change
// notification can run two passes a moment apart) or, for whole seconds,
// kCoarseStampSlack after the stamp was first seen.
class StampedListing {
  public:
    using Clock = std::chrono::steady_clock;

    // Fills names and tells whether the listing was whole.
    using Lister = std::function<bool(std::vector<std::string>& names)>;

    // The names of the directory whose stamp is given (no value when it
    // could not be looked at), from list when they must be listed again,
    // else as listed before. A listing that failed stands for nothing.
    const std::vector<std::string>& Names(const std::optional<EntryStamp>& stamp,
                                          Clock::time_point now, const Lister& list) {
        m_listed = false;
        if (stamp && m_stamp == stamp && m_vouched) return m_names;
        if (!stamp || m_stamp != stamp) {
            m_stamp = stamp;
            m_firstSeen = now;
            m_vouched = false;
        }
        const bool whole = list(m_names);
        m_listed = true;
        const auto slack = stamp && stamp->FineGrained() ? kFineStampSlack : kCoarseStampSlack;
        // Stamped before the listing: whatever came after the stamp moves it.
        m_vouched = whole && stamp.has_value() && now - m_firstSeen >= slack;
        return m_names;
    }

    // The last call listed the directory.
    [[nodiscard]] bool listed() const { return m_listed; }

  private:
    std::optional<EntryStamp> m_stamp;
    Clock::time_point m_firstSeen{};
    bool m_vouched = false;
    bool m_listed = false;
    std::vector<std::string> m_names;
};

// Which listed names a pass looks at again when nothing forces a look.
// Each pass takes a fixed budget of them, those looked at longest ago
// first, so every name is looked at within ceil(names / budget) passes,
// however many there are, and a pass costs the same whatever is listed.
class LookRotation {
  public:
    explicit LookRotation(std::size_t budget) : m_budget(budget) {}

    // For each of names (one pass's, in listing order): whether this pass
    // looks at it. mustLook names a name that is looked at in any case (one
    // new to the scan, or whose last reading cannot stand yet); those take
    // no part of the budget. Names not given are forgotten.
    // mayLook, when given, names a name the budget may take: one that
    // is not may wait whatever its turn.
    std::vector<bool> Due(const std::vector<std::string>& names,
                          const std::function<bool(std::size_t)>& mustLook,
                          const std::function<bool(std::size_t)>& mayLook = {}) {
        ++m_pass;
        std::vector<bool> due(names.size(), false);
        std::vector<std::pair<std::uint64_t, std::size_t>> waiting;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (mustLook(i)) {
                due[i] = true;
            } else if (!mayLook || mayLook(i)) {
                const auto found = m_lookedAt.find(names[i]);
                waiting.emplace_back(found == m_lookedAt.end() ? 0 : found->second, i);
            }
        }
        const std::size_t taken = std::min(m_budget, waiting.size());
        std::partial_sort(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(taken),
                          waiting.end());
        for (std::size_t k = 0; k < taken; ++k) due[waiting[k].second] = true;
        std::map<std::string, std::uint64_t> lookedAt;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto found = m_lookedAt.find(names[i]);
            lookedAt[names[i]] = due[i] ? m_pass : (found == m_lookedAt.end() ? 0 : found->second);
        }
        m_lookedAt = std::move(lookedAt);
        return due;
    }

  private:
    std::size_t m_budget;
    std::uint64_t m_pass = 0;
    std::map<std::string, std::uint64_t> m_lookedAt;
};

}  // namespace quorvel
