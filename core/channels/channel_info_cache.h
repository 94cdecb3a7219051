#pragma once

// The information files of channels as a scan last read them, so that the
// channel list and a channel window's refresh read LONGNAME.ID and INFO.ID
// again only when one of them changed.

#include <chrono>
#include <string>

#include "core/channels/channel_store.h"
#include "store/stamped_cache.h"
#include "store/stat.h"

namespace quorvel {

struct ChannelStamp {
    EntryStamp longName;
    EntryStamp info;

    bool operator==(const ChannelStamp&) const = default;
    [[nodiscard]] bool FineGrained() const { return longName.FineGrained() && info.FineGrained(); }
};

class ChannelInfoCache {
  public:
    // What ReadChannelInfo(dataDir, channelDir) reads, taken from the cache
    // while both files stand as they stood when they were read. A missing
    // file is always left to ReadChannelInfo, which creates it. data is the
    // data directory, held open for the scan.
    // now is when the files are stamped, for a file system that keeps
    // whole seconds (see StampedCache).
    [[nodiscard]] ChannelInfoReading Read(const EntryStamper& data, const std::string& dataDir,
                                          const std::string& channelDir,
                                          std::chrono::steady_clock::time_point now);

    // What was read of channelDir (one name in the data directory) when it
    // may stand without a look at the files: both were read twice under
    // their stamps. The scan meets it, so EndScan keeps it.
    [[nodiscard]] const ChannelInfoReading* Settled(const std::string& channelDir) {
        return m_cache.Settled(channelDir);
    }
    [[nodiscard]] bool Trusted(const std::string& channelDir) const {
        return m_cache.Trusted(channelDir).has_value();
    }

    // The scan is over; channels it did not read are forgotten.
    void EndScan() { m_cache.EndScan(); }

  private:
    StampedCache<ChannelStamp, ChannelInfoReading> m_cache;
};

}  // namespace quorvel
