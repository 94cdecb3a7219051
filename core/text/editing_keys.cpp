#include "core/text/editing_keys.h"

namespace quorvel {

bool FieldTakesEditingKey(EditingKey key, const TextFieldState& field) {
    switch (key) {
        case EditingKey::Cut:
        case EditingKey::Copy:
            // Without a selection there is nothing to cut or copy, and the
            // key is the menu's.
            return field.hasSelection;
        case EditingKey::SelectAll:
            return field.hasText;
    }
    return false;
}

}  // namespace quorvel
