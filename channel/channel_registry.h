#pragma once

// The open channel windows of one signed-on copy, in the order they were
// loaded: the duplicate check of joining, and the commands that reach beyond
// one window ("/JOIN ", "/NICK ") go through here.

#include <functional>
#include <string>
#include <vector>

#include "channel/channel_host.h"
#include "core/channels/channel_store.h"
#include "core/session/signon_state.h"
#include "core/user_port.h"
#include "frame/program_unload.h"

namespace quorvel {

class ChannelRegistry : public ChannelHost {
  public:
    // opener makes a channel window on a channel directory; program tells
    // whether the main window is unloading; dialogs are the kick and
    // withhold dialogs, which live above this layer.
    ChannelRegistry(SignOnState& signOn, UserPort& port, ChannelWindowOpener& opener,
                    const ProgramUnload& program, MemberDialogs& dialogs);
    ChannelRegistry(const ChannelRegistry&) = delete;
    ChannelRegistry& operator=(const ChannelRegistry&) = delete;

    // The windows still in their channel or joining it, in the order of loading.
    std::vector<ChannelWindow*> Windows() const;

    // How a window is brought to the front; the widgets set it, and without
    // it the duplicate check still finds the window but shows nothing.
    void SetFocusWindow(std::function<void(ChannelWindow&)> focus) {
        m_focusWindow = std::move(focus);
    }

    void WindowLoaded(ChannelWindow& window) override;
    void WindowUnloaded(ChannelWindow& window) override;
    bool FocusOtherWindowWithCaption(const std::string& caption, const void* self) override;
    void JoinChannelByName(const std::string& longName) override;
    void ChangeNickname(const std::string& proposal) override;
    MemberDialogs& Dialogs() override { return m_dialogs; }
    bool ProgramClosing() const override { return m_program.unloading(); }

  private:
    SignOnState& m_signOn;
    UserPort& m_port;
    ChannelWindowOpener& m_opener;
    const ProgramUnload& m_program;
    MemberDialogs& m_dialogs;
    std::vector<ChannelWindow*> m_windows;
    std::function<void(ChannelWindow&)> m_focusWindow;
};

}  // namespace quorvel
