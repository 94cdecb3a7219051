#pragma once

// The "Beep on ping" tick, kept as "PingSnd" in the personal settings file
// so that every window and every copy of the same login name shares it.

#include <string>

namespace quorvel {

// The stored tick. "True" in any letter case is true; anything else, a
// missing file or key included, is false, so no stored value can make the
// read fail.
bool ReadBeepOnPing(const std::string& personalSettingsFile);

// One click on the item: stores the opposite of the tick the item carried at
// the click, then reads it back. The result is what the item shows next, so
// a write that failed (a read-only share) leaves the tick as it was stored.
bool ToggleBeepOnPing(bool tickedAtClick, const std::string& personalSettingsFile);

}  // namespace quorvel
