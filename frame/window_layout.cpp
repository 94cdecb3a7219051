#include "frame/window_layout.h"

#include <algorithm>

namespace quorvel {

namespace {

// Both windows leave a gap of two pixels between controls and one pixel
// above their first control.
constexpr int kControlGap = 30;
constexpr int kTopMargin = 15;
// The channel list window keeps one more pixel under its input line.
constexpr int kListBottomMargin = 15;

constexpr int kTopicColumnMinimum = 800;
// The topic column's test keeps more room free than the widths take: a
// window a little too narrow for the name column shrinks it rather than
// leave the topic cut at its right edge.
constexpr int kColumnsTestSlack = 120;
constexpr int kColumnsSlack = 90;

// The member list starts at least its minimum width left of the right edge.
int MemberListLimit(int clientWidth) { return clientWidth - kMemberListMinimumWidth; }

// The message area, the bar, the member list and the input line across the
// window, from the bar's place and the client width.
void PlaceAcross(ChannelWindowLayout& layout) {
    const int width = std::max(0, layout.client.width);
    const int left = layout.splitterLeft;
    const int listLeft = left + kSplitterWidth;
    layout.messageArea.left = 0;
    layout.messageArea.width = left;
    layout.splitter.left = left;
    layout.splitter.width = kSplitterWidth;
    layout.memberList.left = listLeft;
    layout.memberList.width = std::max(0, width - listLeft);
    layout.inputLine.left = 0;
    layout.inputLine.width = width;
}

}  // namespace

std::optional<ListWindowLayout> LayoutListWindow(const ListWindowInput& input) {
    // A minimized window shows none of its controls; its grid still updates
    // and is laid out when the window is restored.
    if (input.show == WindowShow::Minimized) return std::nullopt;
    const bool normal = input.show == WindowShow::Normal;

    ListWindowLayout layout;
    layout.client = input.client;
    int inputTop = std::max(0, layout.client.height - kInputLineHeight - kListBottomMargin);

    if (normal) layout.client.width = std::max(layout.client.width, kListWindowMinimumWidth);
    const int width = std::max(0, layout.client.width);

    layout.gridBox = {0, kTopMargin, width, std::max(0, input.gridBoxHeight)};

    // The topic column takes what the others leave. Once the name column had
    // to give way it stays as narrow: the person may have set it so.
    layout.keyColumnWidth = kKeyColumnWidth;
    const int nameWidth = std::max(0, input.nameColumnWidth);
    if (width - nameWidth - kKeyColumnWidth - kColumnsTestSlack > kTopicColumnMinimum) {
        layout.nameColumnWidth = nameWidth;
        layout.topicColumnWidth = width - nameWidth - kKeyColumnWidth - kColumnsSlack;
    } else {
        layout.topicColumnWidth = kTopicColumnMinimum;
        layout.nameColumnWidth =
            std::max(0, width - kTopicColumnMinimum - kKeyColumnWidth - kColumnsSlack);
    }

    // The lobby list takes the room between grid box and input line; with
    // none left it keeps its height and the window grows under it instead.
    const int listTop = layout.gridBox.top + layout.gridBox.height + kControlGap;
    int listHeight = std::max(0, input.lobbyListHeight);
    if (inputTop - listTop > 0) listHeight = std::max(0, inputTop - listTop - kControlGap);
    layout.lobbyList = {0, listTop, width, listHeight};

    inputTop = listTop + listHeight + kControlGap;
    layout.inputLine = {0, inputTop, width, kInputLineHeight};
    if (normal) layout.client.height = inputTop + kInputLineHeight + kListBottomMargin;
    return layout;
}

ChannelWindowLayout MoveSplitter(const ChannelWindowLayout& current, WindowShow show, int x) {
    ChannelWindowLayout layout = current;
    // The pointer sits a pixel into the bar.
    int left = std::max(0, x - kTopMargin);
    if (show != WindowShow::Normal) {
        // A maximized window cannot grow: the bar stops where the member
        // list keeps its width.
        left = std::min(left, std::max(0, MemberListLimit(layout.client.width) - kSplitterWidth));
    }
    layout.splitterLeft = left;
    const int listLeft = left + kSplitterWidth;
    if (show == WindowShow::Normal && listLeft > MemberListLimit(layout.client.width)) {
        layout.client.width = listLeft + kMemberListMinimumWidth;
    }
    PlaceAcross(layout);
    return layout;
}

std::optional<ChannelWindowLayout> LayoutChannelWindow(const ChannelWindowInput& input) {
    if (input.show == WindowShow::Minimized) return std::nullopt;
    const bool normal = input.show == WindowShow::Normal;

    ChannelWindowLayout layout;
    layout.client = input.client;
    if (normal) {
        layout.client.height = std::max(layout.client.height, kChannelWindowMinimumHeight);
    }

    // A window narrowed past the member list's minimum moves the bar to the
    // limit; the bar's own width then pushes the list past it, and the
    // window grows by those two pixels.
    int splitterLeft = input.splitterLeft;
    if (input.previousClientWidth > 0 && input.previousClientWidth != layout.client.width) {
        const int moved = splitterLeft + layout.client.width - input.previousClientWidth;
        splitterLeft = std::max(std::min(splitterLeft, kMessageAreaMinimumWidth), moved);
    }
    int x = splitterLeft + kTopMargin;
    if (splitterLeft + kSplitterWidth > MemberListLimit(layout.client.width)) {
        x = MemberListLimit(layout.client.width);
    }
    layout = MoveSplitter(layout, input.show, x);

    // The message area and the member list share the height above the
    // input line; a window too low for it keeps them at none.
    const int above = kTopMargin + kControlGap;
    const int listHeight = std::max(0, layout.client.height - kInputLineHeight - above);
    const int inputTop = listHeight + above;
    if (normal) layout.client.height = inputTop + kInputLineHeight;

    layout.inputLine.top = inputTop;
    layout.inputLine.height = kInputLineHeight;
    layout.messageArea.top = kTopMargin;
    layout.messageArea.height = listHeight;
    layout.memberList.top = kTopMargin;
    layout.memberList.height = listHeight;
    // The bar reaches far above and below the client area, so it covers its
    // full height whatever the window's size.
    layout.splitter.top = -layout.client.height;
    layout.splitter.height = 3 * layout.client.height;
    return layout;
}

std::optional<int> SplitterDragPosition(const ChannelWindowLayout& layout, DragOver over, int x) {
    switch (over) {
        case DragOver::Window:
            return x;
        case DragOver::InputLine:
            return x + layout.inputLine.left;
        case DragOver::MemberList:
            return x + layout.memberList.left;
        case DragOver::MessageArea:
            return x + layout.messageArea.left + kSplitterWidth;
        case DragOver::Splitter:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace quorvel
