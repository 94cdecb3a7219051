#pragma once

// Which account a file belongs to. A personal mailbox is made by the copy that
// claims it, so the file system, not the file's own text, tells whose it is.

#include <optional>
#include <string>
#include <string_view>

#include "store/store.h"

namespace quorvel {

// The login name of the account that owns the open file. No value when the
// file is not open or its owner has no name on this machine.
[[nodiscard]] std::optional<std::string> OwnerLoginName(const FileHandle& file);

// Whether two open files belong to one account; false when either cannot
// be asked.
[[nodiscard]] bool SameOwner(const FileHandle& a, const FileHandle& b);

// Whether the open file's mode lets its group or everybody write to it (an
// access list that grants writing shows in the group bits as well); true
// when it cannot be asked.
[[nodiscard]] bool OthersMayWrite(const FileHandle& file);

// Login names compare as the accounts do on the systems the chat root is
// shared with: without regard to ASCII case.
[[nodiscard]] bool SameLoginName(std::string_view a, std::string_view b);

}  // namespace quorvel
