// Enter in the input line: lines to the channel or to one member, and the
// slash commands; the keys of the input line and the User menu's ping and whois.

#include "channel/channel_window.h"
#include "channel/control_message.h"
#include "core/letter_case.h"
#include "core/nickname.h"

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

bool ChannelWindow::TooLongToSend(const std::string& record) {
    if (record.size() <= kMaxRecordText) return false;
    // A record cannot carry it: nothing goes out and nothing is echoed, and the
    // text stays in the input line to be shortened.
    m_port.ShowMessage("That line is too long to send. Please make it shorter and send it again.",
                       "Quorvel - Message too long", MessageIcon::Exclamation, MessageButtons::Ok);
    return true;
}

std::string ChannelWindow::PressEnter(const std::string& text) {
    m_state.LastSent = text;
    if (text.empty()) return std::string();
    if (text.front() != '/') {
        const std::vector<std::string> lines = SplitLines(text);
        const std::string prefix = m_members.selectedIndex() > 0 ? "*" + m_signOn.nickname + "* "
                                                                 : "<" + m_signOn.nickname + "> ";
        // All or nothing: a paste is never sent in part.
        for (const std::string& line : lines) {
            if (TooLongToSend(prefix + line)) return text;
        }
        SendLines(lines);
        return std::string();
    }
    return RunCommand(text) ? std::string() : text;
}

void ChannelWindow::SendLines(const std::vector<std::string>& lines) {
    const std::optional<MemberEntry> addressee =
        m_members.selectedIndex() > 0 ? m_members.SelectedMember() : std::optional<MemberEntry>();
    for (const std::string& line : lines) {
        if (m_members.selectedIndex() > 0) {
            // The item stands for the member under its path; one who left
            // since the last pass gets nothing, and nothing is echoed.
            if (!addressee) continue;
            Delivery delivery = DeliverRecord(m_signOn.dataDir, addressee->Path,
                                              "*" + m_signOn.nickname + "* " + line);
            if (delivery.delivered()) ShowLine("> *" + addressee->Nick + "* " + line);
        } else {
            const std::string record = "<" + m_signOn.nickname + "> " + line;
            m_members.SendToOtherMembers(record);
            ShowLine("> " + line);
        }
    }
}

bool ChannelWindow::RunCommand(const std::string& text) {
    const std::size_t space = text.find(' ');
    const std::string word =
        space == std::string::npos ? "" : UpperCase1252(text.substr(0, space + 1));
    const std::string argument = space == std::string::npos ? text : text.substr(space + 1);
    // A copy: a message box below runs a nested event loop in which the
    // member list pass rebuilds the table.
    const std::vector<MemberEntry> members = m_members.entries();

    if (word == "/ME ") {
        const std::string record = m_signOn.nickname + " " + argument;
        if (TooLongToSend(record)) return false;
        m_members.SendToAllMembers(record);
    } else if (word == "/MSG " || word == "/NOTICE ") {
        const std::size_t gap = argument.find(' ');
        if (gap == std::string::npos) return true;
        const std::string addressee = argument.substr(0, gap);
        const std::string line = argument.substr(gap + 1);
        const std::string record = "*" + m_signOn.nickname + "* " + line;
        if (TooLongToSend(record)) return false;
        for (std::size_t i = 1; i < members.size(); ++i) {
            if (!EqualsNoCase(members[i].Nick, addressee)) continue;
            if (DeliverRecord(m_signOn.dataDir, members[i].Path, record).delivered()) {
                ShowLine("> *" + members[i].Nick + "* " + line);
            }
        }
    } else if (word == "/PING ") {
        const std::string record = PingRecord(m_state.MailboxPath, m_signOn.nickname);
        for (const MemberEntry& member : members) {
            if (!EqualsNoCase(member.Nick, argument)) continue;
            if (DeliverRecord(m_signOn.dataDir, member.Path, record).delivered()) {
                ShowLine("Ping: " + member.Nick);
            }
        }
    } else if (word == "/NICK ") {
        m_host.ChangeNickname(argument);
    } else if (word == "/WHOIS ") {
        if (m_signOn.rights.checkUsername <= 0) return true;
        for (const MemberEntry& member : members) {
            if (!EqualsNoCase(member.Nick, argument)) continue;
            m_port.ShowMessage(RealNameText(member), "Quorvel - RealName", MessageIcon::Information,
                               MessageButtons::Ok);
        }
    } else if (word == "/JOIN ") {
        m_host.JoinChannelByName(argument);
    }
    return true;
}

std::string ChannelWindow::KeyRight(const std::string& currentText) const {
    return currentText.empty() ? m_state.LastSent : currentText;
}

void ChannelWindow::ShiftTab() {
    if (m_signOn.rights.checkUsername <= 0) {
        m_port.Beep();
        return;
    }
    UserMenuWhois();
}

void ChannelWindow::UserMenuPing() {
    std::optional<MemberEntry> target = m_members.SelectedMember();
    if (!target) return;
    Delivery delivery = DeliverRecord(m_signOn.dataDir, target->Path,
                                      PingRecord(m_state.MailboxPath, m_signOn.nickname));
    if (delivery.delivered()) ShowLine("Ping: " + target->Nick);
}

void ChannelWindow::UserMenuWhois() {
    if (m_signOn.rights.checkUsername <= 0) return;
    std::optional<MemberEntry> target = m_members.SelectedMember();
    if (!target) return;
    m_port.ShowMessage(RealNameText(*target), "Quorvel - RealName", MessageIcon::Information,
                       MessageButtons::Ok);
}

}  // namespace quorvel
