#pragma once

#include <string>
#include <string_view>

#include "core/text/letter_case.h"

namespace quorvel {

// The file-name form of a nickname, bot name or channel long name: the first 8
// ASCII letters and digits in upper case, or "NUL" and the sum of the
// character codes when there are none. The sum is over the bytes the name
// is stored in: Windows-1252 codes, or on a UTF-8 root the UTF-8 bytes, so
// every copy on one root finds the same file.
std::string NickFileName(std::string_view name);

// Nickname form of typed text: a space becomes "_", characters below code 32
// are dropped, everything else is kept.
std::string SanitiseNick(std::string_view proposal);

// Text with the leading and trailing spaces removed.
std::string TrimSpaces(std::string_view text);

}  // namespace quorvel
