/*
 * Builds the main window's title and the tray text from the unread window count; zero or less
 * gives the bare program name.
 */
#include "frame/unread_summary.h"

#include "core/text/texts.h"

namespace quorvel {

std::string MainWindowTitle(int unreadWindows) {
    return unreadWindows > 0 ? std::string(kUnreadMark) + kProgramName : kProgramName;
}

std::string TrayToolTip(int unreadWindows) {
    if (unreadWindows <= 0) return kProgramName;
    return std::string(kProgramName) + " - " + std::to_string(unreadWindows) +
           (unreadWindows == 1 ? " window" : " windows") + " with unread lines";
}

}  // namespace quorvel
