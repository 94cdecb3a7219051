#pragma once

// Where the person's own settings file lives on this machine.

#include <string>

namespace quorvel {

std::string ComfortSettingsFile();

}  // namespace quorvel
