#pragma once

// The channel windows of the main window: it opens them for the main window
// and draws for the engine's registry of them, which does the rest.

#include <string>
#include <vector>

#include "channel/channel_registry.h"

namespace quorvel {

class ChatForm;
class ChatMDIForm;

class ChannelWindows {
  public:
    // Installs itself as the main window's way of opening channel windows.
    // dialogs are the kick and withhold dialogs, which live above this layer.
    ChannelWindows(ChatMDIForm& main, MemberDialogs& dialogs);
    ~ChannelWindows();
    ChannelWindows(const ChannelWindows&) = delete;
    ChannelWindows& operator=(const ChannelWindows&) = delete;

    // A channel window on channelDir, joined and shown; none when joining
    // did not succeed.
    ChatForm* Open(const std::string& channelDir);

    // The channel windows still in their channel, in the order they were loaded.
    std::vector<ChatForm*> Forms() const;

    ChannelRegistry& Registry() { return m_registry; }

  private:
    void Focus(const ChannelWindow& window);

    ChatMDIForm& m_main;
    ChannelRegistry m_registry;
};

}  // namespace quorvel
