/*
 * Four independent passes over the chat's data directory, each reading its files afresh because
 * nothing is kept between calls. Three list names by extension, read what belongs to each name and
 * fold the accepted entries into a 16-bit sum; their entry lists are dropped on return and serve
 * only to enforce the size limits. The fourth builds a caption from one channel's information.
 */
#include "bench/literal_scans.h"

#include <vector>

#include "core/channels/change_sum.h"
#include "core/channels/channel_store.h"
#include "lobby/channel_list.h"
#include "lobby/lobby_list.h"
#include "store/store.h"

namespace quorvel::bench {

std::int16_t LiteralReadChannels(const std::string& dataDir) {
    // The ask entry takes a slot but adds nothing to the sum, so at most kMaxChannelEntries - 1
    // channels are read.
    std::vector<ChannelEntry> channels(1, AskEntry());
    std::int16_t sum = 0;
    for (const std::string& name : ListNames(DataPath{dataDir, ""}, ".CNL", true)) {
        if (static_cast<int>(channels.size()) >= kMaxChannelEntries) continue;
        ChannelEntry entry;
        entry.DirName = name;
        ChannelInfoReading reading = ReadChannelInfo(dataDir, name);
        entry.LongName = reading.info.longName;
        entry.Topic = reading.info.topic;
        // A flag that could not be read counts as 0, the same as a public channel.
        entry.PrivateFlag = reading.privateFlagRead ? reading.info.privateFlag : std::int16_t{0};
        sum = AddToChangeSum(sum, entry.DirName);
        sum = AddToChangeSum(sum, entry.LongName);
        sum = AddToChangeSum(sum, entry.Topic);
        sum = AddToChangeSum(sum, entry.PrivateFlag);
        channels.push_back(std::move(entry));
    }
    return sum;
}

std::int16_t LiteralReadLobby(const std::string& dataDir, bool seesHidden) {
    std::vector<LobbyEntry> lobby;
    std::int16_t sum = 0;
    for (const std::string& name : ListNames(DataPath{dataDir, ""}, ".CMM", false)) {
        if (static_cast<int>(lobby.size()) >= kMaxLobbyEntries) continue;
        LobbyEntry entry;
        entry.MailboxName = name;
        FileHandle file;
        if (OpenFile(DataPath{dataDir, name}, OpenMode::SharedReadWriteNoCreate, file) != kOk) {
            continue;
        }
        // The user name is the first record and the nickname the second, so these reads cannot be
        // swapped.
        entry.UserName = ReadRecord(file);
        entry.Nick = ReadRecord(file);
        // Skipped before the sum and the list: a hidden user neither changes the result nor uses
        // up a slot.
        if (entry.Nick.empty() && !seesHidden) continue;
        sum = AddToChangeSum(sum, entry.MailboxName);
        sum = AddToChangeSum(sum, entry.Nick);
        sum = AddToChangeSum(sum, entry.UserName);
        lobby.push_back(std::move(entry));
    }
    return sum;
}

std::int16_t LiteralReadMembers(const SignOnState& signOn, const ChannelState& channel) {
    std::vector<MemberEntry> members;
    // The copy's own entry counts towards kMaxMembers but never enters the sum.
    members.push_back({signOn.nickname, signOn.userName, channel.MailboxPath});
    std::int16_t sum = 0;
    const bool seesHidden = signOn.rights.advancedBots > 0;

    for (const std::string& name :
         ListNames(DataPath{signOn.dataDir, channel.ChannelDir}, ".CMM", false)) {
        if (members.size() >= kMaxMembers) continue;
        MemberEntry entry;
        entry.Path = channel.ChannelDir + name;
        const DataPath personal{signOn.dataDir, name};
        if (FileReadable(personal)) {
            FileHandle file;
            if (OpenFile(personal, OpenMode::SharedReadWriteNoCreate, file) == kOk) {
                entry.UserName = ReadRecord(file);
                entry.Nick = ReadRecord(file);
            }
        } else {
            // Without a readable personal mailbox the file name stands in for the user name, and a
            // lone kEsc marks the entry as orphaned.
            entry.UserName = name;
            entry.Nick = std::string(1, kEsc);
        }
        // Tested only after the personal mailbox was read, so the own entry costs file work too.
        if (entry.Path == channel.MailboxPath) continue;
        const bool hiddenOrOrphaned = entry.Nick.empty() || entry.Nick == std::string(1, kEsc);
        if (hiddenOrOrphaned && !seesHidden) continue;
        sum = AddToChangeSum(sum, entry.Path);
        sum = AddToChangeSum(sum, entry.Nick);
        sum = AddToChangeSum(sum, entry.UserName);
        members.push_back(std::move(entry));
    }
    return sum;
}

std::string LiteralReadInformation(const std::string& dataDir, const std::string& channelDir) {
    ChannelInfoReading reading = ReadChannelInfo(dataDir, channelDir);
    std::string caption = reading.info.longName + ": " + reading.info.topic;
    // Name "General", topic "Tea" and flag 1 give "General: Tea (private)"; an unread flag leaves
    // the suffix off.
    if (reading.privateFlagRead && reading.info.privateFlag != 0) caption += " (private)";
    return caption;
}

}  // namespace quorvel::bench
