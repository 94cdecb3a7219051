// The program's icon on a screen with two device pixels to each of the
// program's: every picture must come from the size drawn for it, never from
// a smaller one blown up.
#include "core/ui/program_icon.h"
#include "tests/support/qt_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <QtGlobal>
#include <cstdlib>
#include <ostream>

#include "core/ui/about_form.h"

namespace quorvel {
namespace {

// Before the application is made, as a person starting the program on such
// a screen would set it.
const bool kDoubled = qputenv("QT_SCALE_FACTOR", "2");

QImage Drawn(int size) { return QImage(QString(":/icons/quorvel-%1.png").arg(size)); }

// What a sharp picture of that many device pixels looks like: the one drawn
// for it, or the largest made smaller, which loses nothing.
QImage Sharp(int size) {
    QImage drawn = Drawn(size);
    if (!drawn.isNull()) return drawn;
    return Drawn(256).scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// How far two pictures of one size lie apart: the mean difference of a
// channel, 0 to 255. Drawing a picture into a pixmap rounds its colours by a
// few steps; one blown up from a smaller picture lies eight or more away.
double Difference(const QImage& first, const QImage& second) {
    if (first.size() != second.size() || first.isNull()) return 255.0;
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * a.width() * a.height());
}

constexpr double kRounding = 4.0;

struct IconCase {
    int logical;  // the size a frame asks for, in the program's pixels
    int drawn;    // the picture it must get, in device pixels
};

std::ostream& operator<<(std::ostream& out, const IconCase& c) { return out << c.logical; }

class DoubledIcon : public ::testing::TestWithParam<IconCase> {};

TEST_P(DoubledIcon, ComesFromThePictureDrawnForTheDevicePixels) {
    ASSERT_TRUE(kDoubled);
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), 2.0);
    const IconCase& c = GetParam();
    const QPixmap pixmap = ProgramIcon().pixmap(QSize(c.logical, c.logical));
    EXPECT_EQ(pixmap.size(), QSize(c.drawn, c.drawn));
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
    EXPECT_LT(Difference(pixmap.toImage(), Drawn(c.drawn)), kRounding);
}

// The frame's title, the task bar and the about box.
INSTANTIATE_TEST_SUITE_P(Sizes, DoubledIcon,
                         ::testing::Values(IconCase{16, 32}, IconCase{24, 48}, IconCase{32, 64},
                                           IconCase{64, 128}, IconCase{128, 256}),
                         [](const ::testing::TestParamInfo<IconCase>& info) {
                             return std::to_string(info.param.logical);
                         });

TEST(DoubledAboutBox, ShowsTheIconFromItsLargerPicture) {
    SignOnState state;
    state.platformLabel = "Win32";
    state.userName = "ann (Win32)";
    state.networkType = "Default";
    AboutForm box(MakeAboutTexts(state), nullptr);
    auto* icon = box.findChild<QLabel*>("Pic_ApplicationIcon");
    ASSERT_NE(icon, nullptr);
    const QPixmap shown = icon->pixmap();
    // As large as its place in the box, at twice the pixels.
    EXPECT_EQ(shown.deviceIndependentSize().toSize(), icon->size());
    EXPECT_EQ(shown.size(), icon->size() * 2);
    EXPECT_LT(Difference(shown.toImage(), Sharp(shown.width())), kRounding);
}

}  // namespace
}  // namespace quorvel
