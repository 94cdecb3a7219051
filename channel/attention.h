#pragma once

// Which arriving lines call for the person's attention, and the unread mark a
// window carries until it is looked at. A window in front of the person needs
// neither; one behind others, or a program that is not in front, gets a
// desktop notice and a mark on its caption and in the Window menu.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/text_encoding.h"

namespace quorvel {

enum class Attention {
    None,
    Private,  // a line only this user was sent: "*nick* text"
    Ping,     // somebody pinged this user
    Named,    // a line from someone else that names this user
};

// What a line that the receive loop shows asks for. nickname is the user's
// own; it is looked for as a whole word without regard to case, and the
// user's own lines read back (an action starts with the nickname) never
// count. Letter case is that of the root's encoding.
Attention ClassifyArrivedLine(std::string_view line, std::string_view nickname,
                              TextEncoding encoding = TextEncoding::kWindows1252);

// True when word occurs in text as a whole word (not inside a longer run of
// letters, digits or "_"), compared without regard to case.
bool ContainsWord(std::string_view text, std::string_view word,
                  TextEncoding encoding = TextEncoding::kWindows1252);

struct AttentionDecision {
    bool notify = false;  // a desktop notice
    bool mark = false;    // the window's unread mark goes up

    bool operator==(const AttentionDecision&) const = default;
};

class UnreadMark {
  public:
    // A line that asks for attention arrived. Nothing happens while the
    // window is in front of the person; notices only when they are on,
    // while the mark goes up regardless, since it stays inside the program.
    [[nodiscard]] AttentionDecision Arrived(Attention attention, bool windowActive,
                                            bool notificationsOn);
    // The person has looked at the window. True when a mark came down.
    [[nodiscard]] bool Viewed();
    bool unread() const { return m_unread; }

  private:
    bool m_unread = false;
};

// The caption with the unread mark in front while there is one.
std::string MarkedCaption(const std::string& caption, bool unread);

// The text of the desktop notice for a line of the channel.
std::string AttentionTitle(Attention attention, const std::string& channelName);

// A desktop notice for a line that asked for the person's attention.
struct AttentionNotice {
    std::string title;
    std::string text;

    bool operator==(const AttentionNotice&) const = default;
};

// The attention state of one channel window: the lines that asked for the
// person's attention since the widget last looked, and the unread mark.
class ChannelAttention {
  public:
    // A line was shown; one that asks for nothing is not kept.
    void NoteArrival(Attention attention, const std::string& line);
    // What arrived since the last call, weighed against whether the window
    // is in front of the person. Sets the unread mark; a notice when one is
    // to be shown. channelName goes into the notice's title.
    [[nodiscard]] std::optional<AttentionNotice> Take(bool windowActive, bool notificationsOn,
                                                      const std::string& channelName);
    // The person looked at the window. True when the mark came down.
    [[nodiscard]] bool Viewed() { return m_unread.Viewed(); }
    bool unread() const { return m_unread.unread(); }

  private:
    std::vector<std::pair<Attention, std::string>> m_arrivals;
    UnreadMark m_unread;
};

}  // namespace quorvel
