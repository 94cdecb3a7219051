#pragma once

// The channel list of the lobby window: every channel directory with its long
// name, topic and private flag, headed by the "Ask" entry, rescanned on a timer
// and redrawn only when the change sum of what was read differs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/channels/change_sum.h"
#include "core/channels/channel_info_cache.h"
#include "store/scan_pace.h"

namespace quorvel {

inline constexpr int kMaxChannelEntries = 80;  // the Ask entry and up to 79 channels
inline constexpr int kChannelListIntervalMs = 500;
// A topic or a long name changes inside the channel's directory, which
// moves no stamp of the data directory: each pass looks at this many
// channels, those looked at longest ago first, so a change shows within 20
// passes (ten seconds) even with 79 channels, and a pass costs no more
// with more channels. Such a look is one stat of the channel's directory,
// which every copy's rewrite of the files moves.
inline constexpr std::size_t kChannelLooksPerPass = 4;
// And this many channels a pass have their files stamped as well, for a
// file rewritten in place, which moves no directory: within 79 passes
// (40 seconds) with 79 channels.
inline constexpr std::size_t kChannelFileLooksPerPass = 1;

struct ChannelEntry {
    std::string LongName;
    std::string DirName;  // as the listing returned it, e.g. GENERALC.CNL; empty for Ask
    std::string Topic;
    std::int16_t PrivateFlag = 0;
};

ChannelEntry AskEntry();

class ChannelList {
  public:
    ChannelList();

    // Rows are numbered from 1; row 1 is always the Ask entry.
    const std::vector<ChannelEntry>& Channels() const { return m_channels; }
    int ChannelCount() const { return static_cast<int>(m_channels.size()); }
    const ChannelEntry& Entry(int row) const { return m_channels.at(row - 1); }

    // Fills the table from the data directory and returns its change sum.
    // The directory is listed again only when its stamp moved; a channel
    // whose files were read twice under their stamps is looked at again in
    // its turn (kChannelLooksPerPass), at every listing, or when pass asks
    // for every name.
    std::int16_t ReadChannels(const std::string& dataDir, const ScanPass& pass = {});
    void SortChannels();
    // First row whose DirName equals dirName exactly; 1 when none does.
    int FindChannelRow(const std::string& dirName) const;

    struct Refresh {
        bool redraw = false;  // the grid must be rewritten
        int selectRow = 1;    // row to select after the redraw
    };
    // One timer tick. selectedRow is the grid's selected row before the tick.
    Refresh RefreshChannelList(const std::string& dataDir, int selectedRow,
                               const ScanPass& pass = {});

    // The directory name JoinChannel computed for the Ask row stays there until
    // the next scan, so a new channel's row is selected after it appears.
    void SetDirName(int row, const std::string& dirName) {
        m_channels.at(row - 1).DirName = dirName;
    }

    // The row of the table that the grid's selected row stands for. The grid
    // is only rewritten when the change sum moves, so in rare cases it shows
    // more rows than the table now holds.
    [[nodiscard]] int RowToKeep(int gridRow) const;

    struct Join {
        int row = 1;
        std::string dirName;  // JoinChannel fills it in for the Ask row
        bool askRow = false;
    };
    // The join the grid's selected row asks for; none when that row is past
    // the table's end.
    [[nodiscard]] std::optional<Join> JoinFrom(int row) const;
    // After the join: the Ask row keeps the directory it led to, so the next
    // rescan selects the new channel's row when that channel was created
    // just now.
    void Joined(const Join& join);

  private:
    std::vector<ChannelEntry> m_channels;
    std::int16_t m_channelSum = -1;
    // What each channel's files read as, so an idle tick reads none of them.
    ChannelInfoCache m_infoCache;
    StampedListing m_listing;
    LookRotation m_rotation{kChannelLooksPerPass};
    LookRotation m_fileRotation{kChannelFileLooksPerPass};
};

}  // namespace quorvel
