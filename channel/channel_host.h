#pragma once

// What a channel window asks of the program around it: the registry of the
// open channel windows, which the main window keeps. The nickname change is
// the shared menus' too, so it is theirs (MenuHost).

#include <string>

#include "channel/member_dialogs.h"
#include "frame/menu_host.h"

namespace quorvel {

class ChannelWindow;

class ChannelHost : public MenuHost {
  public:
    // Every window reports its loading and its unloading, so that the host
    // knows the loaded windows in the order they were loaded.
    virtual void WindowLoaded(ChannelWindow& window) = 0;
    virtual void WindowUnloaded(ChannelWindow& window) = 0;

    // Goes through the loaded windows in the order they were loaded; the first
    // one other than self whose caption equals caption gets the focus.
    // True when there was one.
    virtual bool FocusOtherWindowWithCaption(const std::string& caption, const void* self) = 0;

    // "/JOIN ": join or create the channel of that long name (empty: ask).
    virtual void JoinChannelByName(const std::string& longName) = 0;

    // The kick and withhold dialogs the User menu opens.
    virtual MemberDialogs& Dialogs() = 0;

    // True while the main window unloads its children for good; they have
    // all been asked already.
    virtual bool ProgramClosing() const = 0;
};

}  // namespace quorvel
