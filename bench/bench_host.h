#pragma once

// The window host of a channel window that runs without the rest of the
// program: the drivers in bench/ need its engine and nothing it would ask
// the main window for.

#include <string>

#include "channel/channel_host.h"
#include "channel/channel_window.h"
#include "tests/support/scripted_dialogs.h"

namespace quorvel::bench {

class BenchHost : public ChannelHost {
  public:
    void WindowLoaded(ChannelWindow& /*window*/) override {}
    void WindowUnloaded(ChannelWindow& /*window*/) override {}
    bool FocusOtherWindowWithCaption(const std::string& /*caption*/,
                                     const void* /*self*/) override {
        return false;
    }
    void JoinChannelByName(const std::string& /*longName*/) override {}
    void ChangeNickname(const std::string& /*proposal*/) override {}
    MemberDialogs& Dialogs() override { return m_dialogs; }
    bool ProgramClosing() const override { return false; }

  private:
    test::ScriptedDialogs m_dialogs;
};

}  // namespace quorvel::bench
