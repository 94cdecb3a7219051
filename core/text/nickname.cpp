#include "core/text/nickname.h"

#include <cstddef>

namespace quorvel {

namespace {

constexpr std::size_t kNickFileNameLength = 8;

bool IsAsciiLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string NickFileName(std::string_view name) {
    std::string kept;
    for (char c : name) {
        if (!IsAsciiLetterOrDigit(c)) continue;
        // Only ASCII is kept, and no ASCII letter has a capital outside
        // ASCII, so the name stays a plain 8.3 name.
        kept += UpperCase1252(c);
        if (kept.size() == kNickFileNameLength) return kept;
    }
    if (!kept.empty()) return kept;

    // A name made only of punctuation or accented letters still needs a file
    // of its own, so it is told apart by the sum of its byte codes.
    unsigned long sum = 0;
    for (char c : name) sum += static_cast<unsigned char>(c);
    return "NUL" + std::to_string(sum);
}

std::string SanitiseNick(std::string_view proposal) {
    std::string nick;
    nick.reserve(proposal.size());
    for (char c : proposal) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32) continue;
        nick += (c == ' ') ? '_' : c;
    }
    return nick;
}

std::string TrimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace quorvel
