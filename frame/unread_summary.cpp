#include "frame/unread_summary.h"

namespace quorvel {

std::string MainWindowTitle(int unreadWindows) {
    return unreadWindows > 0 ? "(*) Quorvel" : "Quorvel";
}

std::string TrayToolTip(int unreadWindows) {
    if (unreadWindows <= 0) return "Quorvel";
    return "Quorvel - " + std::to_string(unreadWindows) +
           (unreadWindows == 1 ? " window" : " windows") + " with unread lines";
}

}  // namespace quorvel
