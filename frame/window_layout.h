#pragma once

// Where the controls of the two kinds of child window go, in twips of the
// window's client area. The forms measure their client area and the sizes
// they keep, hand them in, and move their controls and their own frame to
// what comes back; every rule about the layout lives here.
//
// The measures the program's forms were drawn with count the frame in: a
// window width less 120 and a window height less 390 were the client area of
// a sizable child window. Here everything is said of the client area itself,
// so that a frame of any thickness leaves the controls where they belong.

#include <optional>

namespace quorvel {

struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const TwipRect&) const = default;
};

struct TwipSize {
    int width = 0;
    int height = 0;

    bool operator==(const TwipSize&) const = default;
};

enum class WindowShow { Normal, Minimized, Maximized };

inline constexpr int kInputLineHeight = 375;
inline constexpr int kSplitterWidth = 45;
// The grid's key picture column is always this wide.
inline constexpr int kKeyColumnWidth = 180;

// The channel list window's client area is at least this wide (1680 outside).
inline constexpr int kListWindowMinimumWidth = 1560;
// A channel window's client area is at least this high (1530 outside).
inline constexpr int kChannelWindowMinimumHeight = 1140;
// The member list never gets narrower; it starts 600 left of the outer edge.
inline constexpr int kMemberListMinimumWidth = 480;
// A window made narrower takes the width from the message area down to this,
// and only then from the member list.
inline constexpr int kMessageAreaMinimumWidth = 1200;

// What the channel list window holds when it is laid out.
struct ListWindowInput {
    TwipSize client;
    WindowShow show = WindowShow::Normal;
    int gridBoxHeight = 0;    // set by the last grid rewrite, so that every row shows
    int lobbyListHeight = 0;  // kept when the grid box leaves it no room
    int nameColumnWidth = 0;  // shrinks with a narrow window, never grows back by itself
};

struct ListWindowLayout {
    // The client size the window takes; only a window in its normal state
    // is resized, so for any other this is the size it was given.
    TwipSize client;
    TwipRect gridBox;
    TwipRect lobbyList;
    TwipRect inputLine;
    int nameColumnWidth = 0;
    int keyColumnWidth = 0;
    int topicColumnWidth = 0;

    bool operator==(const ListWindowLayout&) const = default;
};

// The whole channel list window, with its grid's column widths; nothing for
// a minimized window, whose controls are left as they are.
[[nodiscard]] std::optional<ListWindowLayout> LayoutListWindow(const ListWindowInput& input);

// What a channel window holds when it is laid out.
struct ChannelWindowInput {
    TwipSize client;
    WindowShow show = WindowShow::Normal;
    int splitterLeft = 0;
    // The client width the window was last laid out for; 0 before the first
    // layout. The message area takes what the window gained or lost since,
    // so a wider window gives the room to the messages, not to the names.
    int previousClientWidth = 0;
};

struct ChannelWindowLayout {
    // As in ListWindowLayout: changed only for a window in its normal state.
    TwipSize client;
    int splitterLeft = 0;
    TwipRect messageArea;
    TwipRect splitter;
    TwipRect memberList;
    TwipRect inputLine;

    bool operator==(const ChannelWindowLayout&) const = default;
};

// The whole channel window; nothing for a minimized one.
[[nodiscard]] std::optional<ChannelWindowLayout> LayoutChannelWindow(
    const ChannelWindowInput& input);

// The splitter bar put at x, the pointer's place in the client area, with
// the message area and the member list beside it. A window in its normal
// state grows rather than let the member list get narrower than its minimum;
// any other keeps its frame and the bar stops short instead.
[[nodiscard]] ChannelWindowLayout MoveSplitter(const ChannelWindowLayout& current, WindowShow show,
                                               int x);

// What the pointer is over while the splitter bar is dragged.
enum class DragOver { Window, InputLine, MemberList, MessageArea, Splitter };

// The client-area position a drag over a control hands to MoveSplitter,
// from the pointer's x in that control's own coordinates; nothing over the
// bar itself. Over the message area the bar lands 45 further right, as it
// always has.
[[nodiscard]] std::optional<int> SplitterDragPosition(const ChannelWindowLayout& layout,
                                                      DragOver over, int x);

}  // namespace quorvel
