#pragma once

// The idle scans as the program ran them before they kept what they read:
// every tick opens and reads every file it looks at. Kept word for word, so
// that the scan figures set the cached scans against the same work done the
// old way, in the same run.

#include <cstdint>
#include <string>

#include "channel/channel_state.h"
#include "core/session/signon_state.h"

namespace quorvel::bench {

// The channel list's scan: the change sum of every channel's information.
std::int16_t LiteralReadChannels(const std::string& dataDir);

// The lobby's scan of the personal mailboxes.
std::int16_t LiteralReadLobby(const std::string& dataDir, bool seesHidden);

// One member list pass of a channel window.
std::int16_t LiteralReadMembers(const SignOnState& signOn, const ChannelState& channel);

// One information refresh of a channel window; gives its caption.
std::string LiteralReadInformation(const std::string& dataDir, const std::string& channelDir);

}  // namespace quorvel::bench
