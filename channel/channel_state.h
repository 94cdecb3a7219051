#pragma once

// What one channel window knows about its channel and its own presence there.

#include <cstdint>
#include <string>
#include <vector>

#include "store/store.h"

namespace quorvel {

// One member of the channel as the last member list pass saw him.
struct MemberEntry {
    std::string Nick;      // empty: hidden; the single ESC: orphaned (personal mailbox gone)
    std::string UserName;  // the personal mailbox's first record, or the file name when orphaned
    std::string
        Path;  // his member mailbox relative to the data directory, e.g. GENERAL.CNL\BOB.CMM

    bool operator==(const MemberEntry&) const = default;
};

inline constexpr std::size_t kMaxMembers = 100;  // the user himself included
inline constexpr char kEsc = '\x1b';
inline constexpr char kSub = '\x1a';

struct ChannelState {
    std::string ChannelDir;   // relative to the data directory, ends with a backslash
    std::string MailboxPath;  // ChannelDir + the personal mailbox file name; the reply path
    FileHandle MailboxFile;   // held shared from joining until leaving
    std::string LongName;
    std::string Topic;
    std::string ScrambledPassword;
    std::int16_t PrivateFlag = 0;
};

}  // namespace quorvel
