#include "dialogs/ui/qt_font_chooser.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QWidget>
#include <cmath>

#include "core/ui/codec.h"
#include "core/ui/copy_font_attributes.h"

namespace quorvel {

namespace {

// The dialogs list sizes in whole and half points; a size left alone must
// not turn 8.25 into 8.
constexpr double kSizeTolerance = 0.3;

}  // namespace

std::optional<FontAttributes> QtFontChooser::Choose(const FontAttributes& start) {
    const QFont startFont = ToQFont(start);
    QFontDialog fontDialog(startFont, &m_parent);
    fontDialog.setObjectName("CMDialogFont");
    fontDialog.setWindowTitle("Font");
    // The face the dialog shows for the panel's font, which for a face this
    // system lacks is its own pick among the faces it lists.
    const QString shownFamily = fontDialog.currentFont().family();
    if (fontDialog.exec() != QDialog::Accepted) return std::nullopt;
    const QFont chosen = fontDialog.selectedFont();

    const QColor startColor = ToQColor(start.ForeColor, m_parent.palette());
    QColorDialog colorDialog(startColor, &m_parent);
    colorDialog.setObjectName("CMDialogColor");
    colorDialog.setWindowTitle("Color");
    if (colorDialog.exec() != QDialog::Accepted) return std::nullopt;

    FontAttributes result = start;
    // A face this system lacks shows as the nearest one it has; unless the
    // person picked another face, the name stays the one that was asked for.
    const QString family = chosen.family();
    if (family != startFont.family() && family != shownFamily &&
        family != QFontInfo(startFont).family()) {
        result.FontName = ToBytes(family);
    }
    const double size = chosen.pointSizeF();
    if (size > 0 && std::abs(size - start.FontSize) > kSizeTolerance) {
        result.FontSize = static_cast<float>(size);
    }
    result.FontBold = chosen.bold();
    result.FontItalic = chosen.italic();
    result.FontUnderline = chosen.underline();
    result.FontStrikethru = chosen.strikeOut();
    // Likewise a system colour stays one unless another colour was picked.
    const QColor color = colorDialog.selectedColor();
    if (color.isValid() && color.rgb() != startColor.rgb()) result.ForeColor = FromQColor(color);
    return result;
}

}  // namespace quorvel
