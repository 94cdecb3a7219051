#pragma once

// Where the font window's changes land: the channel list window and the
// channel windows, each found by the channel directory the engine names.

#include "dialogs/font_settings.h"

namespace quorvel {

class ChannelWindows;
class ChatMDIForm;

class QtFontTargets : public FontTargets {
  public:
    QtFontTargets(ChatMDIForm& main, ChannelWindows& windows) : m_main(main), m_windows(windows) {}

    void ApplyToChannelList(const FontAttributes& grid, const FontAttributes& input,
                            const FontAttributes& names) override;
    void ApplyToChannelWindow(const std::string& channelDir, const FontAttributes& messages,
                              const FontAttributes& names, const FontAttributes& input) override;

  private:
    ChatMDIForm& m_main;
    ChannelWindows& m_windows;
};

}  // namespace quorvel
