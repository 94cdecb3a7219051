#pragma once

// Typing that lands on a control which does not take text (the message area,
// an option button) goes on in the text box beside it. Only characters travel
// so: a key's control character is no text, the Delete key's included.

namespace quorvel {

[[nodiscard]] constexpr bool IsTypedCharacter(char32_t character) {
    return character >= 32 && character != 127;
}

}  // namespace quorvel
