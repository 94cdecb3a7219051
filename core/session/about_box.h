#pragma once

// What the about box says, worked out from the sign-on state. The box lets a
// person see which build they run, who the network thinks they are and which
// rights entry applies to them, so its texts are plain data a test can read.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/session/signon_state.h"

namespace quorvel {

struct AboutTexts {
    std::string caption;      // the window's title
    std::string appName;      // the large name at the top
    std::string version;      // "Version " + version + " (" + platform label + ")"
    std::string description;  // the line below the version
    std::string lastUpdate;   // when this version was last brought up to date
    // Three lines each, joined by CR LF: the captions and, beside them, the
    // network type, the user name and the rights text.
    std::string infoCaptions;
    std::string infoValues;
};

AboutTexts MakeAboutTexts(const SignOnState& state);

// Position, counting from 1, of the last occurrence of part in text; 0 when it
// does not occur (or part is empty).
std::size_t LastPos(std::string_view text, std::string_view part);

// The user name as the network gave it: sign-on appended " (" + platform
// label + ")", which is cut at the last space. A name without a space is kept
// whole.
std::string NetworkUserName(std::string_view userName);

}  // namespace quorvel
