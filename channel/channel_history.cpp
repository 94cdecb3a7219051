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

TextSearch& ChannelHistory::Search(std::string_view query, std::string_view messageArea) {
    m_search.Start(query, m_log ? m_log->EarlierHistory() : std::string(), messageArea);
    return m_search;
}

}  // namespace quorvel
