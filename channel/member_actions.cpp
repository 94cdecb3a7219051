// The User menu's actions that order another member about: kick, withhold
// and rename. Each forms its control record here and delivers it; the
// dialogs only collect the choice.

#include <algorithm>

#include "channel/channel_window.h"
#include "channel/control_message.h"
#include "core/nickname.h"
#include "core/signon.h"

namespace quorvel {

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
    if (TooLongToSend(record)) return;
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
    const int allowed = std::min(kickLevel, kSeverestKick);
    if (choice->severity < kMildestKick || choice->severity > allowed) return;
    if (!StillInChannel(*target)) return;

    const char digit = static_cast<char>('0' + choice->severity);
    const std::string kickText = m_signOn.nickname + "(" + digit + "): " + choice->reason;
    SendRequest(*target, KickRecord(digit, m_state.MailboxPath, kickText), AnswerKind::Kick);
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
