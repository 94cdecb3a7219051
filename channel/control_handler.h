#pragma once

// The control messages other copies leave in this window's member mailbox:
// the orders (PING, KICK, HOLD, NICK), which this copy checks, obeys and
// answers, and the answers (KREP, HELD, NREP) to the orders it sent. Plain
// lines and the reading of the mailbox stay with the window's receive loop.

#include <string>
#include <utility>

#include "channel/channel_state.h"
#include "channel/control_message.h"
#include "channel/message_area.h"
#include "channel/pending_answers.h"
#include "channel/sender_check.h"
#include "core/session/signon_state.h"
#include "core/user_port.h"

namespace quorvel {

// What the widget must do once a receive tick has returned.
enum class ReceiveOutcome { None, CloseWindow, CloseProgram };

class ControlHandler {
  public:
    // windowLeft is the window's own flag: a modal this handler opens runs
    // an event loop in which the window may be left, and nothing may be
    // answered for it afterwards.
    ControlHandler(SignOnState& signOn, UserPort& port, ChannelState& channel,
                   MessageArea& messages, PendingAnswers& pending, const bool& windowLeft);

    // Obeys or answers one control message. False when the tick must read
    // no further: a kick has been shown, whatever it leads to; outcome then
    // says what the widget does next.
    [[nodiscard]] bool Handle(const ControlMessage& message, ReceiveOutcome& outcome);

    // "Beep on ping": a ping beeps besides what the rights make it do.
    bool beepOnPing() const { return m_beepOnPing; }
    void SetBeepOnPing(bool beep) { m_beepOnPing = beep; }
    // True once after a ping reached the user (its line was shown).
    [[nodiscard]] bool TakePinged() { return std::exchange(m_pinged, false); }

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
    ChannelState& m_channel;
    MessageArea& m_messages;
    PendingAnswers& m_pending;
    const bool& m_windowLeft;
    bool m_beepOnPing = false;
    bool m_pinged = false;
};

}  // namespace quorvel
