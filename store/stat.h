#pragma once

// Idle scans must cost the file server almost nothing, so they re-read a file
// only when its directory entry says it changed. These are the store's cheap
// looks for that: a stat of a listed name, and the presence probe of a
// personal mailbox, which cannot be a stat because presence is a lock.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/store.h"

namespace quorvel {

namespace detail {
class Location;
}

// What a stat of a name tells of the file behind it. A rewrite in place
// moves the change time (nanoseconds, so two writes in one second differ), a
// replacement brings another inode; either gives another stamp.
struct EntryStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    bool operator==(const EntryStamp&) const = default;

    // A file system that keeps whole seconds only cannot tell two writes of
    // one second apart, so such a stamp never vouches for what was read.
    [[nodiscard]] bool FineGrained() const {
        return modifiedNs % 1000000000 != 0 || changedNs % 1000000000 != 0;
    }
};

// A channel's directory as kept (a path relative to the data directory, a
// trailing separator or not) as the one name that EntryStamper's looks into
// a subdirectory take; none when it is empty or lies more than one step
// down, which they do not reach.
[[nodiscard]] std::optional<std::string> SubdirectoryName(const std::string& channelDir);

// A directory below the data directory, resolved once (without following a
// link, as every DataPath is) and held open for the looks of one scan.
class EntryStamper {
  public:
    explicit EntryStamper(const DataPath& directory);
    ~EntryStamper();
    EntryStamper(const EntryStamper&) = delete;
    EntryStamper& operator=(const EntryStamper&) = delete;
    EntryStamper(EntryStamper&&) = delete;
    EntryStamper& operator=(EntryStamper&&) = delete;

    [[nodiscard]] bool ok() const { return m_directory >= 0; }

    // The stamp of name, a plain file directly in the directory; no value
    // when it is missing, a link, not a plain file or cannot be looked at.
    [[nodiscard]] std::optional<EntryStamp> Stamp(const std::string& name) const;

    // The stamps of names in the subdirectory sub, reached in one step
    // without following a link; each as Stamp gives it.
    [[nodiscard]] std::vector<std::optional<EntryStamp>> StampIn(
        const std::string& sub, const std::vector<std::string>& names) const;

    // The stamp of the directory itself (sub empty) or of its subdirectory
    // sub, reached in one step without following a link: a forced stat,
    // answered by the server. Its times move whenever a name in it is made,
    // removed or renamed, and only then; no value when it cannot be looked
    // at or is no directory.
    [[nodiscard]] std::optional<EntryStamp> DirectoryStamp(const std::string& sub = {}) const;

    // The directory, held open by descriptor (O_PATH); -1 when it is not.
    [[nodiscard]] int descriptor() const { return m_directory; }

  private:
    std::unique_ptr<detail::Location> m_location;
    // The way from the data directory down to this one, for the
    // subdirectories StampIn looks into.
    std::string m_dataDir;
    std::vector<std::string> m_below;
    int m_directory = -1;
    bool m_owned = false;
};

// What one look at a personal mailbox found.
struct MailboxLook {
    bool missing = false;   // no file under the exact name
    bool readable = false;  // FileReadable would say true
    std::optional<EntryStamp> stamp;
    // The header fields hold what a shared read/write open would read now:
    // read just now, or empty because that open would be refused (the file
    // held exclusively, or not writable for us). Otherwise the caller's copy
    // read under the same stamp stands.
    bool headerRead = false;
    // What was read may stand for later looks under the same stamp.
    bool keep = false;
    std::string userName;  // first record
    std::string nickname;  // second record
};

// Opens the personal mailbox name of the stamper's directory once: its
// stamp, whether it is held exclusively by another open file (the lock no
// stat shows), and, unless known equals its stamp, its two header records.
// Never creates the file. A name that is missing under its exact spelling is
// reported as missing and left to the case-blind look of the full store.
[[nodiscard]] MailboxLook LookAtMailbox(const EntryStamper& directory, const std::string& dataDir,
                                        const std::string& name,
                                        const std::optional<EntryStamp>& known);

}  // namespace quorvel
