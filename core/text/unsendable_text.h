#pragma once

// Text typed or pasted into the program may hold characters that the chat's
// files cannot carry (they hold Windows-1252). Such text is refused where it
// is typed, with the characters named, rather than sent with "?" in their
// place on every screen and in every history.

#include <string>
#include <vector>

namespace quorvel {

inline constexpr const char* kUnsendableTitle = "Quorvel - Text";
// More than this many different characters are summed up, not listed.
inline constexpr std::size_t kUnsendableListed = 8;

// "U+03B1": how a character the chat cannot carry is named in its bytes.
[[nodiscard]] std::string CharacterCode(char32_t character);

// The message for the different characters that cannot be sent, in the
// order they were typed, each named by shown (its code, or the widget's own
// richer form of it).
[[nodiscard]] std::string UnsendableMessage(const std::vector<std::string>& shown);

}  // namespace quorvel
