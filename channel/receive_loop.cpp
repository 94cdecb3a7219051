// The receive loop: every record other copies appended to this window's
// member mailbox, plain lines and control messages.

#include <algorithm>
#include <optional>

#include "channel/channel_window.h"
#include "channel/control_message.h"
#include "channel/sender_check.h"
#include "core/nickname.h"
#include "core/signon.h"
#include "core/store.h"

namespace quorvel {

namespace {

// Keeps the flag up for the whole tick, including every modal the tick opens,
// whichever way the tick ends.
class ReceiveGuard {
  public:
    explicit ReceiveGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~ReceiveGuard() { m_flag = false; }
    ReceiveGuard(const ReceiveGuard&) = delete;
    ReceiveGuard& operator=(const ReceiveGuard&) = delete;

  private:
    bool& m_flag;
};

bool IsDigitIn(char c, char low, char high) { return c >= low && c <= high; }

}  // namespace

ReceiveOutcome ChannelWindow::ReceiveTick() {
    // A modal of this very loop runs a nested event loop in which the timer
    // fires again; the inner tick must neither read past a KICK whose notice
    // is still up nor read a record the outer tick is handling.
    if (m_receiving || !m_joined) return ReceiveOutcome::None;
    ReceiveGuard guard(m_receiving);
    m_state.MailboxFile.revalidate();

    ReceiveOutcome outcome = ReceiveOutcome::None;
    // A zero-length record carries nothing; passing over it within the tick
    // keeps a run of them from holding back what follows by a tick each.
    while (std::optional<std::string> record = ReadNextRecord(m_state.MailboxFile)) {
        if (record->empty()) continue;
        if (!HandleRecord(*record, outcome)) break;
        // The window may have left while a modal of this tick was up (the
        // system ending the program); nothing more is read then.
        if (m_left) return ReceiveOutcome::None;
    }
    return outcome;
}

bool ChannelWindow::HandleRecord(const std::string& record, ReceiveOutcome& outcome) {
    if (record.front() != kEsc) {
        ShowLine(record);
        return true;
    }
    std::optional<ControlMessage> message = SplitControlMessage(record);
    if (!message) return true;
    const std::string& code = message->code;
    const std::string& payload = message->payload;
    if (code == "PING") {
        HandlePing(payload);
    } else if (code == "KICK") {
        return HandleKick(payload, outcome);
    } else if (code == "KREP") {
        HandleAnswer(AnswerKind::Kick, VisibleText(payload), payload, "Quorvel - Kicked");
    } else if (code == "HOLD") {
        HandleHold(payload);
    } else if (code == "HELD") {
        HandleHeld(payload);
    } else if (code == "NICK") {
        HandleNick(payload);
    } else if (code == "NREP") {
        HandleAnswer(AnswerKind::Rename, VisibleText(payload), payload, "Quorvel - Nick change");
    }
    return true;
}

SenderCheckPlace ChannelWindow::SenderPlace() const {
    return SenderCheckPlace{m_signOn.dataDir, m_signOn.adminFile, m_state.ChannelDir};
}

void ChannelWindow::Answer(const std::string& replyPath, const std::string& record) {
    DeliverRecord(m_signOn.dataDir, replyPath, record);
}

void ChannelWindow::HandlePing(const std::string& payload) {
    std::size_t sub = payload.find(kSub);
    if (sub == std::string::npos) return;
    const std::string replyPath = payload.substr(0, sub);
    if (!IsValidReplyPath(replyPath)) return;

    if (m_signOn.rights.pingResponse <= 0) {
        ShowLine("Ping, Pong!");
        m_port.Beep();
    } else {
        ShowLine("Ping, Pong: " + payload.substr(sub + 1));
    }
    if (m_beepOnPing) m_port.Beep();
    Answer(replyPath, "Pong: " + m_signOn.nickname);
}

bool ChannelWindow::HandleKick(const std::string& payload, ReceiveOutcome& outcome) {
    std::size_t sub = payload.find(kSub);
    if (payload.empty() || !IsDigitIn(payload.front(), '1', '5') || sub == std::string::npos) {
        return true;
    }
    const int severity = payload.front() - '0';
    const std::string replyPath = payload.substr(1, sub - 1);
    // The texts of another copy reach message boxes only in their visible
    // form, like every received line.
    const std::string kickText = payload.substr(sub + 1);
    if (!SenderMayAsk(SenderPlace(), replyPath, AskedObedience::Kick, severity)) {
        return true;
    }

    if (m_signOn.rights.cantBeKicked > 0) {
        Answer(replyPath, AnswerRecord("KREP", m_signOn.nickname + " can't be kicked"));
        m_port.ShowMessage(VisibleText(kickText), "Quorvel - Kick", MessageIcon::Exclamation,
                           MessageButtons::Ok);
        return true;
    }

    m_state.KickSeverity =
        std::max<std::int16_t>(m_state.KickSeverity, static_cast<std::int16_t>(severity));
    m_port.ShowKickNotice(VisibleText(kickText));
    if (m_left) return false;
    Answer(replyPath, AnswerRecord("KREP", m_signOn.nickname + "'s kick was successful"));
    // The highest severity received so far counts, not this message's.
    if (m_state.KickSeverity >= 3) {
        outcome = ReceiveOutcome::CloseProgram;
    } else if (m_state.KickSeverity == 2) {
        outcome = ReceiveOutcome::CloseWindow;
    }
    return false;
}

void ChannelWindow::HandleHold(const std::string& payload) {
    if (payload.empty() || !IsDigitIn(payload.front(), '1', '3')) return;
    const std::string replyPath = payload.substr(1);
    if (!SenderMayAsk(SenderPlace(), replyPath, AskedObedience::Withhold, 0)) {
        return;
    }

    char status = '0';
    if (m_signOn.rights.cantBeWithheld <= 0) {
        switch (payload.front()) {
            case '1':
                status = m_state.Withheld ? '2' : '3';
                break;
            case '2':
                m_state.Withheld = true;
                status = '2';
                break;
            default:
                m_state.Withheld = false;
                status = '3';
                break;
        }
    }
    Answer(replyPath, AnswerRecord("HELD", std::string(1, status) + m_signOn.nickname));
}

void ChannelWindow::HandleHeld(const std::string& payload) {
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

void ChannelWindow::HandleAnswer(AnswerKind kind, const std::string& shown,
                                 const std::string& payload, const std::string& title) {
    if (!m_pending.Accept(kind, payload)) return;
    m_port.ShowMessage(shown, title, MessageIcon::Information, MessageButtons::Ok);
}

void ChannelWindow::HandleNick(const std::string& payload) {
    std::size_t sub = payload.find(kSub);
    if (sub == std::string::npos) return;
    const std::string replyPath = payload.substr(0, sub);
    if (!SenderMayAsk(SenderPlace(), replyPath, AskedObedience::Rename, 0)) {
        return;
    }

    if (m_signOn.rights.cantBeRenamed > 0) {
        Answer(replyPath, AnswerRecord("NREP", m_signOn.nickname + " can't be renamed"));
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
    bool renamed =
        newNickname.size() <= kLongestNickname && RenameLineFits(oldNickname, newNickname);
    if (renamed) {
        m_signOn.nickname = newNickname;
        if (!RewriteMailboxHeader(m_signOn).written()) {
            m_signOn.nickname = oldNickname;
            static_cast<void>(RewriteMailboxHeader(m_signOn));
            renamed = false;
        }
    }
    Answer(replyPath, AnswerRecord("NREP", renamed ? oldNickname + " is now know as " + newNickname
                                                   : oldNickname + " can't be renamed"));
}

}  // namespace quorvel
