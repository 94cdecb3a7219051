#pragma once

// The clipboard keys Ctrl+X, Ctrl+C and Ctrl+A are also the shortcuts of
// "Exit", "Clear messages" and "Add bot". Inside a text field that has
// something to work on, a person pressing them means to edit, as in every
// desktop program; elsewhere they stay the menus' shortcuts.

namespace quorvel {

enum class EditingKey { Cut, Copy, SelectAll };

// What the focused text field holds when the key comes.
struct TextFieldState {
    bool hasText = false;
    bool hasSelection = false;
};

// True when the field, not the menu shortcut, takes the key.
[[nodiscard]] bool FieldTakesEditingKey(EditingKey key, const TextFieldState& field);

}  // namespace quorvel
