// A second writer process for the ini tests: waits on a start gate, then
// writes many keys of its own into one profile file, alternating between two
// sections, and fails when any write reported an error.
//
// Usage: ini_probe <file> <key prefix> <count> <gate fd>

#include <unistd.h>

#include <optional>
#include <string>

#include "core/settings/ini.h"
#include "tests/support/number_text.h"

int main(int argc, char** argv) {
    const std::optional<int> count =
        argc == 5 ? quorvel::test::WholeNumber<int>(argv[3]) : std::nullopt;
    const std::optional<int> gate =
        argc == 5 ? quorvel::test::WholeNumber<int>(argv[4]) : std::nullopt;
    if (!count || !gate) return 2;
    const std::string file = argv[1];
    const std::string prefix = argv[2];

    // The gate opens when the test closes its end of the pipe, so every
    // writer starts at the same moment instead of one finishing first.
    char ignored = 0;
    while (read(*gate, &ignored, 1) > 0) {
    }
    close(*gate);

    int failures = 0;
    for (int i = 0; i < *count; ++i) {
        const char* section = (i % 2 == 0) ? "Alpha" : "Beta";
        const std::string key = prefix + std::to_string(i);
        if (quorvel::WriteIni(section, key, "value of " + key, file) != 0) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
