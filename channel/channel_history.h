#pragma once

// The person's own record of one channel window and Find over it: the log
// every shown line goes to, and the search through what earlier windows of
// the channel logged together with what this one shows.

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel/history_log.h"
#include "channel/text_search.h"

namespace quorvel {

// How many of the last lines of its history a window shows when it opens.
inline constexpr std::size_t kEarlierLinesShown = 20;

class ChannelHistory {
  public:
    // Starts the log in directory, on or off as the setting says.
    void Start(std::string directory, std::string_view channelName, bool enabled, bool privateKept);
    // Nothing before the log has started.
    void SetEnabled(bool enabled, bool privateKept);
    void LineShown(const std::tm& when, std::string_view line) {
        if (m_log) m_log->Append(when, line);
    }
    // What an opening window shows of the earlier history: its last count
    // lines, none while the log is off or has not started.
    std::vector<std::string> LastLines(std::size_t count) const;
    const HistoryLog* log() const { return m_log ? &*m_log : nullptr; }

    // "Find": a new search over the earlier history and the message area.
    // The message area's first earlierLines lines came from the history and
    // are found there, once.
    TextSearch& Search(std::string_view query, std::string_view messageArea,
                       std::size_t earlierLines, TextEncoding encoding);
    TextSearch& search() { return m_search; }

  private:
    std::optional<HistoryLog> m_log;
    TextSearch m_search;
};

}  // namespace quorvel
