#pragma once

// The control messages other copies leave in this window's member mailbox:
// the orders (PING, KICK, HOLD, NICK), which this copy checks, obeys and
// answers, and the answers (KREP, HELD, NREP) to the orders it sent. Plain
// lines and the reading of the mailbox stay with the window's receive loop.

#include <string>
#include <string_view>
#include <utility>

#include "channel/control_message.h"
#include "channel/kick_severity.h"
#include "channel/pending_answers.h"
#include "channel/sender_check.h"
#include "core/session/signon_state.h"
#include "core/user_port.h"

namespace quorvel {

// What the widget must do once a receive tick has returned.
enum class ReceiveOutcome { None, CloseWindow, CloseProgram };

// What the handler needs of the window whose mailbox the messages arrived in.
class ControlledWindow {
  public:
    virtual ~ControlledWindow() = default;
    // The window's channel directory and member mailbox, against which the
    // sender of an order is checked, and which an order names as its
    // reply path.
    virtual const std::string& channelDir() const = 0;
    virtual const std::string& mailboxPath() const = 0;
    // A modal this handler opens runs an event loop in which the window may
    // be left; nothing may be answered for it afterwards.
    virtual bool left() const = 0;
    virtual void ShowLine(std::string_view line) = 0;
    // Whether an answer is to a request the window sent and still waits
    // for; it waits no more then.
    [[nodiscard]] virtual bool AcceptAnswer(AnswerKind kind, std::string_view payload) = 0;
};

class ControlHandler {
  public:
    ControlHandler(SignOnState& signOn, UserPort& port, ControlledWindow& window);

    // Obeys or answers one control message. False when the tick must read
    // no further: a kick has been shown, whatever it leads to; outcome then
    // says what the widget does next.
    [[nodiscard]] bool Handle(const ControlMessage& message, ReceiveOutcome& outcome);

    // "Beep on ping": a ping beeps besides what the rights make it do.
    bool beepOnPing() const { return m_beepOnPing; }
    void SetBeepOnPing(bool beep) { m_beepOnPing = beep; }
    // True once after a ping reached the user (its line was shown).
    [[nodiscard]] bool TakePinged() { return std::exchange(m_pinged, false); }

    // What the orders obeyed so far made of the window: the severest kick
    // received, and whether a member withholds the user in the channel.
    KickSeverity highestKick() const { return m_highestKick; }
    bool withheld() const { return m_withheld; }

  private:
    void HandlePing(const std::string& payload);
    bool HandleKick(const std::string& payload, ReceiveOutcome& outcome);
    void HandleHold(const std::string& payload);
    void HandleHeld(const std::string& payload);
    void HandleNick(const std::string& payload);
    void HandleAnswer(AnswerKind kind, const std::string& shown, const std::string& payload,
                      const std::string& title);
    void Answer(const std::string& replyPath, const std::string& record);
    // Where a control message for this window arrived, for the sender check.
    SenderCheckPlace SenderPlace() const;

    SignOnState& m_signOn;
    UserPort& m_port;
    ControlledWindow& m_window;
    KickSeverity m_highestKick = KickSeverity::None;
    bool m_withheld = false;
    bool m_beepOnPing = false;
    bool m_pinged = false;
};

}  // namespace quorvel
