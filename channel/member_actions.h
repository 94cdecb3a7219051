#pragma once

// The User menu of a channel window: ping and whois for the selected member,
// and the orders (kick, withhold, rename) that ask another member's copy to
// obey, with the answers those orders wait for.

#include <optional>
#include <string>
#include <string_view>

#include "channel/channel_host.h"
#include "channel/member_table.h"
#include "channel/pending_answers.h"
#include "core/session/signon_state.h"
#include "core/user_port.h"

namespace quorvel {

// The User menu as it is when it opens.
struct UserMenuState {
    bool ping = true;
    bool whois = false;
    bool kick = false;
    bool withhold = false;
    bool rename = false;
    bool bots = false;
};

// What the member actions need of the window they act from.
class ActingWindow {
  public:
    virtual ~ActingWindow() = default;
    // Joined and not yet left. A dialog is modal, and the window may leave
    // its channel while it is up.
    virtual bool inChannel() const = 0;
    // The window's member mailbox, the reply path every order carries.
    virtual const std::string& mailboxPath() const = 0;
    virtual void ShowLine(std::string_view line) = 0;
};

class MemberActions {
  public:
    MemberActions(SignOnState& signOn, UserPort& port, ChannelHost& host, MemberTable& members,
                  ActingWindow& window)
        : m_signOn(signOn), m_port(port), m_host(host), m_members(members), m_window(window) {}

    void Ping();
    void Whois();
    // Shift+Tab in the input line: whois, or a beep without the right.
    void ShiftTab();
    // The orders. Each one beeps on "Everybody", asks through its dialog,
    // and sends its record only to a member still in the channel when the
    // dialog has closed.
    void Kick();
    void Withhold();
    void Rename();

    UserMenuState menu() const;

    const PendingAnswers& pendingAnswers() const { return m_pending; }
    // Whether an answer is to an order sent and still waiting; it waits no
    // more then.
    [[nodiscard]] bool AcceptAnswer(AnswerKind kind, std::string_view payload) {
        return m_pending.Accept(kind, payload);
    }

  private:
    std::optional<MemberEntry> ActionTarget();
    bool StillInChannel(const MemberEntry& target) const;
    void SendRequest(const MemberEntry& target, const std::string& record, AnswerKind kind);

    SignOnState& m_signOn;
    UserPort& m_port;
    ChannelHost& m_host;
    MemberTable& m_members;
    ActingWindow& m_window;
    PendingAnswers m_pending;
};

}  // namespace quorvel
