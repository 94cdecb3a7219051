#pragma once

// The font window, "Change fonts": four panels that show and hold the
// program's current fonts, each drawn in its own font and colour, and the
// Save, Load and Reset buttons. It is loaded hidden at sign-on and lives
// until sign-off; closing it only hides it, so the panels keep the fonts.

#include <QDialog>
#include <array>

#include "core/settings/font_attributes.h"
#include "dialogs/font_settings.h"
#include "dialogs/ui/qt_font_chooser.h"
#include "dialogs/ui/qt_font_targets.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class ChannelWindows;
class ChatMDIForm;
class TwipScale;

class FontsForm : public QDialog, public FontWindow {
    Q_OBJECT

  public:
    // Reads the stored fonts at once; the windows opened after this copy
    // from its panels.
    FontsForm(ChatMDIForm& main, ChannelWindows& windows);

    const FontAttributes& PanelFont(FontPanel panel) const override;
    void ShowModal() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildPanels(QVBoxLayout& layout, const TwipScale& scale);
    void BuildButtons(QVBoxLayout& layout);
    void ConnectButtons();
    void ShowPanels();

    QtFontTargets m_targets;
    TextEncoding m_encoding;
    QtFontChooser m_chooser;
    FontSettings m_settings;
    std::array<QLabel*, kFontPanelCount> m_pnlFonts{};
    std::array<QPushButton*, 3> m_cmdButton{};
    QLabel* m_lblSaved = nullptr;
};

}  // namespace quorvel
