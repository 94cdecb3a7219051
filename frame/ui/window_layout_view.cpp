/*
 * Translates between Qt's sub-windows and the twip layout: window state, frame size and control
 * rectangles.
 */
#include "frame/ui/window_layout_view.h"

#include <QMdiSubWindow>

namespace quorvel {

WindowShow ShowOf(const QMdiSubWindow& window) {
    const Qt::WindowStates state = window.windowState();
    // Qt can set the minimized and maximized flags together; minimized wins.
    if (state & Qt::WindowMinimized) return WindowShow::Minimized;
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) return WindowShow::Maximized;
    return WindowShow::Normal;
}

void ResizeClient(QMdiSubWindow& window, const QWidget& client, QSize clientPixels) {
    // A 410 by 330 window around a 400 by 300 client has a 10 by 30 frame.
    const QSize frame = window.size() - client.size();
    const QSize wanted = clientPixels + frame;
    if (wanted != window.size()) window.resize(wanted);
}

QRect ToPixels(const TwipScale& scale, const TwipRect& rect) {
    return scale.Pixels(rect.left, rect.top, rect.width, rect.height);
}

}  // namespace quorvel
