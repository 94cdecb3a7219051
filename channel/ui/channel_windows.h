#pragma once

// The program around the channel windows: it opens them for the main window,
// finds them by caption, and reaches all of them when the user's nickname
// changes. It lives as long as the main window it serves.

#include <string>
#include <vector>

#include "channel/channel_host.h"

namespace quorvel {

class ChatForm;
class ChatMDIForm;

class ChannelWindows : public ChannelHost {
  public:
    // Installs itself as the main window's way of opening channel windows.
    // dialogs are the kick and withhold dialogs, which live above this layer.
    ChannelWindows(ChatMDIForm& main, MemberDialogs& dialogs);
    ~ChannelWindows() override;
    ChannelWindows(const ChannelWindows&) = delete;
    ChannelWindows& operator=(const ChannelWindows&) = delete;

    // A channel window on channelDir, joined and shown; none when joining
    // did not succeed.
    ChatForm* Open(const std::string& channelDir);

    // The channel windows still in their channel, in the order they were loaded.
    std::vector<ChatForm*> Forms() const;

    bool FocusOtherWindowWithCaption(const std::string& caption, const void* self) override;
    void JoinChannelByName(const std::string& longName) override;
    void ChangeNickname(const std::string& proposal) override;
    MemberDialogs& Dialogs() override { return m_dialogs; }

  private:
    ChatMDIForm& m_main;
    MemberDialogs& m_dialogs;
};

}  // namespace quorvel
