#pragma once

// A channel is a directory DATA/<nick file name>.CNL holding LONGNAME.ID (one
// record: the long name) and INFO.ID (topic, scrambled password, then a 16-bit
// little-endian private flag), beside the members' mailboxes.

#include <cstdint>
#include <string>

#include "core/user_port.h"

namespace quorvel {

inline constexpr const char* kLongNameFile = "LONGNAME.ID";
inline constexpr const char* kInfoFile = "INFO.ID";

struct ChannelInfo {
    std::string longName;
    std::string topic;
    std::string scrambledPassword;
    std::int16_t privateFlag = 0;
};

struct ChannelInfoReading {
    ChannelInfo info;
    bool privateFlagRead = false;  // the byte after the second record was there
};

// Reads both information files of channelDir (relative to dataDir, with or
// without a trailing backslash). A missing file is created empty, as every
// reader does; a short one reads as empty fields. Only the first byte of the
// flag is read (0 to 255).
ChannelInfoReading ReadChannelInfo(const std::string& dataDir, const std::string& channelDir);

// Rewrites both files atomically from info. Both records and the flag are
// always written; a field too long for a record keeps its stored value.
int SaveChannelInfo(const std::string& dataDir, const std::string& channelDir,
                    const ChannelInfo& info);

// Opens a channel window; the program's main window implements it.
class ChannelWindowOpener {
  public:
    virtual ~ChannelWindowOpener() = default;
    virtual void OpenChannelWindow(const std::string& channelDir) = 0;
};

// Creates the channel when needed and opens a window on it. dirName may be
// empty: then longName (trimmed, or asked for) gives it, and both variables
// receive what was used. Returns false when nothing was opened.
bool JoinChannel(const std::string& dataDir, std::string& dirName, std::string& longName,
                 UserPort& port, ChannelWindowOpener& opener);

}  // namespace quorvel
