#include "frame/program_unload.h"

#include <algorithm>
#include <string>

#include "core/session/signon.h"

namespace quorvel {

bool ConfirmExit(UserPort& port, int channelWindows) {
    if (channelWindows <= 0) return true;
    const std::string channels = channelWindows == 1
                                     ? std::string("the channel")
                                     : "the " + std::to_string(channelWindows) + " channels";
    return port.ShowMessage("Exit Quorvel and leave " + channels + " you are in?", "Quorvel - Exit",
                            MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes;
}

ProgramUnload::ProgramUnload(SignOnState& state, UserPort& port) : m_state(state), m_port(port) {}

void ProgramUnload::Add(UnloadableWindow& window) {
    m_children.emplace_back(m_nextSerial++, &window);
}

void ProgramUnload::Remove(const UnloadableWindow& window) {
    std::erase_if(m_children, [&](const auto& child) { return child.second == &window; });
}

UnloadableWindow* ProgramUnload::Find(std::uint64_t serial) const {
    auto found = std::find_if(m_children.begin(), m_children.end(),
                              [&](const auto& child) { return child.first == serial; });
    return found == m_children.end() ? nullptr : found->second;
}

bool ProgramUnload::UnloadMainWindow(bool systemEnding) {
    if (m_signedOff) return true;
    // A child closing while the children are unloaded must not start a
    // second unload.
    if (m_unloading) return false;

    // The children as they were when the unload began; one that goes while
    // another is asked or unloaded is simply passed over.
    std::vector<std::uint64_t> serials;
    for (const auto& child : m_children) serials.push_back(child.first);

    for (std::uint64_t serial : serials) {
        UnloadableWindow* child = Find(serial);
        if (child == nullptr) continue;
        const bool mayUnload = child->QueryUnload(systemEnding);
        // A question's message box runs an event loop, in which a kick off
        // the chat may have ended the program already.
        if (m_signedOff) return true;
        if (!mayUnload) return false;
    }

    m_unloading = true;
    for (std::uint64_t serial : serials) {
        if (UnloadableWindow* child = Find(serial)) child->Unload();
    }

    SignOff(m_state, m_port);
    m_signedOff = true;
    return true;
}

}  // namespace quorvel
