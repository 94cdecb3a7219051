/*
 * Applies a kept font and text colour to a widget. CopyFontAttributes builds the QFont first, then
 * resolves the colour and writes it into a copy of the widget's palette. A kept colour is one
 * integer: either red, green and blue from the lowest byte up, or a flag with a system colour
 * index in the low byte.
 */
#include "core/ui/copy_font_attributes.h"

#include <QPalette>
#include <QString>
#include <QWidget>

#include "core/ui/codec.h"

namespace quorvel {

namespace {

// The window system's colour indices, as the palette of this desktop names
// the same things.
QPalette::ColorRole RoleOfSystemColor(int index) {
    switch (index) {
        case 1:
        case 4:
            return QPalette::Window;
        case 5:
            return QPalette::Base;
        case 7:
            return QPalette::WindowText;
        case 9:
        case 14:
            return QPalette::HighlightedText;
        case 13:
            return QPalette::Highlight;
        case 15:
            return QPalette::Button;
        case 16:
            return QPalette::Dark;
        case 17:
            return QPalette::PlaceholderText;
        case 18:
            return QPalette::ButtonText;
        case 20:
            return QPalette::Light;
        case 21:
            return QPalette::Shadow;
        case 22:
            return QPalette::Midlight;
        case 23:
            return QPalette::ToolTipText;
        case 24:
            return QPalette::ToolTipBase;
        default:
            // An index without a case of its own is drawn as ordinary text.
            return QPalette::Text;
    }
}

}  // namespace

QFont ToQFont(const FontAttributes& font, TextEncoding encoding) {
    QFont result(FromBytes(font.FontName, encoding));
    // Qt refuses a size of zero or less and leaves the font's size as it was.
    result.setPointSizeF(font.FontSize);
    result.setBold(font.FontBold);
    result.setItalic(font.FontItalic);
    result.setUnderline(font.FontUnderline);
    result.setStrikeOut(font.FontStrikethru);
    return result;
}

QColor ToQColor(std::int32_t color, const QPalette& palette) {
    if ((color & kSystemColorFlag) != 0) {
        return palette.color(QPalette::Active, RoleOfSystemColor(color & 0xFF));
    }
    // For example, 0x00FF8040 gives red 64, green 128 and blue 255.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Alpha is dropped, and a system colour comes back as plain RGB, no longer following the palette.
std::int32_t FromQColor(const QColor& color) {
    return color.red() + 256 * color.green() + 65536 * color.blue();
}

void CopyFontAttributes(const FontAttributes& source, QWidget& target, TextEncoding encoding) {
    target.setFont(ToQFont(source, encoding));
    // System colours follow the desktop's own palette, not whatever this
    // control was given before.
    QPalette palette = target.palette();
    const QColor color = ToQColor(source.ForeColor, QPalette());
    // The disabled group is left alone, so a disabled control keeps its own text colour. Both
    // roles are set because widgets differ in which one they draw text with.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, color);
        palette.setColor(group, QPalette::WindowText, color);
    }
    target.setPalette(palette);
}

}  // namespace quorvel
