#pragma once

// A channel is a directory DATA/<nick file name>.CNL holding LONGNAME.ID (one
// record: the long name) and INFO.ID (topic, scrambled password, then a 16-bit
// little-endian private flag), beside the members' mailboxes.

#include <cstdint>
#include <optional>
#include <string>

#include "core/user_port.h"
#include "store/result.h"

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
    // Another copy held the file at that moment, so its fields say nothing
    // about the channel (they read as empty).
    bool longNameHeld = false;
    bool infoHeld = false;
};

// What one action changes in INFO.ID; a field without a value keeps what
// the file holds.
struct ChannelInfoChange {
    std::optional<std::string> topic;
    std::optional<std::string> scrambledPassword;
    std::optional<std::int16_t> privateFlag;
};

// Reads both information files of channelDir (relative to dataDir, with or
// without a trailing backslash). A missing file is created empty, as every
// reader does; a short one reads as empty fields. Only the first byte of the
// flag is read (0 to 255).
ChannelInfoReading ReadChannelInfo(const std::string& dataDir, const std::string& channelDir);

// Rewrites both files atomically from info. Both records and the flag are
// always written; a field too long for a record keeps its stored value.
StoreResult SaveChannelInfo(const std::string& dataDir, const std::string& channelDir,
                            const ChannelInfo& info);

// Applies one member's change to INFO.ID: under the file's rewrite lock it
// reads what is there now, changes only the fields of change and writes the
// file back atomically, every other byte as it was. So two members changing
// different fields at the same moment both keep their change. Writes
// nothing and gives kSharingViolation while another copy holds the file,
// EMSGSIZE for a field too long for its record.
StoreResult SaveChannelInfo(const std::string& dataDir, const std::string& channelDir,
                            const ChannelInfoChange& change);

// The leaving of the last member: when no member mailbox is left in
// channelDir (relative to dataDir, ending with a backslash), its information
// files, the temporary files of rewrites that died, and then the directory
// go. A member joining meanwhile, or a file that is not the channel's own,
// keeps the channel; one that stays keeps lastRead, the name and topic the
// leaving window last read, so it never loses them to the attempt.
void RemoveChannelIfEmpty(const std::string& dataDir, const std::string& channelDir,
                          const ChannelInfo& lastRead, UserPort& port);

// Opens a channel window; the program's main window implements it.
class ChannelWindowOpener {
  public:
    virtual ~ChannelWindowOpener() = default;
    virtual void OpenChannelWindow(const std::string& channelDir) = 0;
};

// What a join did.
enum class ChannelJoin {
    Opened,          // a window was opened on a channel this join did not make
    Created,         // the channel was made, named, and a window opened on it
    CreatedUnnamed,  // made, but its name could not be written (the person was
                     // told); the window opened all the same
    NoName,          // no name given, none typed: nothing opened
    NameTooLong,     // the name cannot be stored; refused, the person told
};

// Whether the join opened a window.
constexpr bool WindowOpened(ChannelJoin join) {
    return join == ChannelJoin::Opened || join == ChannelJoin::Created ||
           join == ChannelJoin::CreatedUnnamed;
}

// Creates the channel when needed and opens a window on it. dirName may be
// empty: then longName (trimmed, or asked for) gives it, and both variables
// receive what was used.
[[nodiscard]] ChannelJoin JoinChannel(const std::string& dataDir, std::string& dirName,
                                      std::string& longName, UserPort& port,
                                      ChannelWindowOpener& opener);

}  // namespace quorvel
