#include "core/text/text_encoding.h"

#include "core/settings/ini.h"
#include "core/text/letter_case.h"

namespace quorvel {

namespace {

// A byte that carries on a UTF-8 character rather than starting one.
bool IsContinuation(char byte) {
    constexpr unsigned char kContinuationMask = 0xC0;
    constexpr unsigned char kContinuation = 0x80;
    return (static_cast<unsigned char>(byte) & kContinuationMask) == kContinuation;
}

}  // namespace

TextEncoding TextEncodingNamed(std::string_view value) {
    return EqualsNoCase(value, "UTF-8") ? TextEncoding::kUtf8 : TextEncoding::kWindows1252;
}

TextEncoding ReadTextEncoding(const std::string& adminFile) {
    return TextEncodingNamed(ReadIni("Text", "Encoding", "", adminFile));
}

std::size_t CharacterBoundary(std::string_view bytes, std::size_t limit, TextEncoding encoding) {
    if (bytes.size() <= limit) return bytes.size();
    if (encoding == TextEncoding::kWindows1252) return limit;
    std::size_t end = limit;
    // The byte just past the cut tells whether the cut falls inside a
    // character; stepping back over continuation bytes finds its start.
    while (end > 0 && IsContinuation(bytes[end])) --end;
    return end;
}

}  // namespace quorvel
