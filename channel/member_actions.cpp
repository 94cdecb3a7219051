// The User menu's actions, from ping and whois to the orders that make
// another member obey.

#include "channel/member_actions.h"

#include <algorithm>

#include "channel/control_message.h"
#include "channel/slash_commands.h"
#include "core/session/signon.h"
#include "core/text/nickname.h"
#include "core/text/texts.h"

namespace quorvel {

void MemberActions::ShiftTab() {
    if (m_signOn.rights.checkUsername <= 0) {
        m_port.Beep();
        return;
    }
    Whois();
}

void MemberActions::Ping() {
    std::optional<MemberEntry> target = m_members.SelectedMember();
    if (!target) return;
    Delivery delivery = DeliverRecord(m_signOn.dataDir, target->Path,
                                      PingRecord(m_window.mailboxPath(), m_signOn.nickname));
    if (delivery.delivered()) m_window.ShowLine(kPingSent + target->Nick);
}

void MemberActions::Whois() {
    if (m_signOn.rights.checkUsername <= 0) return;
    std::optional<MemberEntry> target = m_members.SelectedMember();
    if (!target) return;
    m_port.ShowMessage(RealNameText(*target), kRealNameTitle, MessageIcon::Information,
                       MessageButtons::Ok);
}

std::optional<MemberEntry> MemberActions::ActionTarget() {
    if (!m_window.inChannel()) return std::nullopt;
    // "Everybody" is the user himself, whom none of these actions is for.
    if (m_members.selectedIndex() == 0) {
        m_port.Beep();
        return std::nullopt;
    }
    return m_members.SelectedMember();
}

bool MemberActions::StillInChannel(const MemberEntry& target) const {
    // The dialog was modal, and the member list passes went on behind it:
    // the order goes only to a member the table still holds, and never
    // after this window left its channel meanwhile.
    return m_window.inChannel() && m_members.MemberAt(target.Path) != nullptr;
}

void MemberActions::SendRequest(const MemberEntry& target, const std::string& record,
                                AnswerKind kind) {
    if (TooLongToSend(m_port, record)) return;
    // Only a request that reached its mailbox waits for an answer.
    if (DeliverRecord(m_signOn.dataDir, target.Path, record).delivered()) m_pending.Expect(kind);
}

void MemberActions::Kick() {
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
    SendRequest(*target, KickRecord(choice->severity, m_window.mailboxPath(), kickText),
                AnswerKind::Kick);
}

void MemberActions::Withhold() {
    if (m_signOn.rights.canWithhold <= 0) return;
    std::optional<MemberEntry> target = ActionTarget();
    if (!target) return;
    std::optional<WithholdMode> mode = m_host.Dialogs().AskWithhold("Withhold - " + target->Nick);
    if (!mode || !StillInChannel(*target)) return;

    const char digit = static_cast<char>('0' + static_cast<int>(*mode));
    SendRequest(*target, HoldRecord(digit, m_window.mailboxPath()), AnswerKind::Withhold);
}

void MemberActions::Rename() {
    if (m_signOn.rights.canRename <= 0) return;
    std::optional<MemberEntry> target = ActionTarget();
    if (!target) return;
    std::optional<std::string> answer =
        m_port.AskText(kEnterNicknamePrompt, kNicknameTitle, target->Nick, std::nullopt);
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
        m_port.ShowMessage(kNicknameTooLong, kNicknameTitle, MessageIcon::Critical,
                           MessageButtons::Ok);
        return;
    }
    SendRequest(member, NickRecord(m_window.mailboxPath(), newNickname), AnswerKind::Rename);
}

UserMenuState MemberActions::menu() const {
    const UserRights& rights = m_signOn.rights;
    const bool memberSelected = m_members.OtherMemberSelected();
    UserMenuState menu;
    menu.ping = true;
    menu.whois = rights.checkUsername > 0;
    menu.kick = rights.kickLevel > 0 && memberSelected;
    menu.withhold = rights.canWithhold > 0 && memberSelected;
    menu.rename = rights.canRename > 0 && memberSelected;
    menu.bots = rights.manageBots > 0;
    return menu;
}

}  // namespace quorvel
