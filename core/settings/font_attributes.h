#pragma once

// One control's font and text colour as the program keeps it: what the font
// window's panels hold and what every window copies onto its controls. The
// name is kept as the person chose or stored it, even where this system has
// no such face and draws the nearest one instead, so that a copy on another
// machine still gets what was meant.

#include <cstdint>
#include <string>

namespace quorvel {

// A colour with the top bit set names a system colour by its index in the
// low byte; this one is the window-text colour, where every font starts.
inline constexpr std::int32_t kSystemColorFlag = INT32_MIN;
inline constexpr std::int32_t kWindowTextColor = kSystemColorFlag | 8;

struct FontAttributes {
    std::string FontName = "MS Sans Serif";
    float FontSize = 8.25F;
    bool FontBold = true;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;
    // red + 256 * green + 65536 * blue, or a system colour (above).
    std::int32_t ForeColor = kWindowTextColor;

    bool operator==(const FontAttributes&) const = default;
};

// The four font panels, in their index order; each styles one kind of
// control in every window.
enum class FontPanel { Chan = 0, Text = 1, Mess = 2, Name = 3 };
inline constexpr int kFontPanelCount = 4;

// The font window, loaded hidden at sign-on: it owns the current fonts,
// which windows copy when they open, and "Change Fonts" shows it.
class FontWindow {
  public:
    virtual ~FontWindow() = default;
    virtual const FontAttributes& PanelFont(FontPanel panel) const = 0;
    // Shows the window modally; returns when the person has closed it.
    virtual void ShowModal() = 0;
};

}  // namespace quorvel
