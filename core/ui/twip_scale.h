#pragma once

// Twips to pixels at the real resolution of the screen a window is on: the
// layouts are worked out in twips, 1440 to the inch, and only the widgets
// that apply them need to know how many pixels that is.

#include <QRect>
#include <QSize>

class QWidget;

namespace quorvel {

class TwipScale {
  public:
    explicit TwipScale(double dotsPerInch);

    // The scale of the screen the widget is on (the primary screen while it
    // is on none yet).
    static TwipScale Of(const QWidget& widget);

    [[nodiscard]] int Pixels(int twips) const;
    [[nodiscard]] int Twips(int pixels) const;
    [[nodiscard]] QSize Twips(QSize pixels) const;
    [[nodiscard]] QSize Pixels(QSize twips) const;
    // Edges are rounded rather than sizes, so that controls that touch in
    // twips touch in pixels too.
    [[nodiscard]] QRect Pixels(int left, int top, int width, int height) const;

  private:
    double m_dotsPerInch;
};

}  // namespace quorvel
