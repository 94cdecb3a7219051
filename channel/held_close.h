#pragma once

// A window whose engine calls may open modal prompts runs nested event loops,
// and whatever closes the window in one of them must not delete it under the
// calls still on the stack. HeldClose counts those calls and holds such a
// close until the outermost of them has returned.

namespace quorvel {

class HeldClose {
  public:
    void Enter() { ++m_depth; }
    // Leaves one call; true when a close was held and this was the last call
    // on the stack: the window closes now.
    [[nodiscard]] bool Leave();
    // Leaves the call that is the close itself, which goes on to close, or
    // refuse, on its own: a close held meanwhile is swallowed by it.
    void LeaveWithinClose() { --m_depth; }
    // A close that arrives now: true when it may go ahead; false when a call
    // is still on the stack, and the close is held until that one returns.
    [[nodiscard]] bool Arrive();

  private:
    int m_depth = 0;
    bool m_held = false;
};

}  // namespace quorvel
