#include "channel/input_comforts.h"

#include "core/text/letter_case.h"

namespace quorvel {

void LineRecall::Sent(const std::string& line) {
    if (!line.empty() && (m_lines.empty() || m_lines.back() != line)) {
        m_lines.push_back(line);
        if (m_lines.size() > kRecalledLines) m_lines.erase(m_lines.begin());
    }
    m_position = m_lines.size();
    m_draft.clear();
}

std::optional<std::string> LineRecall::Older(const std::string& current) {
    if (m_position == 0) return std::nullopt;
    if (m_position == m_lines.size()) m_draft = current;
    --m_position;
    return m_lines[m_position];
}

std::optional<std::string> LineRecall::Newer() {
    if (m_position >= m_lines.size()) return std::nullopt;
    ++m_position;
    if (m_position == m_lines.size()) return m_draft;
    return m_lines[m_position];
}

std::optional<InputEdit> NickCompletion::Complete(const std::string& text, std::size_t caret,
                                                  const std::vector<std::string>& nicknames,
                                                  TextEncoding encoding) {
    caret = std::min(caret, text.size());
    const bool goOn = m_active && m_wordStart <= caret &&
                      text.compare(m_wordStart, caret - m_wordStart, m_inserted) == 0;
    if (!goOn) {
        std::size_t start = caret;
        while (start > 0 && text[start - 1] != ' ' && text[start - 1] != '\r' &&
               text[start - 1] != '\n') {
            --start;
        }
        if (start == caret) return std::nullopt;
        m_prefix = text.substr(start, caret - start);
        m_wordStart = start;
        m_after = text.substr(caret);
        m_next = 0;
    }
    std::vector<const std::string*> matches;
    // The folded nickname starts with the folded word: a UTF-8 letter and its
    // capital need not be as long as each other.
    const std::string wanted = FoldCase(m_prefix, encoding);
    for (const std::string& nick : nicknames) {
        if (FoldCase(nick, encoding).starts_with(wanted)) matches.push_back(&nick);
    }
    if (matches.empty()) {
        m_active = false;
        return std::nullopt;
    }
    const std::string& chosen = *matches[m_next % matches.size()];
    m_next = (m_next + 1) % matches.size();
    // The space that follows already when the word was completed in the middle.
    const bool spaceFollows = !m_after.empty() && m_after.front() == ' ';
    m_inserted = chosen + (m_wordStart == 0 ? ":" : "") + (spaceFollows ? "" : " ");
    m_active = true;
    InputEdit edit;
    edit.text = text.substr(0, m_wordStart) + m_inserted + m_after;
    edit.caret = m_wordStart + m_inserted.size();
    return edit;
}

namespace {

// Hidden and orphaned members have no nickname to complete to.
bool IsNamed(const MemberEntry& member) { return !member.Nick.empty() && member.Nick != "\x1b"; }

}  // namespace

std::optional<InputEdit> InputComforts::CompleteNickname(const std::string& text,
                                                         std::size_t caret) {
    std::vector<std::string> nicknames;
    // The other members first, in list order; the user himself last, as he
    // is the one least likely to be spoken to.
    const std::vector<MemberEntry>& entries = m_members.entries();
    for (std::size_t entry = 1; entry < entries.size(); ++entry) {
        if (IsNamed(entries[entry])) nicknames.push_back(entries[entry].Nick);
    }
    if (!entries.empty() && IsNamed(entries.front())) nicknames.push_back(entries.front().Nick);
    return m_completion.Complete(text, caret, nicknames, m_encoding);
}

}  // namespace quorvel
