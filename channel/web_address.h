#pragma once

// Web addresses in the message area, which a click opens in the browser.
// Only addresses of the schemes a browser or mail program shows are taken;
// nothing else in a line from another copy is ever opened, let alone run.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct WebAddress {
    std::size_t start = 0;  // where it starts in the line
    std::string address;

    bool operator==(const WebAddress&) const = default;
};

// The address that covers the given place in the line: it starts with
// "http://", "https://", "ftp://" or "mailto:" (in any letter case) after a
// space, "<", "(" or the line's start, and runs to the next space, control
// character or closing bracket; a full stop, comma or similar at its end
// belongs to the sentence, not to the address.
std::optional<WebAddress> WebAddressAt(std::string_view line, std::size_t column);

// Every address of the line, in order: what a click on any of them opens.
std::vector<WebAddress> WebAddressesIn(std::string_view line);

// True for an address WebAddressAt could give: one of the schemes, with
// something after it, and nothing that is not printable ASCII.
bool IsOpenableAddress(std::string_view address);

// True for the name of one of those schemes as a parsed address gives it
// ("http", "MAILTO"), in any letter case.
bool IsOpenableScheme(std::string_view scheme);

}  // namespace quorvel
