/*
 * Decides how a signal ends the program; a wait, once noted, is never cleared.
 */
#include "core/session/ending_signal.h"

namespace quorvel {

SignalAct EndingSignals::Take(bool windowsUp, bool nicknameClaimed) {
    if (windowsUp) return SignalAct::Unload;
    if (!nicknameClaimed) return SignalAct::EndAtOnce;
    m_waiting = true;
    return SignalAct::Wait;
}

}  // namespace quorvel
