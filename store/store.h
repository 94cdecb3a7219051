#pragma once

// The one layer that touches the file system. Everything above it speaks in
// chat-root paths (backslash form, as every copy writes them into records and
// settings) and gets failures back as a StoreResult, never exceptions.
//
// Share modes are emulated with open-file-description locks on a "mode byte"
// far past any data: a shared open holds a read lock there, an exclusive open a
// write lock. OFD locks belong to one open file description, so two handles in
// one process conflict exactly as two copies do, and they vanish with the
// process, so a killed copy leaves no stale claim.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "store/result.h"

namespace quorvel {

// The open modes of the program. Every open is one of these, or the claim
// of a mailbox that ClaimFreshFile makes.
enum class OpenMode {
    ReadWriteExclusive,       // write a bot's header; creates a missing file
    WriteEmptyExclusive,      // a bot's files; creates, empties only once the lock is held
    AppendTextExclusive,      // join log lines; creates a missing file
    ReadText,                 // read the whole file, no share lock
    SharedReadWrite,          // own mailboxes, channel information; creates a missing file
    SharedReadWriteNoCreate,  // another copy's mailbox: never created by opening it
    SharedRead,               // FileReadable, other accounts' mailboxes; never creates
};

// An open file in one of the modes above. Movable, not copyable; closes on destruction.
class FileHandle {
  public:
    FileHandle() = default;
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    void close();

    // Position for record reads and writes.
    std::int64_t position() const { return m_position; }
    void seek(std::int64_t position) { m_position = position; }
    // Current size of the file, or -1.
    std::int64_t size() const;
    // The native path, taken as given, still names the file this handle
    // holds (the same device and inode): nobody deleted, moved or replaced
    // it since it was opened.
    [[nodiscard]] bool StillNamedBy(const std::string& nativePath) const;
    // The size the file server gives for the file, asked past this client's
    // cache in one round trip, or -1. On a local disk it is what size()
    // gives. Asked with a forced statx, unless the handle follows appends:
    // then it is the end a read from the position finds on the server.
    std::int64_t serverSize();

    // For a handle on a file that others append to and that is read as it
    // grows (a mailbox): what other machines appended is to be read as soon
    // as the server holds it. A client of a distributed file system may
    // answer both a forced statx and a read from what it heard last, for up
    // to a second or so; a read that bypasses its caches (O_DIRECT) goes to
    // the server. So on a network file system the handle opens a second
    // descriptor of the file that way, and reads what the first finds past
    // the client's end through it, and serverSize() asks it. Nothing changes
    // on a local disk, or where the file system refuses such reads.
    void followAppends();
    bool followsAppends() const { return m_direct >= 0; }

    // What a raw transfer moved: count bytes, and why it stopped short
    // (kOk for the end of the file, or when all moved).
    struct [[nodiscard]] Transferred {
        long count = 0;
        StoreResult error;
    };
    // Raw byte access at the current position; they advance it by the bytes
    // moved. A closed handle gives EBADF, a negative count or position
    // EINVAL, a failed call its errno with the count moved before it.
    Transferred readBytes(char* buffer, long count);
    Transferred writeBytes(const char* buffer, long count);
    // Empty the file (only ever called while this handle holds the exclusive lock).
    StoreResult truncate();
    // Take and drop a shared lock on the append byte: on a network file system
    // that makes the client revalidate its cache, so another machine's
    // delivery is seen at once. Gives the locking error (EBADF when closed).
    // A handle that follows appends reads past the cache anyway and takes
    // no lock.
    StoreResult revalidate();

    // Serialised append: lock the append byte, find the end, write it all at
    // once, flush, unlock. Returns the result.
    StoreResult appendAtEnd(std::string_view bytes);

    // Serialised append of one formed record (its length byte, then its
    // text) to a file of records, behind the last whole record: the front of
    // a record left by a deliverer that died in its write is cut off first.
    // A formed record whose length byte does not match gives EINVAL.
    StoreResult appendRecord(std::string_view formedRecord);

    // Serialised append of one line (ending in '\n') to a file of lines,
    // behind the last whole line: the front of a line left by a writer that
    // died in its write is cut off first. A line without its end gives EINVAL.
    StoreResult appendLine(std::string_view line);

    // Turns this handle's exclusive hold into a shared one in a single step, so
    // an owner moving from its claim to its presence hold never lets go of the
    // file in between. Returns the result.
    StoreResult downgradeToShared();

    // Takes the hold a shared open takes, on a handle opened otherwise (a
    // rewrite lock): refused while somebody holds the file exclusively.
    StoreResult holdShared();

    // Writes bytes from the start of the file over what is there, without
    // shortening it first, and flushes; the position ends after them.
    StoreResult rewriteFromStart(std::string_view bytes);

