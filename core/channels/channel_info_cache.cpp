#include "core/channels/channel_info_cache.h"

#include <vector>

namespace quorvel {

const ChannelInfoReading* ChannelInfoCache::StandingUnder(
    const std::string& directory, const std::optional<EntryStamp>& directoryStamp) {
    if (!directoryStamp || m_directories.Trusted(directory) != directoryStamp) return nullptr;
    return Settled(directory);
}

ChannelInfoReading ChannelInfoCache::Read(const EntryStamper& data, const std::string& dataDir,
                                          const std::string& channelDir,
                                          std::chrono::steady_clock::time_point now,
                                          InfoLook look) {
    const std::optional<std::string> name = SubdirectoryName(channelDir);
    if (!name) return ReadChannelInfo(dataDir, channelDir);
    const std::string& directory = *name;

    // The directory is stamped before its files, and they before they are
    // read: a rewrite that comes in between leaves a stamp that the next
    // scan finds changed, so it is read then.
    const std::optional<EntryStamp> directoryStamp = data.DirectoryStamp(directory);
    if (look == InfoLook::DirectoryFirst) {
        if (const ChannelInfoReading* standing = StandingUnder(directory, directoryStamp)) {
            return *standing;
        }
    }
    if (directoryStamp) {
        m_directories.Store(directory, *directoryStamp, Seen{}, now);
    } else {
        m_directories.Forget(directory);
    }
    const std::vector<std::optional<EntryStamp>> stamps =
        data.StampIn(directory, {kLongNameFile, kInfoFile});
    if (!stamps[0] || !stamps[1]) {
        m_cache.Forget(directory);
        m_directories.Forget(directory);
        return ReadChannelInfo(dataDir, channelDir);
    }
    const ChannelStamp stamp{*stamps[0], *stamps[1]};
    if (const ChannelInfoReading* known = m_cache.Find(directory, stamp)) return *known;

    ChannelInfoReading reading = ReadChannelInfo(dataDir, channelDir);
    // A file another copy held says nothing about the channel.
    if (reading.longNameHeld || reading.infoHeld) {
        m_cache.Forget(directory);
        m_directories.Forget(directory);
    } else {
        m_cache.Store(directory, stamp, reading, now);
    }
    return reading;
}

}  // namespace quorvel
