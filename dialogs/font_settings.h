#pragma once

// The four current fonts of the program and their stored form. Each panel's
// font is kept in section "Fonts" of the personal settings file as one line
// of seven fields ("MS Sans Serif;8.25;1;0;0;0;-2147483640"), and whenever a
// panel changes, every open window takes the new fonts at once.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/font_attributes.h"
#include "store/result.h"

namespace quorvel {

class ChannelRegistry;

// The seven fields joined by ";": name, size (a fraction only when it has
// one), bold, italic, underline and strikethrough as "1" or "0", colour as a
// signed decimal.
std::string FontEntry(const FontAttributes& font);

// Reads a stored entry over current. Each field that is missing or of the
// wrong kind leaves its attribute as it was, so a damaged entry never makes
// a font unusable; the colour is the leading number of whatever text is left
// after the sixth field (or of the whole rest when fields are missing).
FontAttributes ParseFontEntry(std::string_view entry, FontAttributes current);

// "Chan", "Text", "Mess", "Name"; the key is the tag followed by "Font".
std::string_view PanelTag(FontPanel panel);
std::string FontKey(FontPanel panel);
// What the panel says of itself in the font window.
std::string_view PanelCaption(FontPanel panel);

// Where the fonts go: the channel list window and the channel windows,
// which only the widgets can reach.
class FontTargets {
  public:
    virtual ~FontTargets() = default;
    virtual void ApplyToChannelList(const FontAttributes& grid, const FontAttributes& input,
                                    const FontAttributes& names) = 0;
    // The open channel window on that channel directory.
    virtual void ApplyToChannelWindow(const std::string& channelDir, const FontAttributes& messages,
                                      const FontAttributes& names, const FontAttributes& input) = 0;
};

// The font chooser: name, size, styles and colour, starting from start. No
// value when the person cancelled at any point.
class FontChooser {
  public:
    virtual ~FontChooser() = default;
    virtual std::optional<FontAttributes> Choose(const FontAttributes& start) = 0;
};

// What the font chooser's dialogs gave, against what they showed when they
// came up. The dialogs cannot show every kept value (a face this system
// lacks, 8.25 points, a system colour), so an attribute the person left as
// it was shown keeps the panel's own value, and one the person changed takes
// the new one. sizePicked: the person picked or typed a size, even the one
// shown, which then counts as chosen.
[[nodiscard]] FontAttributes MergeFontChoice(const FontAttributes& start,
                                             const FontAttributes& shown,
                                             const FontAttributes& chosen, bool sizePicked);

// What the font window says after "Save": that the fonts are kept, or
// that the settings file would not take them.
[[nodiscard]] std::string SaveFeedback(StoreResult saved);

class FontSettings {
  public:
    // Reads the stored fonts at once: the window is loaded at sign-on and
    // the windows opened after that copy from it.
    FontSettings(std::string personalSettingsFile, const ChannelRegistry& registry,
                 FontTargets& targets);

    const FontAttributes& Panel(FontPanel panel) const;

    // The three buttons and a click on a panel; each ends by giving every
    // open window the fonts. Save reports the first write that failed.
    StoreResult Save();
    void Load();
    void Reset();
    void Choose(FontPanel panel, FontChooser& chooser);

    void ApplyFonts();

  private:
    void ReadStored();
    FontAttributes& At(FontPanel panel);

    std::string m_file;
    const ChannelRegistry& m_registry;
    FontTargets& m_targets;
    std::array<FontAttributes, kFontPanelCount> m_panels{};
    // What "Reset" goes back to: the fonts every panel starts with.
    const FontAttributes m_reset{};
};

}  // namespace quorvel