    // Presence that only the file's owner can show. The shared hold's read
    // lock on the mode byte, which every copy looks for, can be taken by
    // anybody who may read the file; a write lock needs the file open for
    // writing. So the holder of a mailbox also takes a write lock on a
    // presence byte, and on its personal mailbox, which only its own account
    // may write, one on a byte of each channel it has a window open on. The
    // handle must be open for writing; the locks go with it.
    StoreResult holdPresence();
    StoreResult markChannel(std::string_view channelDir);
    void unmarkChannel(std::string_view channelDir);
    // What any reader sees of them through a handle of its own, read-only
    // will do: whether some other open file holds the presence lock, and the
    // lock of the channel (its directory relative to the data directory; case
    // and a trailing separator do not matter).
    bool presenceShown() const;
    bool channelShown(std::string_view channelDir) const;

    int fd() const { return m_fd; }

  private:
    // The store's own opens hand over the descriptor they made.
    friend class FileHandleMaker;
    // What an append goes behind: the last byte, or the last whole record
    // or line, cutting off a torn one.
    enum class Behind : std::uint8_t { LastByte, WholeRecords, WholeLines };
    StoreResult appendAtFoundEnd(std::string_view bytes, Behind behind);
    StoreResult appendThroughServer(std::string_view bytes, Behind behind);
    StoreResult appendLocked(std::string_view bytes, Behind behind);
    int m_fd = -1;
    // The descriptor that reads past the client's cache (followAppends), or -1.
    int m_direct = -1;
    // Whether its file system wants those reads on block boundaries.
    bool m_directAligned = false;
    std::int64_t m_position = 0;
};

// Maps a chat-root path to a native path. Backslashes become separators and
// every component that is missing under its exact name is looked up without
// regard to case (a chat root made on another system may say "data" or "Data").
// ".." components are kept as they are. A trailing separator is kept.
std::string NativePath(std::string_view path);

// A place below the data directory: the data directory itself, reached the
// way its own path leads (an administrator may link the share from
// anywhere), and a path below it in the backslash form that records and
// settings carry. Every chat user can write to the share, so a symbolic link
// planted anywhere below the data directory could carry our writes, creates
// and deletes elsewhere: a place is resolved from a descriptor of the data
// directory one component at a time, never following a link (ELOOP) and
// never leaving it (an empty, "." or ".." component, or a leading separator,
// gives EINVAL). Names are found without regard to case, as NativePath does.
// One trailing separator is allowed; an empty relative names the data
// directory itself. A hard link or a mount point carries writes out as
// well, so what the store opens (and so writes, empties or deletes) below the
// data directory must be the chat root's own: a plain file with exactly one
// name, on the data directory's device, reached through directories on that
// device. Anything else is refused as a link is, ELOOP.
struct DataPath {
    std::string dataDir;
    std::string relative;
};

// Copies run by different accounts share the chat root, so what the store
// makes there (files by the creating open modes, WithRewriteLock and
// AtomicRewrite; directories by MakeDirectory) takes its permission bits from
// the directory it is made in, whatever the umask: a file gets the
// directory's read and write bits, a directory all of its bits. A chat root
// its administrator opened to everybody stays open all the way down, a
// private one stays private.

// Every operation below comes in two forms. The DataPath form is for
// everything below the data directory. The plain form takes a chat-root or
// native path and is for the files around it (the settings files, the
// administration file): the directories on its way are followed as the path
// says, and only its last name is held to the rules each function gives.

// Opens a file in the given mode. Returns the result; on success out
// holds the open file at position 0 (AppendText: at the end). A plain path
// whose last component is a symbolic link is never opened (ELOOP), except by
// ReadText, the reader of settings files, which never writes.
StoreResult OpenFile(const std::string& path, OpenMode mode, FileHandle& out);
StoreResult OpenFile(const DataPath& place, OpenMode mode, FileHandle& out);

// The longest text one record can carry.
inline constexpr std::size_t kMaxRecordText = 255;

// Who may write a file that ClaimFreshFile makes: only this account (a
// personal mailbox, whose writers alone can show presence in it), or
// whoever the directory lets write (a member mailbox, which every copy
// delivers to).
enum class FreshAccess : std::uint8_t { OwnerOnly, AsDirectory };

// Claims the file at place as the exclusive open does, but always as a file
// made afresh by this account: a file there that nobody holds (left behind
// by a copy that ended without signing off, or planted by anybody) is
// deleted first, so nothing that another account made, or still has open
// for writing, ever becomes ours. The new file is empty, made without access
// for anybody else and only then given its access (FreshAccess); out holds
// it exclusively at position 0. kSharingViolation while somebody holds the
// file (a hold of a moment, such as another copy reading the new file's
// header, is waited out), and when it stays there although nobody holds it (a directory with
// the sticky bit keeps another account's file); ELOOP for a file that is not
// the chat root's own (see DataPath).
StoreResult ClaimFreshFile(const DataPath& place, FreshAccess access, FileHandle& out);

// Records: a length byte, then that many bytes. A text over 255 bytes is never
// written (the format cannot carry it); WriteRecord then writes nothing and
// gives EMSGSIZE. A write that ends short gives its error, EIO when the
// file took no more.
StoreResult WriteRecord(FileHandle& file, std::string_view text);

// Reads the next record at the current position. Gives the empty text at the
// end of the data, for a zero-length record, and for a record whose text is not
// all there yet; in that last case the position stays before its length byte so
// that a later read gets the whole record.
std::string ReadRecord(FileHandle& file);

// The same read for callers that must tell a zero-length record (the empty
// text, passed over) from the end of what has arrived (no value; as above, a
// record whose text is not all there yet counts as not arrived).
[[nodiscard]] std::optional<std::string> ReadNextRecord(FileHandle& file);

// Result of a delivery. A mailbox that is not there is not an error (nothing
// was written and nothing was created), but callers that echo what they sent
// need to know that the line reached nobody.
struct Delivery {
    StoreResult error;
    bool mailboxMissing = false;
    bool delivered() const { return error.ok() && !mailboxMissing; }
};

// Appends one record to an existing mailbox named relative to the data
// directory (dataDir ends with a separator). Never creates the mailbox. A text
// too long for one record writes nothing and gives EMSGSIZE, so that a caller
// sending typed text can tell the user the line went nowhere. A mailbox name
// that does not stay inside the data directory (see DataPath) writes
// nothing and gives ELOOP or EINVAL.
Delivery DeliverRecord(const std::string& dataDir, std::string_view mailbox, std::string_view text);

// True when the file can be opened for shared reading, or when the only
// obstacle is that this process itself holds it.
bool FileReadable(const std::string& path);
bool FileReadable(const DataPath& place);

// True when some handle (in any process) holds the file open in a share mode.
// Asks without disturbing the holder.
bool FileHeld(const std::string& path);
bool FileHeld(const DataPath& place);

// Directory listing of the names in dir whose name ends with suffix (compared
// without regard to case; an empty suffix lists everything except "." and "..").
// Directories are included only when includeDirectories is set. Symbolic
// links are never listed. Names come in the file system's order.
std::vector<std::string> ListNames(const std::string& dir, std::string_view suffix,
                                   bool includeDirectories);
std::vector<std::string> ListNames(const DataPath& dir, std::string_view suffix,
                                   bool includeDirectories);
// ListNames, telling whether the listing is whole: false when the directory
// could not be opened or reading it failed part way, so that names may lack.
bool ListNamesWhole(const DataPath& dir, std::string_view suffix, bool includeDirectories,
                    std::vector<std::string>& names);

// True when the path names an existing directory, or an existing plain file.
// A plain path may reach either through a link; a DataPath never does.
bool DirectoryExists(const std::string& path);
bool DirectoryExists(const DataPath& place);
bool FileExists(const std::string& path);
bool FileExists(const DataPath& place);

// Creates a directory; EEXIST when it is there already (a symbolic link included).
StoreResult MakeDirectory(const std::string& path);
StoreResult MakeDirectory(const DataPath& place);
// Removes an empty directory; a link is never removed in its place (ENOTDIR).
StoreResult RemoveDirectory(const std::string& path);
StoreResult RemoveDirectory(const DataPath& place);

// Deletes a file only when nobody holds it: kSharingViolation while it is held,
// ENOENT when it is not there, ELOOP for a symbolic link.
StoreResult DeleteFile(const std::string& path);
StoreResult DeleteFile(const DataPath& place);

// Replaces the whole content of a file atomically: a temporary file in the same
// directory, then a rename over the old one. A reader sees the old or the new
// content, never a mix and never an empty file. The new file keeps the old
// one's permission bits. A symbolic link at path is not replaced: ELOOP.
StoreResult AtomicRewrite(const std::string& path, std::string_view content);
StoreResult AtomicRewrite(const DataPath& place, std::string_view content);

// True when a directory entry is the temporary file of a rewrite (in progress,
// or left behind by a copy that died in the middle of one). A rewrite holds
// its temporary file as an exclusive open does, so DeleteFile takes only
// the ones that a dead copy left behind.
bool IsRewriteTemporary(std::string_view name);

// Reads a whole file as bytes (no share lock). Gives why it cannot be read
// (the open's error, or the read's); out is then empty.
StoreResult ReadWholeFile(const std::string& path, std::string& out);

// Runs fn while holding an exclusive lock that serialises read-modify-write
// cycles on one rewritten file (the lock sits on the file itself, and is taken
// again when a concurrent rewrite replaced the file meanwhile). Creates the file
// when it is missing. Returns fn's result, or the locking error. An fn that
// takes a FileHandle& gets the lock's own handle: the very file the name
// stands for while the lock is held, to read the current content through
// where a client's cache may still know the name as an older file.
template <typename Place, typename Fn>
StoreResult WithRewriteLock(const Place& place, Fn&& fn);

// Non-template core of WithRewriteLock.
StoreResult LockForRewrite(const std::string& path, FileHandle& lock);
StoreResult LockForRewrite(const DataPath& place, FileHandle& lock);

template <typename Place, typename Fn>
StoreResult WithRewriteLock(const Place& place, Fn&& fn) {
    FileHandle lock;
    if (const StoreResult locked = LockForRewrite(place, lock); !locked.ok()) return locked;
    if constexpr (std::is_invocable_v<Fn, FileHandle&>) {
        return fn(lock);
    } else {
        return fn();
    }
}

}  // namespace quorvel
