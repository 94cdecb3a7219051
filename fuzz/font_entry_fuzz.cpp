// The font description of the personal settings file, which its owner may
// edit by hand or another version may have written: any text read over a
// font gives a font that can be drawn (a name, a size above 0 and at most
// 2160, a colour that is an RGB value or a system colour), and a font
// written out reads back as itself.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "dialogs/font_settings.h"
#include "fuzz/fuzz_support.h"

namespace {

using quorvel::FontAttributes;
using quorvel::fuzz::Fields;

bool Drawable(const FontAttributes& font) {
    if (font.FontName.empty()) return false;
    if (!std::isfinite(font.FontSize) || font.FontSize <= 0 || font.FontSize > 2160.0F) {
        return false;
    }
    if (font.ForeColor >= 0) return font.ForeColor <= 0xFFFFFF;
    const std::int64_t index = std::int64_t{font.ForeColor} - quorvel::kSystemColorFlag;
    return index >= 0 && index <= 30;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fields fields(data, size);
    FontAttributes font;
    const std::string name = fields.Text();
    std::uint32_t sizeBits = 0;
    for (int i = 0; i < 4; ++i) sizeBits = (sizeBits << 8U) | fields.Byte();
    const std::uint8_t styles = fields.Byte();
    std::uint32_t colour = 0;
    for (int i = 0; i < 4; ++i) colour = (colour << 8U) | fields.Byte();
    const std::string stored = fields.Rest();

    const FontAttributes parsed = quorvel::ParseFontEntry(stored, font);
    FUZZ_CHECK(Drawable(parsed));

    // A drawable font of the input's making: written, then read over a
    // different font, it comes back whole.
    if (!name.empty() && name.find(';') == std::string::npos) font.FontName = name;
    float fontSize = 0;
    std::memcpy(&fontSize, &sizeBits, sizeof fontSize);
    if (std::isfinite(fontSize) && fontSize > 0 && fontSize <= 2160.0F) font.FontSize = fontSize;
    font.FontBold = (styles & 1U) != 0;
    font.FontItalic = (styles & 2U) != 0;
    font.FontUnderline = (styles & 4U) != 0;
    font.FontStrikethru = (styles & 8U) != 0;
    font.ForeColor = (styles & 16U) != 0
                         ? static_cast<std::int32_t>(quorvel::kSystemColorFlag | (colour % 31))
                         : static_cast<std::int32_t>(colour & 0xFFFFFFU);
    FUZZ_CHECK(Drawable(font));
    FontAttributes other;
    other.FontName = "Other";
    other.FontSize = 1.5F;
    other.FontBold = !font.FontBold;
    other.ForeColor = 1;
    const std::string entry = quorvel::FontEntry(font);
    FUZZ_CHECK(quorvel::ParseFontEntry(entry, other) == font);
    return 0;
}
