/*
 * Converts between twips and pixels by one resolution fixed at construction, so a scale from Of no
 * longer fits once its widget moves to a screen of another resolution.
 */
#include "core/ui/twip_scale.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace quorvel {

namespace {

constexpr double kTwipsPerInch = 1440.0;
// What a screen that tells nothing of itself is taken to have.
constexpr double kFallbackDotsPerInch = 96.0;

}  // namespace

// A zero, negative or NaN resolution takes the fallback, which keeps Twips from dividing by zero.
TwipScale::TwipScale(double dotsPerInch)
    : m_dotsPerInch(dotsPerInch > 0 ? dotsPerInch : kFallbackDotsPerInch) {}

TwipScale TwipScale::Of(const QWidget& widget) {
    const QScreen* screen = widget.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return TwipScale(screen != nullptr ? screen->logicalDotsPerInch() : kFallbackDotsPerInch);
}

int TwipScale::Pixels(int twips) const {
    return static_cast<int>(std::lround(twips * m_dotsPerInch / kTwipsPerInch));
}

int TwipScale::Twips(int pixels) const {
    return static_cast<int>(std::lround(pixels * kTwipsPerInch / m_dotsPerInch));
}

QSize TwipScale::Twips(QSize pixels) const {
    return {Twips(pixels.width()), Twips(pixels.height())};
}

QSize TwipScale::Pixels(QSize twips) const {
    return {Pixels(twips.width()), Pixels(twips.height())};
}

QRect TwipScale::Pixels(int left, int top, int width, int height) const {
    // At 96 dots per inch, left 20 and width 20 put the edges at 1 and 3, so the width is 2 where
    // Pixels(20) alone gives 1.
    const int x = Pixels(left);
    const int y = Pixels(top);
    return {x, y, Pixels(left + width) - x, Pixels(top + height) - y};
}

}  // namespace quorvel
