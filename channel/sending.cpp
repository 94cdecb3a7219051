// What the user sends from a channel window: the lines of the input line,
// to the channel or to one member, its keys, and the User menu's actions,
// from ping and whois to the orders that make another member obey.

#include <algorithm>

#include "channel/channel_window.h"
#include "channel/control_message.h"
#include "channel/slash_commands.h"
#include "core/session/signon.h"
#include "core/text/nickname.h"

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

std::string ChannelWindow::PressEnter(const std::string& text) {
    m_state.LastSent = text;
    m_recall.Sent(text);
    m_completion.Reset();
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
            const std::vector<std::string> missed = m_members.SendToOtherMembers(record);
            ShowLine("> " + line);
            m_messages.ShowUndelivered(missed);
        }
    }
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

std::optional<MemberEntry> ChannelWindow::ActionTarget() {
    if (!m_joined) return std::nullopt;
    // "Everybody" is the user himself, whom none of these actions is for.
    if (m_members.selectedIndex() == 0) {
        m_port.Beep();
        return std::nullopt;
    }
    return m_members.SelectedMember();
}

bool ChannelWindow::StillInChannel(const MemberEntry& target) const {
    // The dialog was modal, and the member list passes went on behind it:
    // the order goes only to a member the table still holds, and never
    // after this window left its channel meanwhile.
    return m_joined && !m_left && m_members.MemberAt(target.Path) != nullptr;
}

void ChannelWindow::SendRequest(const MemberEntry& target, const std::string& record,
                                AnswerKind kind) {
    if (TooLongToSend(m_port, record)) return;
    // Only a request that reached its mailbox waits for an answer.
    if (DeliverRecord(m_signOn.dataDir, target.Path, record).delivered()) m_pending.Expect(kind);
}

void ChannelWindow::UserMenuKick() {
    const int kickLevel = m_signOn.rights.kickLevel;
    if (kickLevel <= 0) return;
    std::optional<MemberEntry> target = ActionTarget();
    if (!target) return;
    std::optional<KickChoice> choice =
        m_host.Dialogs().AskKick("Kick - " + target->Nick, kickLevel);
    if (!choice || choice->reason.empty()) return;
    // What the dialog could never offer is not sent.
    const int number = SeverityNumber(choice->severity);
    if (!SeverityFromNumber(number) || number > kickLevel) return;
    if (!StillInChannel(*target)) return;

    const std::string kickText =
        m_signOn.nickname + "(" + SeverityDigit(choice->severity) + "): " + choice->reason;
    SendRequest(*target, KickRecord(choice->severity, m_state.MailboxPath, kickText),
                AnswerKind::Kick);
}

void ChannelWindow::UserMenuWithhold() {
    if (m_signOn.rights.canWithhold <= 0) return;
    std::optional<MemberEntry> target = ActionTarget();
    if (!target) return;
    std::optional<WithholdMode> mode = m_host.Dialogs().AskWithhold("Withhold - " + target->Nick);
    if (!mode || !StillInChannel(*target)) return;

    const char digit = static_cast<char>('0' + static_cast<int>(*mode));
    SendRequest(*target, HoldRecord(digit, m_state.MailboxPath), AnswerKind::Withhold);
}

void ChannelWindow::UserMenuRename() {
    if (m_signOn.rights.canRename <= 0) return;
    std::optional<MemberEntry> target = ActionTarget();
    if (!target) return;
    std::optional<std::string> answer = m_port.AskText(
        "Please enter a nickname: ", "Quorvel - Nickname", target->Nick, std::nullopt);
    if (!answer) return;
    const std::string newNickname = SanitiseNick(answer->empty() ? m_signOn.loginName : *answer);
    // Nothing to give: the member would refuse an empty name anyway.
    if (newNickname.empty()) return;
    if (!StillInChannel(*target)) return;
    // The member answers with both names in one record, and his header and
    // every line that carries his name must hold the new one: a name too
    // long for that is refused here, where the person can be told.
    // A copy: the message boxes below let the member list passes rebuild the table.
    const MemberEntry member = *m_members.MemberAt(target->Path);
    if (newNickname.size() > kLongestNickname || !RenameLineFits(member.Nick, newNickname)) {
        m_port.ShowMessage("That nickname is too long, try a shorter one", "Quorvel - Nickname",
                           MessageIcon::Critical, MessageButtons::Ok);
        return;
    }
    SendRequest(member, NickRecord(m_state.MailboxPath, newNickname), AnswerKind::Rename);
}

}  // namespace quorvel
