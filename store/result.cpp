/*
 * Turns a result into text; streaming goes through name(), so both always agree.
 */
#include "store/result.h"

#include <cstring>
#include <ostream>

namespace quorvel {

std::string StoreResult::name() const {
    if (ok()) return "ok";
    if (sharingViolation()) return "sharing violation";
    if (alreadyOpenHere()) return "already open here";
    // Gives null for a number glibc cannot name, so 9999 becomes "error 9999".
    if (const char* known = strerrorname_np(m_error)) return known;
    return "error " + std::to_string(m_error);
}

std::ostream& operator<<(std::ostream& out, StoreResult result) { return out << result.name(); }

}  // namespace quorvel
