#include "channel/channel_history.h"

#include <utility>

namespace quorvel {

void ChannelHistory::Start(std::string directory, std::string_view channelName, bool enabled,
                           bool privateKept) {
    m_log.emplace(std::move(directory), channelName);
    SetEnabled(enabled, privateKept);
}

void ChannelHistory::SetEnabled(bool enabled, bool privateKept) {
    if (!m_log) return;
    m_log->SetEnabled(enabled);
    m_log->SetPrivateKept(privateKept);
}

std::vector<std::string> ChannelHistory::LastLines(std::size_t count) const {
    if (!m_log || !m_log->enabled()) return {};
    return m_log->LastLines(count);
}

TextSearch& ChannelHistory::Search(std::string_view query, std::string_view messageArea,
                                   std::size_t earlierLines, TextEncoding encoding) {
    m_search.Start(query, m_log ? m_log->EarlierHistory() : std::string(), messageArea,
                   earlierLines, encoding);
    return m_search;
}

}  // namespace quorvel
