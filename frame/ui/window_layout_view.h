#pragma once

// What the two kinds of child window need to apply a layout the engine
// worked out in twips: their state as the layout knows it, the frame fitted
// to a client size, and a control's place in pixels.

#include <QRect>
#include <QSize>

#include "core/ui/twip_scale.h"
#include "frame/window_layout.h"

class QMdiSubWindow;
class QWidget;

namespace quorvel {

[[nodiscard]] WindowShow ShowOf(const QMdiSubWindow& window);

// Sizes the window's frame so that its client widget gets the client size;
// only ever asked for a window in its normal state.
void ResizeClient(QMdiSubWindow& window, const QWidget& client, QSize clientPixels);

[[nodiscard]] QRect ToPixels(const TwipScale& scale, const TwipRect& rect);

}  // namespace quorvel
