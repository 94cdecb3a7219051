/*
 * Rebuilds the channel table from the data directory on each pass and tells the grid whether and
 * where to move. A refresh notes the selected row's directory name, reads the channels behind a
 * fresh Ask entry, sorts them, and looks the name up again only when the change sum moved. Row
 * numbers hold only until the next pass, so a selection is carried across by directory name.
 * Joining goes through JoinFrom before the prompts and Joined after them.
 */
#include "lobby/channel_list.h"

#include <algorithm>

#include "core/channels/channel_store.h"
#include "store/stat.h"
#include "store/store.h"

namespace quorvel {

ChannelEntry AskEntry() { return {"Ask", "", "Choose this item to join a channel by name", 0}; }

ChannelList::ChannelList() : m_channels{AskEntry()} {}

std::int16_t ChannelList::ReadChannels(const std::string& dataDir, const ScanPass& pass) {
    m_channels.assign(1, AskEntry());
    std::int16_t sum = 0;
    const EntryStamper data(DataPath{dataDir, ""});
    const std::vector<std::string>& names = m_listing.Names(
        data.DirectoryStamp(), pass.now, [&dataDir](std::vector<std::string>& found) {
            return ListNamesWhole(DataPath{dataDir, ""}, ".CNL", true, found);
        });
    // A channel removed and made again between two listings looks the same
    // in the listing: a new listing looks at every channel.
    const bool everyName = pass.everyName || m_listing.listed();
    const std::vector<bool> filesDue =
        m_fileRotation.Due(names, [&](std::size_t i) { return !m_infoCache.Trusted(names[i]); });
    // Needs filesDue first: a channel due for a file look must be due here too, or its settled
    // reading would be used below and the file look skipped.
    const std::vector<bool> due =
        m_rotation.Due(names, [&](std::size_t i) { return everyName || filesDue[i]; });
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The count includes the Ask entry, so the 79th channel brings it to 80 and later names
        // are passed over.
        if (ChannelCount() >= kMaxChannelEntries) continue;
        ChannelEntry entry;
        entry.DirName = names[i];
        const ChannelInfoReading* settled = due[i] ? nullptr : m_infoCache.Settled(names[i]);
        const ChannelInfoReading reading =
            settled != nullptr
                ? *settled
                : m_infoCache.Read(data, dataDir, names[i], pass.now,
                                   filesDue[i] ? InfoLook::Files : InfoLook::DirectoryFirst);
        entry.LongName = reading.info.longName;
        entry.Topic = reading.info.topic;
        entry.PrivateFlag = reading.privateFlagRead ? reading.info.privateFlag : std::int16_t{0};
        // Summed in listing order, before SortChannels runs.
        sum = AddToChangeSum(sum, entry.DirName);
        sum = AddToChangeSum(sum, entry.LongName);
        sum = AddToChangeSum(sum, entry.Topic);
        sum = AddToChangeSum(sum, entry.PrivateFlag);
        m_channels.push_back(std::move(entry));
    }
    m_infoCache.EndScan();
    return sum;
}

void ChannelList::SortChannels() {
    // By character code, the Ask entry staying first: equal names keep their
    // listing order.
    std::stable_sort(
        m_channels.begin() + 1, m_channels.end(),
        [](const ChannelEntry& a, const ChannelEntry& b) { return a.LongName < b.LongName; });
}

int ChannelList::FindChannelRow(const std::string& dirName) const {
    for (int row = 1; row <= ChannelCount(); ++row) {
        if (Entry(row).DirName == dirName) return row;
    }
    // The Ask row, which is there even when no channel is.
    return 1;
}

int ChannelList::RowToKeep(int gridRow) const {
    // With 9 rows in the table, grid row 12 becomes 9 and row 0 becomes 1.
    return std::max(1, std::min(gridRow, ChannelCount()));
}

std::optional<ChannelList::Join> ChannelList::JoinFrom(int row) const {
    if (row < 1 || row > ChannelCount()) return std::nullopt;
    const std::string& dirName = Entry(row).DirName;
    return Join{row, dirName, dirName.empty()};
}

void ChannelList::Joined(const Join& join) {
    // The table may have been rescanned during the join's prompts.
    if (!join.askRow || join.dirName.empty() || join.row > ChannelCount()) return;
    SetDirName(join.row, join.dirName);
}

ChannelList::Refresh ChannelList::RefreshChannelList(const std::string& dataDir, int selectedRow,
                                                     const ScanPass& pass) {
    // A copy, because ReadChannels replaces the rows.
    std::string remembered =
        selectedRow >= 1 && selectedRow <= ChannelCount() ? Entry(selectedRow).DirName : "";
    std::int16_t sum = ReadChannels(dataDir, pass);
    SortChannels();
    Refresh refresh;
    refresh.selectRow = selectedRow;
    // The table is already rebuilt and sorted here, even when the grid stays as it is.
    if (sum == m_channelSum) return refresh;
    m_channelSum = sum;
    refresh.redraw = true;
    // If a new channel sorts ahead of selected row 3, this returns 4.
    refresh.selectRow = FindChannelRow(remembered);
    return refresh;
}

}  // namespace quorvel
