#pragma once

// Which bytes the chat root's texts are. A root is Windows-1252 unless its
// administrator writes "[Text] Encoding=UTF-8" into QUORVEL.INI; then every
// copy reads and writes lines, names, topics, channel names and the history
// in UTF-8. The choice is read once at sign-on and held in the sign-on state,
// so a copy never mixes the two on one root.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

enum class TextEncoding { kWindows1252, kUtf8 };

// The encoding a value of "[Text] Encoding" names: "UTF-8" (any letter case)
// is UTF-8, anything else or nothing is Windows-1252, as roots always were.
[[nodiscard]] TextEncoding TextEncodingNamed(std::string_view value);

// The encoding the administration file sets for its root.
[[nodiscard]] TextEncoding ReadTextEncoding(const std::string& adminFile);

// The longest start of bytes, at most limit long, that ends between two
// characters: records count bytes, and a UTF-8 character cut in two would
// show as garbage on every screen. Windows-1252 has one byte a character.
[[nodiscard]] std::size_t CharacterBoundary(std::string_view bytes, std::size_t limit,
                                            TextEncoding encoding);

}  // namespace quorvel
