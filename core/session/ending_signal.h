#pragma once

// What a signal that asks the program to end (SIGTERM, SIGINT, SIGHUP) does,
// by how far the copy has come. Before the nickname is claimed nothing has
// been written, so the program simply ends; once it is claimed, the ending
// waits until sign-on is through and then signs off, so the mailbox is never
// left behind; with the windows up, the main window's unload ends it.

namespace quorvel {

enum class SignalAct {
    Unload,     // the main window unloads, signing off as it does
    EndAtOnce,  // nothing to undo: the program ends there and then
    Wait,       // sign-on still holds the claim: sign off once it returns
};

class EndingSignals {
  public:
    // One signal. windowsUp: the main window stands; nicknameClaimed: the
    // personal mailbox is open.
    [[nodiscard]] SignalAct Take(bool windowsUp, bool nicknameClaimed);
    // A signal came while sign-on held its claim: the copy signs off as soon
    // as sign-on has returned.
    [[nodiscard]] bool EndAfterSignOn() const { return m_waiting; }

  private:
    bool m_waiting = false;
};

}  // namespace quorvel
