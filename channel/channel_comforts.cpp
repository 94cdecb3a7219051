// The comforts of a channel window that the person keeps for himself: the
// unread mark and desktop notices, the local history and Find, and the
// input line's recall and nickname completion.

#include "channel/channel_window.h"

namespace quorvel {

namespace {

// Hidden and orphaned members have no nickname to complete to.
bool IsNamed(const MemberEntry& member) { return !member.Nick.empty() && member.Nick != "\x1b"; }

}  // namespace

void ChannelWindow::LineShown(std::string_view line) {
    m_lastShownLine = line;
    if (m_history) m_history->Append(m_port.LocalTime(), line);
}

void ChannelWindow::NoteArrival(Attention attention, const std::string& line) {
    if (attention != Attention::None) m_arrivals.emplace_back(attention, line);
}

std::optional<AttentionNotice> ChannelWindow::TakeAttention(bool windowActive,
                                                            bool notificationsOn) {
    std::optional<AttentionNotice> notice;
    for (const auto& [attention, line] : m_arrivals) {
        const AttentionDecision decision =
            m_unread.Arrived(attention, windowActive, notificationsOn);
        // A burst gives one notice, for its newest line: a desktop full of
        // notices helps nobody.
        if (decision.notify)
            notice = AttentionNotice{AttentionTitle(attention, m_state.LongName), line};
    }
    m_arrivals.clear();
    return notice;
}

void ChannelWindow::StartHistory(const std::string& base, bool enabled, bool privateKept) {
    m_history.emplace(HistoryDirectoryFor(base, m_signOn.dataDir, m_signOn.nickname),
                      m_state.LongName);
    SetHistoryEnabled(enabled, privateKept);
}

void ChannelWindow::SetHistoryEnabled(bool enabled, bool privateKept) {
    if (!m_history) return;
    m_history->SetEnabled(enabled);
    m_history->SetPrivateKept(privateKept);
}

void ChannelWindow::SetTimestamps(bool shown) {
    if (shown) {
        m_messages.SetStamp([this] { return LineTimeStamp(m_port.LocalTime()); });
    } else {
        m_messages.SetStamp(nullptr);
    }
}

TextSearch& ChannelWindow::Search(std::string_view query) {
    m_search.Start(query, m_history ? m_history->EarlierHistory() : std::string(),
                   m_messages.text());
    return m_search;
}

std::optional<InputEdit> ChannelWindow::CompleteNickname(const std::string& text,
                                                         std::size_t caret) {
    std::vector<std::string> nicknames;
    // The other members first, in list order; the user himself last, as he
    // is the one least likely to be spoken to.
    const std::vector<MemberEntry>& entries = m_members.entries();
    for (std::size_t entry = 1; entry < entries.size(); ++entry) {
        if (IsNamed(entries[entry])) nicknames.push_back(entries[entry].Nick);
    }
    if (!entries.empty() && IsNamed(entries.front())) nicknames.push_back(entries.front().Nick);
    return m_completion.Complete(text, caret, nicknames);
}

}  // namespace quorvel
