#pragma once

// What the main window and the tray say about channel windows with lines the
// person has not looked at yet: a window behind others, or the whole program
// behind another, would otherwise keep them to itself.

#include <string>

namespace quorvel {

// "Quorvel", or "(*) Quorvel" while some window holds unread lines: the same
// mark a channel window's own caption carries.
[[nodiscard]] std::string MainWindowTitle(int unreadWindows);

// "Quorvel", or "Quorvel - 2 windows with unread lines".
[[nodiscard]] std::string TrayToolTip(int unreadWindows);

}  // namespace quorvel
