#pragma once

// What the shared menus need around them, declared here so that the menus
// know no channel window: the program's own nickname change, and the items
// of the channel window they belong to. The channel layer implements both.

#include <optional>
#include <string>

namespace quorvel {

// What the menus need of the program around their window.
class MenuHost {
  public:
    virtual ~MenuHost() = default;

    // "/NICK " and "Change Nick...": the user's own nickname change (empty
    // proposal: ask). The host runs ChangeNick and hands the old nickname to
    // every open channel window through SetPendingRenameFrom.
    virtual void ChangeNickname(const std::string& proposal) = 0;
};

// Kick, Withhold and Rename as the selected member allows them.
struct MemberItems {
    bool kick = false;
    bool withhold = false;
    bool rename = false;

    bool operator==(const MemberItems&) const = default;
};

// What the menus need of the channel window they belong to.
class MenuChannel {
  public:
    virtual ~MenuChannel() = default;

    // The window's "Beep on ping" tick, by which its receive loop beeps; it
    // reads the stored setting while it loads.
    virtual bool beepOnPing() const = 0;
    virtual void SetBeepOnPing(bool beep) = 0;
    // "Private..." is ticked while the channel is private.
    virtual bool privateTicked() const = 0;
    // The member items as they are when the User menu opens.
    virtual MemberItems memberItems() const = 0;
    // The channel's directory, with its trailing backslash: "Add bot..."
    // makes the bot a member there too.
    virtual std::string channelDir() const = 0;
    // The selected member's mailbox, relative to the data directory, which
    // "Delete bot" deletes; none with nothing selected.
    virtual std::optional<std::string> selectedMailbox() const = 0;

    // The Channel menu's changes to the channel, and clearing the window.
    virtual void Topic() = 0;
    virtual void Private() = 0;
    virtual void ClearMessages() = 0;
    // The User menu's actions on the selected member.
    virtual void Ping() = 0;
    virtual void Whois() = 0;
    virtual void Kick() = 0;
    virtual void Withhold() = 0;
    virtual void Rename() = 0;
};

}  // namespace quorvel
