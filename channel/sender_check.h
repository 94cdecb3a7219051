#pragma once

// Whether a control message from another copy may be obeyed at all. Every
// such message names its sender only by a reply path, which any copy can
// write; the sender is believed only when the shared directory itself
// vouches for him.

#include <string>
#include <string_view>

#include "channel/kick_severity.h"

namespace quorvel {

enum class AskedObedience { Kick, Withhold, Rename };

// Where the asking arrived: the data directory and administration file of
// this copy, and the channel and member mailbox of the window it came
// through.
struct SenderCheckPlace {
    std::string dataDir;
    std::string adminFile;
    std::string channelDir;  // relative to the data directory, ends with a backslash
    std::string ownMailbox;  // the window's member mailbox, relative to the data directory
};

// Whether the copy behind replyPath may ask for what it asks. It must write
// from a member mailbox of this very channel other than the window's own
// (no copy gives itself orders). Its account must be provably signed on
// behind that path right now: the member mailbox and the personal mailbox
// carry the presence locks of their holder, the personal mailbox the mark
// of this channel, and (unless the administration file turns the owner
// check off) both belong to the account the user-name record names, with
// the personal mailbox writable by nobody else. That account's rights entry
// must grant what is asked (a kick at least up to the severity). Anything
// less, and a banned sender, is refused.
[[nodiscard]] bool SenderMayAsk(const SenderCheckPlace& place, std::string_view replyPath,
                                AskedObedience asked, KickSeverity severity = KickSeverity::None);

// [Security] CheckOwners of the administration file: on unless it is 0. Some
// shares show one owner for every file, and there ownership tells nobody
// apart; their administrator relies on the share's access control instead.
[[nodiscard]] bool OwnersChecked(const std::string& adminFile);

}  // namespace quorvel
