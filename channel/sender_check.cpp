#include "channel/sender_check.h"

#include <optional>

#include "channel/control_message.h"
#include "core/file_owner.h"
#include "core/ini.h"
#include "core/rights.h"
#include "core/store.h"

namespace quorvel {

namespace {

// A member mailbox directly in this channel: replyPath is the channel
// directory followed by one mailbox name.
bool InThisChannel(const SenderCheckPlace& place, std::string_view replyPath) {
    const std::string& channelDir = place.channelDir;
    if (channelDir.empty() || !replyPath.starts_with(channelDir)) return false;
    return replyPath.substr(channelDir.size()).find('\\') == std::string_view::npos;
}

// The user-name record of a held personal mailbox, when the file is owned by
// the account the record names (or ownership is not asked about). Empty
// otherwise.
std::string VouchedUserName(const SenderCheckPlace& place, const DataPath& personal) {
    // Held means some signed-on copy has it open; a header anybody wrote
    // into a file nobody holds speaks for nobody.
    if (!FileHeld(personal)) return std::string();
    FileHandle file;
    // A personal mailbox that is not there must stay not there, so the open
    // never creates it.
    if (OpenFile(personal, OpenMode::SharedReadWriteNoCreate, file) != kOk) return std::string();
    std::string userName = ReadRecord(file);
    if (userName.empty() || !OwnersChecked(place.adminFile)) return userName;
    std::optional<std::string> owner = OwnerLoginName(file);
    if (!owner || !SameLoginName(*owner, NetworkNameOfUserName(userName))) return std::string();
    return userName;
}

}  // namespace

bool OwnersChecked(const std::string& adminFile) {
    return ReadIniInt("Security", "CheckOwners", 1, adminFile) != 0;
}

bool SenderMayAsk(const SenderCheckPlace& place, std::string_view replyPath, AskedObedience asked,
                  int severity) {
    try {
        if (!IsValidReplyPath(replyPath) || !InThisChannel(place, replyPath)) return false;
        // The window's own mailbox vouches for its own user, whose rights
        // would then carry out whatever anybody wrote in his name.
        if (replyPath == place.ownMailbox) return false;
        if (!FileExists(DataPath{place.dataDir, std::string(replyPath)})) return false;
        std::string userName =
            VouchedUserName(place, DataPath{place.dataDir, PersonalMailboxOf(replyPath)});
        if (userName.empty()) return false;
        RightsReading reading = ReadUserRights(LoginNameOfUserName(userName), place.adminFile);
        if (reading.banned) return false;
        const UserRights& rights = reading.rights;
        switch (asked) {
            case AskedObedience::Kick:
                return severity > 0 && rights.kickLevel >= severity;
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
