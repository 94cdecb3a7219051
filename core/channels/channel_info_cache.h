#pragma once

// The information files of channels as a scan last read them, so that the
// channel list and a channel window's refresh read LONGNAME.ID and INFO.ID
// again only when one of them changed.

#include <chrono>
#include <optional>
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

// How a look at a channel's information starts. Every copy rewrites the
// two files by renaming a fresh file over the old one, which moves the
// channel directory's stamp: while that stamp stands, one stat of the
// directory vouches for both files. A writer that rewrote a file in place
// would move only the file, so a scan still looks at the files themselves
// now and then.
enum class InfoLook {
    Files,           // stat both files, as a scan that trusts nothing does
    DirectoryFirst,  // one stat of the directory; the files only if it moved
};

class ChannelInfoCache {
  public:
    // What ReadChannelInfo(dataDir, channelDir) reads, taken from the cache
    // while both files stand as they stood when they were read. A missing
    // file is always left to ReadChannelInfo, which creates it. data is the
    // data directory, held open for the scan.
    // now is when the files are stamped, for a file system that keeps
    // whole seconds (see StampedCache).
    // look says whether a standing directory stamp is enough.
    [[nodiscard]] ChannelInfoReading Read(const EntryStamper& data, const std::string& dataDir,
                                          const std::string& channelDir,
                                          std::chrono::steady_clock::time_point now,
                                          InfoLook look = InfoLook::Files);

    // What was read of channelDir (one name in the data directory) when it
    // may stand without a look at the files: both were read twice under
    // their stamps. The scan meets it, so EndScan keeps it.
    [[nodiscard]] const ChannelInfoReading* Settled(const std::string& channelDir) {
        m_directories.Keep(channelDir);
        return m_cache.Settled(channelDir);
    }
    [[nodiscard]] bool Trusted(const std::string& channelDir) const {
        return m_cache.Trusted(channelDir).has_value();
    }

    // The scan is over; channels it did not read are forgotten.
    void EndScan() {
        m_cache.EndScan();
        m_directories.EndScan();
    }

  private:
    // What a look through the directory's stamp finds standing, or null.
    const ChannelInfoReading* StandingUnder(const std::string& directory,
                                            const std::optional<EntryStamp>& directoryStamp);

    StampedCache<ChannelStamp, ChannelInfoReading> m_cache;
    // Each channel directory's stamp as it was just before its files were
    // last stamped; it stands as a file's stamp does (StampedCache).
    struct Seen {};
    StampedCache<EntryStamp, Seen> m_directories;
};

}  // namespace quorvel
