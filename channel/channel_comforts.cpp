// The comforts of a channel window that the person keeps for himself: the
// unread mark and desktop notices, the local history and Find, and the
// time stamps of the shown lines.

#include "channel/channel_window.h"

namespace quorvel {

void ChannelWindow::LineShown(std::string_view line) {
    m_lastShownLine = line;
    m_history.LineShown(m_port.LocalTime(), line);
}

void ChannelWindow::StartHistory(const std::string& base, bool enabled, bool privateKept) {
    m_history.Start(HistoryDirectoryFor(base, m_signOn.dataDir, m_signOn.nickname),
                    m_state.LongName, enabled, privateKept);
    // What the channel said when the person was last here, before anything new.
    m_messages.ShowEarlierLines(m_history.LastLines(kEarlierLinesShown));
}

void ChannelWindow::SetTimestamps(bool shown) {
    if (shown) {
        m_messages.SetStamp([this] { return LineTimeStamp(m_port.LocalTime()); });
    } else {
        m_messages.SetStamp(nullptr);
    }
}

}  // namespace quorvel
