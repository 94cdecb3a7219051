#pragma once

#include "core/session/platform.h"

namespace quorvel {

// The whole run of the program: sign-on, the windows, sign-off. Returns the
// process's exit status.
int RunQuorvel(int argc, char** argv, Platform platform);

}  // namespace quorvel
