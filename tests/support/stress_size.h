#pragma once

// The stress tests run at a size CI can afford on every change; tools/stress
// sets QUORVEL_STRESS=full to run them at the size that gives the figures.

#include <cstdlib>
#include <string_view>

namespace quorvel::test {

inline bool FullStressSize() {
    const char* wanted = std::getenv("QUORVEL_STRESS");
    return wanted != nullptr && std::string_view(wanted) == "full";
}

// The CI size, or the full one when that was asked for.
template <typename T>
T StressSize(T ciSize, T fullSize) {
    return FullStressSize() ? fullSize : ciSize;
}

}  // namespace quorvel::test
