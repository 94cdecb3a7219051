// What the user sends from a channel window: the lines of the input line,
// to the channel or to one member, and its keys.

#include "channel/line_sender.h"

#include "channel/control_message.h"
#include "core/session/signon.h"

namespace quorvel {

namespace {

// Splits pasted text into its lines. A break is CR LF, or a CR or LF alone:
// whatever put the text together, no line goes out with a break inside it.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

}  // namespace

std::string LineSender::PressEnter(const std::string& text) {
    m_lastSent = text;
    m_comforts.Sent(text);
    if (text.empty()) return std::string();
    if (text.front() != '/') {
        const std::vector<std::string> lines = SplitLines(text);
        const std::string prefix = m_members.selectedIndex() > 0 ? "*" + m_signOn.nickname + "* "
                                                                 : "<" + m_signOn.nickname + "> ";
        // All or nothing: a paste is never sent in part.
        for (const std::string& line : lines) {
            if (TooLongToSend(m_port, prefix + line)) return text;
        }
        SendLines(lines);
        return std::string();
    }
    return m_commands.Run(text) ? std::string() : text;
}

void LineSender::SendLines(const std::vector<std::string>& lines) {
    const std::optional<MemberEntry> addressee =
        m_members.selectedIndex() > 0 ? m_members.SelectedMember() : std::optional<MemberEntry>();
    for (const std::string& line : lines) {
        if (m_members.selectedIndex() > 0) {
            // The item stands for the member under its path; one who left
            // since the last pass gets nothing, and nothing is echoed.
            if (!addressee) continue;
            Delivery delivery = DeliverRecord(m_signOn.dataDir, addressee->Path,
                                              "*" + m_signOn.nickname + "* " + line);
            if (delivery.delivered()) m_messages.ShowLine("> *" + addressee->Nick + "* " + line);
        } else {
            const std::string record = "<" + m_signOn.nickname + "> " + line;
            const std::vector<std::string> missed = m_members.SendToOtherMembers(record);
            m_messages.ShowLine("> " + line);
            m_messages.ShowUndelivered(missed);
        }
    }
}

std::string LineSender::KeyRight(const std::string& currentText) const {
    return currentText.empty() ? m_lastSent : currentText;
}

}  // namespace quorvel
