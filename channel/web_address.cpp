/*
 * Finds web addresses in a line of bytes and checks whether a given address or scheme name is
 * acceptable. WebAddressesIn walks the line and asks WebAddressAt at each column it stops on. The
 * finder and the checks share one scheme table, and IsOpenableAddress uses the same end characters
 * as the finder. No state is kept between calls.
 */
#include "channel/web_address.h"

#include <algorithm>
#include <array>

#include "core/text/letter_case.h"

namespace quorvel {

namespace {

constexpr std::array<std::string_view, 4> kSchemes = {"http://", "https://", "ftp://", "mailto:"};

// Sets schemeLength only when it returns true.
bool StartsWithScheme(std::string_view text, std::size_t& schemeLength) {
    for (std::string_view scheme : kSchemes) {
        if (text.size() >= scheme.size() && EqualsNoCase(text.substr(0, scheme.size()), scheme)) {
            schemeLength = scheme.size();
            return true;
        }
    }
    return false;
}

// "http" of "http://", "mailto" of "mailto:".
std::string_view SchemeName(std::string_view scheme) { return scheme.substr(0, scheme.find(':')); }

bool EndsAddress(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte >= 0x7F || c == '>' || c == ')' || c == '"' || c == '\'';
}

bool SentencePunctuation(char c) {
    return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?';
}

bool MayPrecede(char c) { return c == ' ' || c == '<' || c == '(' || c == '"' || c == '\t'; }

}  // namespace

bool IsOpenableAddress(std::string_view address) {
    std::size_t schemeLength = 0;
    if (!StartsWithScheme(address, schemeLength) || address.size() <= schemeLength) return false;
    // One end character anywhere refuses the whole address instead of shortening it.
    return std::ranges::none_of(address, EndsAddress);
}

std::optional<WebAddress> WebAddressAt(std::string_view line, std::size_t column) {
    if (column >= line.size()) return std::nullopt;
    // The address starts where its run of address characters starts.
    std::size_t start = column;
    while (start > 0 && !EndsAddress(line[start - 1])) --start;
    // Within that run, the scheme may follow a "(" or "<" inside it.
    for (std::size_t at = start; at <= column; ++at) {
        if (at > 0 && !MayPrecede(line[at - 1]) && at != start) continue;
        std::size_t schemeLength = 0;
        if (!StartsWithScheme(line.substr(at), schemeLength)) continue;
        std::size_t end = at;
        while (end < line.size() && !EndsAddress(line[end])) ++end;
        while (end > at + schemeLength && SentencePunctuation(line[end - 1])) --end;
        if (column >= end || end <= at + schemeLength) return std::nullopt;
        return WebAddress{at, std::string(line.substr(at, end - at))};
    }
    return std::nullopt;
}

std::vector<WebAddress> WebAddressesIn(std::string_view line) {
    std::vector<WebAddress> addresses;
    std::size_t column = 0;
    while (column < line.size()) {
        const std::optional<WebAddress> address = WebAddressAt(line, column);
        if (address && address->start >= column) {
            column = address->start + address->address.size();
            addresses.push_back(*address);
        } else {
            ++column;
        }
    }
    return addresses;
}

bool IsOpenableScheme(std::string_view scheme) {
    return std::any_of(kSchemes.begin(), kSchemes.end(), [scheme](std::string_view known) {
        // The name is compared without its colon, so "HTTP" matches and "http:" does not.
        return EqualsNoCase(SchemeName(known), scheme);
    });
}

}  // namespace quorvel
