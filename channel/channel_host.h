#pragma once

// What a channel window asks of the program around it. The main window
// implements it; it knows every loaded window and owns the sign-on state.

#include <string>

#include "channel/member_dialogs.h"

namespace quorvel {

class ChannelHost {
  public:
    virtual ~ChannelHost() = default;

    // Goes through the loaded windows in the order they were loaded; the first
    // one other than self whose caption equals caption gets the focus.
    // True when there was one.
    virtual bool FocusOtherWindowWithCaption(const std::string& caption, const void* self) = 0;

    // "/JOIN ": join or create the channel of that long name (empty: ask).
    virtual void JoinChannelByName(const std::string& longName) = 0;

    // "/NICK ": the user's own nickname change (empty proposal: ask). The host
    // runs ChangeNick and hands the old nickname to every open channel window
    // through SetPendingRenameFrom.
    virtual void ChangeNickname(const std::string& proposal) = 0;

    // The kick and withhold dialogs the User menu opens.
    virtual MemberDialogs& Dialogs() = 0;
};

}  // namespace quorvel
