#include "dialogs/font_settings.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "channel/channel_registry.h"
#include "channel/channel_window.h"
#include "core/settings/ini.h"
#include "core/text/letter_case.h"

namespace quorvel {

namespace {

constexpr std::string_view kSection = "Fonts";
// Beyond this a size is no font anyone can read, and toolkits refuse it.
constexpr float kLargestSize = 2160.0F;
// The system colours the window system knows run from 0 to 30.
constexpr std::int32_t kLastSystemColor = 30;

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::optional<float> SizeOf(std::string_view field) {
    field = Trimmed(field);
    float size = 0;
    const auto [end, error] =
        std::from_chars(field.data(), field.data() + field.size(), size, std::chars_format::fixed);
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    if (!std::isfinite(size) || size <= 0 || size > kLargestSize) return std::nullopt;
    return size;
}

std::optional<bool> TruthOf(std::string_view field) {
    field = Trimmed(field);
    if (EqualsNoCase(field, "True")) return true;
    if (EqualsNoCase(field, "False")) return false;
    long value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || field.empty()) {
        return std::nullopt;
    }
    return value != 0;
}

bool ValidColor(std::int64_t color) {
    if (color >= 0) return color <= 0xFFFFFF;
    const std::int64_t index = color - kSystemColorFlag;
    return index >= 0 && index <= kLastSystemColor;
}

// The leading number of the text, 0 when it starts with none; no value when
// that number is no colour at all.
std::optional<std::int32_t> LeadingColor(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Far past any colour; stop before the number can overflow.
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    if (negative) value = -value;
    if (!ValidColor(value)) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The next field and the text after its ";"; no value when no ";" is left,
// and the rest then stays as it is.
std::optional<std::string_view> NextField(std::string_view& rest) {
    const std::size_t separator = rest.find(';');
    if (separator == std::string_view::npos) return std::nullopt;
    const std::string_view field = rest.substr(0, separator);
    rest.remove_prefix(separator + 1);
    return field;
}

}  // namespace

std::string FontEntry(const FontAttributes& font) {
    // The fixed form of the smallest sizes a hand-edited file may give
    // runs to 47 characters; a shorter buffer made to_chars fail and wrote
    // its unset bytes into the settings file.
    std::array<char, 64> size{};
    // The shortest text that reads back as the same size: 8.25, 10.
    const auto written = std::to_chars(size.data(), size.data() + size.size(), font.FontSize,
                                       std::chars_format::fixed);
    auto flag = [](bool value) { return value ? "1" : "0"; };
    std::string entry = font.FontName;
    entry += ';';
    entry.append(size.data(), written.ptr);
    for (bool value : {font.FontBold, font.FontItalic, font.FontUnderline, font.FontStrikethru}) {
        entry += ';';
        entry += flag(value);
    }
    entry += ';';
    entry += std::to_string(font.ForeColor);
    return entry;
}

FontAttributes ParseFontEntry(std::string_view entry, FontAttributes current) {
    std::string_view rest = entry;
    if (auto field = NextField(rest); field && !field->empty()) current.FontName = *field;
    if (auto field = NextField(rest)) {
        if (auto size = SizeOf(*field)) current.FontSize = *size;
    }
    for (bool* style : {&current.FontBold, &current.FontItalic, &current.FontUnderline,
                        &current.FontStrikethru}) {
        if (auto field = NextField(rest)) {
            if (auto truth = TruthOf(*field)) *style = *truth;
        }
    }
    if (auto color = LeadingColor(rest)) current.ForeColor = *color;
    return current;
}

std::string_view PanelTag(FontPanel panel) {
    switch (panel) {
        case FontPanel::Chan:
            return "Chan";
        case FontPanel::Text:
            return "Text";
        case FontPanel::Mess:
            return "Mess";
        case FontPanel::Name:
            return "Name";
    }
    return "Name";
}

std::string FontKey(FontPanel panel) { return std::string(PanelTag(panel)) + "Font"; }

std::string_view PanelCaption(FontPanel panel) {
    switch (panel) {
        case FontPanel::Chan:
            return "Channel Window";
        case FontPanel::Text:
            return "Text Entry";
        case FontPanel::Mess:
            return "Message Window";
        case FontPanel::Name:
            return "Names List";
    }
    return "Names List";
}

FontSettings::FontSettings(std::string personalSettingsFile, const ChannelRegistry& registry,
                           FontTargets& targets)
    : m_file(std::move(personalSettingsFile)), m_registry(registry), m_targets(targets) {
    ReadStored();
}

const FontAttributes& FontSettings::Panel(FontPanel panel) const {
    return m_panels.at(static_cast<std::size_t>(panel));
}

FontAttributes& FontSettings::At(FontPanel panel) {
    return m_panels.at(static_cast<std::size_t>(panel));
}

void FontSettings::ReadStored() {
    for (int index = 0; index < kFontPanelCount; ++index) {
        const auto panel = static_cast<FontPanel>(index);
        // The panel's own entry is the default: a missing key changes nothing.
        const std::string stored = ReadIni(kSection, FontKey(panel), FontEntry(At(panel)), m_file);
        At(panel) = ParseFontEntry(stored, At(panel));
    }
}

StoreResult FontSettings::Save() {
    StoreResult firstError;
    for (int index = 0; index < kFontPanelCount; ++index) {
        const auto panel = static_cast<FontPanel>(index);
        const StoreResult error = WriteIni(kSection, FontKey(panel), FontEntry(At(panel)), m_file);
        if (firstError.ok()) firstError = error;
    }
    ApplyFonts();
    return firstError;
}

void FontSettings::Load() {
    // Keys missing from the file leave what has not been saved in force.
    ReadStored();
    ApplyFonts();
}

void FontSettings::Reset() {
    // Nothing is written: the stored fonts come back at the next sign-on
    // unless the person saves these.
    for (FontAttributes& font : m_panels) font = m_reset;
    ApplyFonts();
}

std::string SaveFeedback(StoreResult saved) {
    return saved == kOk ? "Saved: every window opened from now on takes these fonts."
                        : "The fonts could not be saved: your settings file cannot be written.";
}

FontAttributes MergeFontChoice(const FontAttributes& start, const FontAttributes& shown,
                               const FontAttributes& chosen, bool sizePicked) {
    FontAttributes result = start;
    if (chosen.FontName != shown.FontName) result.FontName = chosen.FontName;
    if (sizePicked || chosen.FontSize != shown.FontSize) result.FontSize = chosen.FontSize;
    if (chosen.FontBold != shown.FontBold) result.FontBold = chosen.FontBold;
    if (chosen.FontItalic != shown.FontItalic) result.FontItalic = chosen.FontItalic;
    if (chosen.FontUnderline != shown.FontUnderline) result.FontUnderline = chosen.FontUnderline;
    if (chosen.FontStrikethru != shown.FontStrikethru) {
        result.FontStrikethru = chosen.FontStrikethru;
    }
    if (chosen.ForeColor != shown.ForeColor) result.ForeColor = chosen.ForeColor;
    return result;
}

void FontSettings::Choose(FontPanel panel, FontChooser& chooser) {
    if (std::optional<FontAttributes> chosen = chooser.Choose(At(panel))) At(panel) = *chosen;
    ApplyFonts();
}

void FontSettings::ApplyFonts() {
    m_targets.ApplyToChannelList(Panel(FontPanel::Chan), Panel(FontPanel::Text),
                                 Panel(FontPanel::Name));
    for (const ChannelWindow* window : m_registry.Windows()) {
        const std::string& channelDir = window->state().ChannelDir;
        if (channelDir.empty() || window->left()) continue;
        m_targets.ApplyToChannelWindow(channelDir, Panel(FontPanel::Mess), Panel(FontPanel::Name),
                                       Panel(FontPanel::Text));
    }
}

}  // namespace quorvel
