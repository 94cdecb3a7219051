#pragma once

// Numbers in the texts that test programs hand each other: the arguments of
// the probe processes and the fields of the records they write. A text that
// is not the number it should be gives nothing, where atoi or sscanf would
// quietly give 0 or stop half-way and let the test go on with a wrong value.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace quorvel::test {

// Takes the number at the front of text off it; nothing (and text as it
// was) when text does not start with one.
template <typename Number>
std::optional<Number> TakeNumber(std::string_view& text, int base = 10) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (error != std::errc()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
    return value;
}

// Takes sign off the front of text; false (and text as it was) when text
// does not start with it.
inline bool TakeText(std::string_view& text, std::string_view sign) {
    if (text.substr(0, sign.size()) != sign) return false;
    text.remove_prefix(sign.size());
    return true;
}

// The number that the whole of text is.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text, int base = 10) {
    std::optional<Number> value = TakeNumber<Number>(text, base);
    if (!text.empty()) return std::nullopt;
    return value;
}

// value in lower-case hex, zero-padded on the left to width digits.
inline std::string HexDigits(std::uint32_t value, std::size_t width) {
    std::string digits(width, '0');
    for (std::size_t i = width; i > 0 && value != 0; --i, value >>= 4U) {
        digits[i - 1] = "0123456789abcdef"[value & 0xFU];
    }
    return digits;
}

}  // namespace quorvel::test
