#pragma once

// The font chooser: the toolkit's font dialog for the face, size and styles,
// then its colour dialog for the text colour, one after the other as one
// choice. Both start from the panel's font, and a cancel in either leaves
// everything as it was.

#include "core/text/text_encoding.h"
#include "dialogs/font_settings.h"

class QWidget;

namespace quorvel {

class QtFontChooser : public FontChooser {
  public:
    // encoding is the chat root's, which the kept face names are in.
    QtFontChooser(QWidget& parent, TextEncoding encoding)
        : m_parent(parent), m_encoding(encoding) {}

    std::optional<FontAttributes> Choose(const FontAttributes& start) override;

  private:
    QWidget& m_parent;
    TextEncoding m_encoding;
};

}  // namespace quorvel
