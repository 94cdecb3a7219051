#include "core/channels/channel_info_cache.h"

#include <vector>

namespace quorvel {

ChannelInfoReading ChannelInfoCache::Read(const EntryStamper& data, const std::string& dataDir,
                                          const std::string& channelDir,
                                          std::chrono::steady_clock::time_point now) {
    std::string directory = channelDir;
    while (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) {
        directory.pop_back();
    }
    const bool oneName = !directory.empty() && directory.find_first_of("\\/") == std::string::npos;
    if (!oneName) return ReadChannelInfo(dataDir, channelDir);

    // Stamped before reading: a write that comes between the two leaves a
    // stamp that the next scan finds changed, so it is read then.
    const std::vector<std::optional<EntryStamp>> stamps =
        data.StampIn(directory, {kLongNameFile, kInfoFile});
    if (!stamps[0] || !stamps[1]) {
        m_cache.Forget(directory);
        return ReadChannelInfo(dataDir, channelDir);
    }
    const ChannelStamp stamp{*stamps[0], *stamps[1]};
    if (const ChannelInfoReading* known = m_cache.Find(directory, stamp)) return *known;

    ChannelInfoReading reading = ReadChannelInfo(dataDir, channelDir);
    // A file another copy held says nothing about the channel.
    if (reading.longNameHeld || reading.infoHeld) {
        m_cache.Forget(directory);
    } else {
        m_cache.Store(directory, stamp, reading, now);
    }
    return reading;
}

}  // namespace quorvel
