// The control messages of the receive loop: the orders other copies give
// this one, and the answers to the orders this one gave.

#include <algorithm>
#include <optional>

#include "channel/channel_state.h"
#include "channel/control_handler.h"
#include "channel/sender_check.h"
#include "core/session/signon.h"
#include "core/text/nickname.h"
#include "core/text/texts.h"
#include "store/store.h"

namespace quorvel {

namespace {

bool IsDigitIn(char c, char low, char high) { return c >= low && c <= high; }

}  // namespace

ControlHandler::ControlHandler(SignOnState& signOn, UserPort& port, ControlledWindow& window)
    : m_signOn(signOn), m_port(port), m_window(window) {}

bool ControlHandler::Handle(const ControlMessage& message, ReceiveOutcome& outcome) {
    const std::string& code = message.code;
    const std::string& payload = message.payload;
    if (code == kPingCode) {
        HandlePing(payload);
    } else if (code == kKickCode) {
        return HandleKick(payload, outcome);
    } else if (code == kKickAnswerCode) {
        HandleAnswer(AnswerKind::Kick, VisibleText(payload), payload, "Quorvel - Kicked");
    } else if (code == kHoldCode) {
        HandleHold(payload);
    } else if (code == kHoldAnswerCode) {
        HandleHeld(payload);
    } else if (code == kNickCode) {
        HandleNick(payload);
    } else if (code == kNickAnswerCode) {
        // The answer's words are kept as every copy sends them; the person
        // reads them spelt right.
        std::string shown = VisibleText(payload);
        if (const std::size_t at = shown.find(kRenameAnswerWords); at != std::string::npos) {
            shown.replace(at, kRenameAnswerWords.size(), kRenameAnnouncementWords);
        }
        HandleAnswer(AnswerKind::Rename, shown, payload, "Quorvel - Nick change");
    }
    return true;
}

SenderCheckPlace ControlHandler::SenderPlace() const {
    return SenderCheckPlace{m_signOn.dataDir, m_signOn.adminFile, m_window.channelDir(),
                            m_window.mailboxPath()};
}

void ControlHandler::Answer(const std::string& replyPath, const std::string& record) {
    DeliverRecord(m_signOn.dataDir, replyPath, record);
}

void ControlHandler::HandlePing(const std::string& payload) {
    std::size_t sub = payload.find(kSub);
    if (sub == std::string::npos) return;
    const std::string replyPath = payload.substr(0, sub);
    if (!IsValidReplyPath(replyPath)) return;

    if (m_signOn.rights.pingResponse <= 0) {
        m_window.ShowLine(kPinged);
        m_port.Beep();
    } else {
        m_window.ShowLine(kPingedBy + payload.substr(sub + 1));
    }
    m_pinged = true;
    if (m_beepOnPing) m_port.Beep();
    Answer(replyPath, "Pong: " + m_signOn.nickname);
}

bool ControlHandler::HandleKick(const std::string& payload, ReceiveOutcome& outcome) {
    std::size_t sub = payload.find(kSub);
    const std::optional<KickSeverity> severity =
        payload.empty() ? std::nullopt : SeverityFromDigit(payload.front());
    if (!severity || sub == std::string::npos) return true;
    const std::string replyPath = payload.substr(1, sub - 1);
    // The texts of another copy reach message boxes only in their visible
    // form, like every received line.
    const std::string kickText = payload.substr(sub + 1);
    if (!SenderMayAsk(SenderPlace(), replyPath, AskedObedience::Kick, *severity)) {
        return true;
    }

    if (m_signOn.rights.cantBeKicked > 0) {
        Answer(replyPath, AnswerRecord(kKickAnswerCode, m_signOn.nickname + kCannotBeKicked));
        m_port.ShowMessage(VisibleText(kickText), "Quorvel - Kick", MessageIcon::Exclamation,
                           MessageButtons::Ok);
        return true;
    }

    m_highestKick = std::max(m_highestKick, *severity);
    m_port.ShowKickNotice(VisibleText(kickText));
    if (m_window.left()) return false;
    Answer(replyPath, AnswerRecord(kKickAnswerCode, m_signOn.nickname + kKickSucceeded));
    // The highest severity received so far counts, not this message's.
    if (ClosesProgram(m_highestKick)) {
        outcome = ReceiveOutcome::CloseProgram;
    } else if (ClosesWindow(m_highestKick)) {
        outcome = ReceiveOutcome::CloseWindow;
    }
    return false;
}

void ControlHandler::HandleHold(const std::string& payload) {
    // Only the modes the withhold dialog sends are answered: any other
    // digit would come back as a status the asker's box would show as if it
    // meant something ("can't be withheld" for 0).
    if (payload.empty() || !IsDigitIn(payload.front(), '1', '3')) return;
    const std::string replyPath = payload.substr(1);
    if (!SenderMayAsk(SenderPlace(), replyPath, AskedObedience::Withhold)) {
        return;
    }

    char status = '0';
    if (m_signOn.rights.cantBeWithheld <= 0) {
        switch (payload.front()) {
            case '1':
                status = m_withheld ? '2' : '3';
                break;
            case '2':
                m_withheld = true;
                status = '2';
                break;
            default:  // '3', the only mode left
                m_withheld = false;
                status = '3';
                break;
        }
    }
    Answer(replyPath, AnswerRecord(kHoldAnswerCode, std::string(1, status) + m_signOn.nickname));
}

void ControlHandler::HandleHeld(const std::string& payload) {
    if (payload.empty()) return;
    const char* word = nullptr;
    switch (payload.front()) {
        case '0':
            word = "can't be";
            break;
        case '2':
            word = "is";
            break;
        case '3':
            word = "is not";
            break;
        default:
            return;
    }
    HandleAnswer(AnswerKind::Withhold, VisibleText(payload.substr(1)) + " " + word + " withheld",
                 payload, "Quorvel - Withhold");
}

void ControlHandler::HandleAnswer(AnswerKind kind, const std::string& shown,
                                  const std::string& payload, const std::string& title) {
    if (!m_window.AcceptAnswer(kind, payload)) return;
    m_port.ShowMessage(shown, title, MessageIcon::Information, MessageButtons::Ok);
}

void ControlHandler::HandleNick(const std::string& payload) {
    std::size_t sub = payload.find(kSub);
    if (sub == std::string::npos) return;
    const std::string replyPath = payload.substr(0, sub);
    if (!SenderMayAsk(SenderPlace(), replyPath, AskedObedience::Rename)) {
        return;
    }

    if (m_signOn.rights.cantBeRenamed > 0) {
        Answer(replyPath, AnswerRecord(kNickAnswerCode, m_signOn.nickname + kCannotBeRenamed));
        return;
    }
    // The new name comes from another copy: it is put into nickname form.
    // Nothing sends an empty one, and an empty one would leave this user
    // without a name everywhere.
    const std::string newNickname = SanitiseNick(payload.substr(sub + 1));
    if (newNickname.empty()) return;
    const std::string oldNickname = m_signOn.nickname;
    // A name the header or the lines that carry it cannot hold is refused
    // whole rather than cut, and so is one the header could not take: the
    // answer never claims a change the other copies will not see.
    // So is a name another signed-on user has: two users under one name
    // pass for each other.
    bool renamed = newNickname.size() <= kLongestNickname &&
                   RenameLineFits(oldNickname, newNickname) &&
                   !NicknameInUse(m_signOn, newNickname);
    // The answer says no when the header would not take the new name.
    if (renamed) renamed = m_signOn.TakeNickname(newNickname);
    Answer(replyPath,
           AnswerRecord(kNickAnswerCode,
                        renamed ? oldNickname + std::string(kRenameAnswerWords) + newNickname
                                : oldNickname + kCannotBeRenamed));
}

}  // namespace quorvel
