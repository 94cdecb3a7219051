/*
 * Builds the message area's text and lets a widget catch up by revision number. Each append or
 * whole-text replacement raises the revision. Appends also record the resulting length, while
 * replacements restart that record, so ChangesSince can return either just the new tail or a
 * request to redraw. Changes end in Changed, which calls the listener or, during a run, leaves
 * that to EndRun.
 */
#include "channel/message_area.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>

#include "channel/control_message.h"

namespace quorvel {

std::string LineTimeStamp(const std::tm& when) {
    std::array<char, 32> stamp{};
    static_cast<void>(
        std::snprintf(stamp.data(), stamp.size(), "[%02d:%02d] ", when.tm_hour, when.tm_min));
    return stamp.data();
}

// Revision 0 needs its length too: m_lengthAfter holds one entry for each revision from
// m_replacedAt to m_revision.
MessageArea::MessageArea() { m_lengthAfter.push_back(0); }

void MessageArea::ShowUndelivered(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        ShowLine("Your line could not be delivered to " + name + ".");
}

void MessageArea::ShowLine(std::string_view line) {
    if (m_text.size() > kMessageAreaLimit) {
        const std::size_t cut = m_text.size() - kMessageAreaKept;
        // The min keeps the unsigned length from wrapping: with 20050 bytes, 10050 are cut, and a
        // 300-byte history part drops to 0.
        m_earlierLength -= std::min(m_earlierLength, cut);
        m_text.erase(0, cut);
        ++m_revision;
        m_replacedAt = m_revision;
        m_lengthAfter.assign(1, m_text.size());
    }
    const std::string visible = VisibleText(line);
    if (m_stamp) m_text += m_stamp();
    m_text += visible;
    m_text += "\r\n";
    ++m_revision;
    m_lengthAfter.push_back(m_text.size());
    if (m_lineSink) m_lineSink(visible);
    Changed();
}

void MessageArea::ShowEarlierLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::string earlier;
    for (const std::string& line : lines) earlier += VisibleText(line) + "\r\n";
    earlier += kEarlierMark;
    earlier += "\r\n";
    m_text.insert(0, earlier);
    m_earlierLength += earlier.size();
    ++m_revision;
    m_replacedAt = m_revision;
    // Inserting at the front shifts every recorded offset, so the record restarts here.
    m_lengthAfter.assign(1, m_text.size());
    Changed();
}

std::size_t MessageArea::earlierLines() const {
    return static_cast<std::size_t>(std::count(
        m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(m_earlierLength), '\n'));
}

void MessageArea::Clear() {
    m_text.clear();
    m_earlierLength = 0;
    ++m_revision;
    m_replacedAt = m_revision;
    m_lengthAfter.assign(1, 0);
    Changed();
}

MessageAreaChange MessageArea::ChangesSince(std::uint64_t seenRevision) const {
    MessageAreaChange change;
    if (seenRevision < m_replacedAt || seenRevision > m_revision) {
        change.replaced = true;
        return change;
    }
    // With m_replacedAt 5 and seenRevision 6, entry 1 is the length after the first append, so
    // only later lines are returned.
    std::size_t offset = m_lengthAfter[static_cast<std::size_t>(seenRevision - m_replacedAt)];
    change.appended = m_text.substr(offset);
    return change;
}

void MessageArea::EndRun() {
    // Must be cleared before Changed, which would otherwise only set the flag again.
    m_gathering = false;
    if (!m_changedInRun) return;
    m_changedInRun = false;
    Changed();
}

void MessageArea::Changed() {
    if (m_gathering) {
        m_changedInRun = true;
        return;
    }
    if (m_listener) m_listener();
}

}  // namespace quorvel
