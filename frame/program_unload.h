#pragma once

// Closing the main window: every child window is asked first, and one
// refusal keeps everything open; otherwise every child is unloaded, and then
// the user is signed off. The main window keeps one of these for the whole
// run, and every child window it loads is registered here.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/session/signon_state.h"
#include "core/user_port.h"

namespace quorvel {

// The person asked to end the program: with channel windows open that
// closes every one of them, which no key undoes, so a slip of the keys
// (Ctrl+X meant as Cut) is asked about first. True when the program may end.
[[nodiscard]] bool ConfirmExit(UserPort& port, int channelWindows);

class UnloadableWindow {
  public:
    virtual ~UnloadableWindow() = default;

    // Asked of every child before any of them is unloaded. systemEnding: the
    // system is ending the program rather than the person. May show a
    // message box, in which other windows can come and go.
    [[nodiscard]] virtual bool QueryUnload(bool systemEnding) = 0;
    // Unloads the window for good; the window may be gone afterwards.
    virtual void Unload() = 0;
};

class ProgramUnload {
  public:
    ProgramUnload(SignOnState& state, UserPort& port);
    ProgramUnload(const ProgramUnload&) = delete;
    ProgramUnload& operator=(const ProgramUnload&) = delete;

    // A child in the order of loading; it must be removed before it is gone.
    void Add(UnloadableWindow& window);
    void Remove(const UnloadableWindow& window);

    // The whole unload. False when a child refused and everything stays
    // open, also when an unload is already running further up the stack.
    // Signs off at most once; after that it answers true at once.
    [[nodiscard]] bool UnloadMainWindow(bool systemEnding);

    // True while the children are being unloaded for good: a window that
    // refuses its own close lets this one through.
    bool unloading() const { return m_unloading; }
    bool signedOff() const { return m_signedOff; }

  private:
    UnloadableWindow* Find(std::uint64_t serial) const;

    SignOnState& m_state;
    UserPort& m_port;
    // Each child with a serial number that is never used again: asking one
    // child may remove another, and a new window may take its address.
    std::vector<std::pair<std::uint64_t, UnloadableWindow*>> m_children;
    std::uint64_t m_nextSerial = 1;
    bool m_unloading = false;
    bool m_signedOff = false;
};

}  // namespace quorvel
