#pragma once

// Puts a font as the program keeps it onto a control: the face (or the
// nearest one this system has, which Qt finds), size, styles and text
// colour. Only the drawing changes; the kept name is never read back from
// the control, so a face this system lacks is still the one that is saved.

#include <QColor>
#include <QFont>
#include <cstdint>

#include "core/settings/font_attributes.h"
#include "core/text/text_encoding.h"

class QPalette;
class QWidget;

namespace quorvel {

// The face's name is kept in the chat root's encoding, as the personal
// settings file on the root holds it.
QFont ToQFont(const FontAttributes& font, TextEncoding encoding);

// A kept colour as the screen shows it: an RGB colour as it is, a system
// colour as the palette has it.
QColor ToQColor(std::int32_t color, const QPalette& palette);
// red + 256 * green + 65536 * blue.
std::int32_t FromQColor(const QColor& color);

// The face, size, bold, colour, italic, underline and strikethrough of
// source onto target.
void CopyFontAttributes(const FontAttributes& source, QWidget& target, TextEncoding encoding);

}  // namespace quorvel
