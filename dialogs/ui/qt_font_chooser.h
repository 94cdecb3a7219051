#pragma once

// The font chooser: the toolkit's font dialog for the face, size and styles,
// then its colour dialog for the text colour, one after the other as one
// choice. Both start from the panel's font, and a cancel in either leaves
// everything as it was.

#include "dialogs/font_settings.h"

class QWidget;

namespace quorvel {

class QtFontChooser : public FontChooser {
  public:
    explicit QtFontChooser(QWidget& parent) : m_parent(parent) {}

    std::optional<FontAttributes> Choose(const FontAttributes& start) override;

  private:
    QWidget& m_parent;
};

}  // namespace quorvel
