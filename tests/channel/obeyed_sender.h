#pragma once

// Bob, whose orders Ann's window obeys: he signs on under the test's own
// account, so the shared directory vouches for him, and his rights entry
// lets him kick up to severity 5, withhold and rename.

#include <string>

namespace quorvel::test {

inline constexpr const char* kBobPath = "GENERAL.CNL\\BOB.CMM";
inline constexpr const char* kSenderRights = "0;5;0;0;0;0;0;1;0;1;0;";

// "%R" in a record stands for Bob's reply path.
inline std::string WithReplyPath(std::string text) {
    for (std::size_t at = text.find("%R"); at != std::string::npos; at = text.find("%R")) {
        text.replace(at, 2, kBobPath);
    }
    return text;
}

}  // namespace quorvel::test
