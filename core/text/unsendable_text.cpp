/*
 * Builds the refusal shown for text the chat cannot carry, and the code names that can stand in
 * its list.
 */
#include "core/text/unsendable_text.h"

#include <array>
#include <cstdio>

namespace quorvel {

std::string CharacterCode(char32_t character) {
    // Room for "U+", eight hex digits and the closing zero. Short codes are padded to four digits,
    // so 0xE9 gives U+00E9.
    std::array<char, 16> code{};
    static_cast<void>(
        std::snprintf(code.data(), code.size(), "U+%04X", static_cast<unsigned>(character)));
    return code.data();
}

std::string UnsendableMessage(const std::vector<std::string>& shown) {
    std::string listed;
    for (std::size_t i = 0; i < shown.size() && i < kUnsendableListed; ++i) {
        if (i > 0) listed += ", ";
        listed += shown[i];
    }
    // Ten entries give the first eight and " and 2 more".
    if (shown.size() > kUnsendableListed) {
        listed += " and " + std::to_string(shown.size() - kUnsendableListed) + " more";
    }
    const char* subject = shown.size() == 1 ? "This character cannot" : "These characters cannot";
    return std::string(subject) + " be sent: " + listed +
           ". The chat carries only the letters and signs of Western European languages; "
           "nothing was sent.";
}

}  // namespace quorvel
