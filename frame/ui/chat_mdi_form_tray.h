#pragma once

// Where the person's own settings files live on this machine.

#include <string>

namespace quorvel {

std::string ComfortSettingsFile();
// Beside it, the places of the windows (frame/window_places.h).
std::string WindowPlacesFile();

}  // namespace quorvel
