#include "channel/sender_check.h"

#include <optional>

#include "channel/control_message.h"
#include "core/session/rights.h"
#include "core/settings/ini.h"
#include "store/file_owner.h"
#include "store/store.h"

namespace quorvel {

namespace {

// A member mailbox directly in this channel: replyPath is the channel
// directory followed by one mailbox name.
bool InThisChannel(const SenderCheckPlace& place, std::string_view replyPath) {
    const std::string& channelDir = place.channelDir;
    if (channelDir.empty() || !replyPath.starts_with(channelDir)) return false;
    return replyPath.substr(channelDir.size()).find('\\') == std::string_view::npos;
}

// The user-name record of the sender behind replyPath, when the shared
// directory shows that his account itself is signed on behind it right now;
// empty otherwise. Every file is opened read-only, which is all a reader of
// another account's files may do, and asked only through that open, so
// that a file put in place of the one looked at lends it nothing.
//
// - The personal mailbox shows the presence lock and the lock of this
//   channel: write locks, which only a process that may write the file can
//   take. Its owner's copy made it so that only that account may write it,
//   so a leftover of a copy that died, or a file anybody can write (a member
//   mailbox renamed into its place, say), shows nothing that counts.
// - The member mailbox at the reply path shows the presence lock too and
//   belongs to the same account: it was made by that account's window.
// - The header believed could only have been written by the file's owner,
//   and names that owner's account.
// Where owners are not checked, ownership and access tell accounts apart
// on that share no better than the header does; the locks still have to be
// there.
std::string VouchedUserName(const SenderCheckPlace& place, std::string_view replyPath) {
    FileHandle member;
    if (OpenFile(DataPath{place.dataDir, std::string(replyPath)}, OpenMode::SharedRead, member) !=
            kOk ||
        !member.presenceShown()) {
        return std::string();
    }
    // A personal mailbox that is not there must stay not there: the
    // read-only open never creates it.
    FileHandle personal;
    if (OpenFile(DataPath{place.dataDir, PersonalMailboxOf(replyPath)}, OpenMode::SharedRead,
                 personal) != kOk ||
        !personal.presenceShown() || !personal.channelShown(place.channelDir)) {
        return std::string();
    }
    std::string userName = ReadRecord(personal);
    if (userName.empty() || !OwnersChecked(place.adminFile)) return userName;
    if (OthersMayWrite(personal) || !SameOwner(member, personal)) return std::string();
    std::optional<std::string> owner = OwnerLoginName(personal);
    if (!owner || !SameLoginName(*owner, NetworkNameOfUserName(userName))) return std::string();
    return userName;
}

}  // namespace

bool OwnersChecked(const std::string& adminFile) {
    return ReadIniInt("Security", "CheckOwners", 1, adminFile) != 0;
}

bool SenderMayAsk(const SenderCheckPlace& place, std::string_view replyPath, AskedObedience asked,
                  KickSeverity severity) {
    try {
        if (!IsValidReplyPath(replyPath) || !InThisChannel(place, replyPath)) return false;
        // The window's own mailbox vouches for its own user, whose rights
        // would then carry out whatever anybody wrote in his name.
        if (replyPath == place.ownMailbox) return false;
        std::string userName = VouchedUserName(place, replyPath);
        if (userName.empty()) return false;
        RightsReading reading = ReadUserRights(LoginNameOfUserName(userName), place.adminFile);
        if (reading.banned) return false;
        const UserRights& rights = reading.rights;
        switch (asked) {
            case AskedObedience::Kick:
                return severity != KickSeverity::None &&
                       rights.kickLevel >= SeverityNumber(severity);
            case AskedObedience::Withhold:
                return rights.canWithhold > 0;
            case AskedObedience::Rename:
                return rights.canRename > 0;
        }
        return false;
    } catch (...) {
        return false;
    }
}

}  // namespace quorvel
