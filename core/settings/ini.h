#pragma once

// Profile files in the "ini" text format: "[Section]" lines, then "Key=Value"
// lines. Section and key names match without regard to case. Files hold
// Windows-1252 bytes and are handled as bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "store/result.h"

namespace quorvel {

// Longest value a lookup hands back; a longer stored value is cut to this.
inline constexpr std::size_t kIniValueLimit = 254;

// Text lookup. A missing file, section or key, or a stored value of fewer than
// two characters, gives the default.
std::string ReadIni(std::string_view section, std::string_view key, std::string_view defaultValue,
                    const std::string& file);

// Integer lookup: the leading decimal number of the stored value (0 when it
// holds none), or the default when the value is missing or empty.
std::int32_t ReadIniInt(std::string_view section, std::string_view key, std::int32_t defaultValue,
                        const std::string& file);

// Writes Key=Value into the section, creating the file and the section when
// missing. A locked read-modify-write followed by an atomic replace, so two
// copies writing different keys at once never lose either. A value ends at
// its first line break, so it cannot add lines of its own, and is written
// without the blanks round it, which no reader sees.
StoreResult WriteIni(std::string_view section, std::string_view key, std::string_view value,
                     const std::string& file);
StoreResult WriteIni(std::string_view section, std::string_view key, long value,
                     const std::string& file);
StoreResult WriteIni(std::string_view section, std::string_view key, bool value,
                     const std::string& file);
// Without these a string literal would pick the bool overload (a pointer
// converts to bool before it converts to a string view), and an int would
// be torn between long and bool.
StoreResult WriteIni(std::string_view section, std::string_view key, const char* value,
                     const std::string& file);
StoreResult WriteIni(std::string_view section, std::string_view key, int value,
                     const std::string& file);

// Pure parts of the format, for the editor and the tests.
struct IniLookup {
    bool found = false;
    std::string value;
};
IniLookup FindIniValue(std::string_view content, std::string_view section, std::string_view key);
std::string SetIniValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace quorvel
