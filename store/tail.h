#pragma once

// Where the last whole record of a mailbox ends.
//
// A deliverer killed in the middle of its write leaves the front of a record
// at the end of the mailbox: its length byte promises more text than will
// ever come. The owner's reader waits before it for good, and a record
// appended behind it would be read as the rest of its text, so every record
// after it would be misread. Appends of records therefore go behind the last
// whole record, not behind the last byte.
//
// Finding that end must not cost a walk over the whole mailbox on every
// delivery, so the end found last time is kept per file (device and inode)
// and only what others appended since is walked over. These functions are
// for the store's own use, called while the file's append lock is held: then
// nobody is in the middle of an append, so a record that runs past the end of
// the file is torn for good.

#include <cstdint>
#include <string_view>

#include "store/result.h"

namespace quorvel::detail {

struct RecordTail {
    StoreResult error;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;      // bytes in the file
    std::int64_t wholeEnd = 0;  // end of the last whole record; == size unless torn
};

// Where a file's size comes from. A client of a distributed file system may
// answer fstat from what it last heard, which after another machine's
// append is too short; asked with a forced sync, the size is the server's.
enum class SizeFrom : std::uint8_t { Descriptor, Server };

// Looks at the end of the record file open as fd. A torn tail is reported,
// never cut here: the caller shortens the file under the same lock.
[[nodiscard]] RecordTail FindRecordTail(int fd, SizeFrom sizeFrom = SizeFrom::Descriptor);

// A tail that looks torn to a client of a distributed file system may be no
// more than its stale view: bytes it has not heard of yet, while the record
// is whole on the server. Cutting on that view would take records of another
// machine with it. True only when a second look, through a descriptor of its
// own, with the size from the server and nothing remembered, finds the same
// file ending in the same torn record.
[[nodiscard]] bool TearConfirmed(int fd, const RecordTail& seen);

// The same for a file of lines that looked to end in a torn line at whole,
// with size bytes in all.
[[nodiscard]] bool LineTearConfirmed(int fd, std::int64_t size, std::int64_t whole);

// The size the server gives for the file open as fd, asked with a forced
// sync; -1 with error set when it cannot be had.
[[nodiscard]] std::int64_t ServerSize(int fd, StoreResult& error);

// A second descriptor of the file open as fd, for appending to it (O_APPEND):
// with it the server, not this client, puts what is written at the end of
// the file, and a write comes back once the server has it. The page the file
// ends in is read through it first: a client sends a write that crosses into
// a new page as one request per page when the page it starts in is not in
// its cache, and a writer killed between two of them would leave the front
// of a record at the server, where another machine, still seeing the older
// end, would append behind it. Minus the error number when it cannot be had.
[[nodiscard]] int ReopenForAppend(int fd);

// Notes that record (length byte and text) now lies whole at start in the
// file tail came from, so the next look starts from there.
void NoteRecordWritten(const RecordTail& tail, std::int64_t start, std::string_view record);

// Drops what is known of the file tail came from, after a failed write.
void ForgetRecordTail(const RecordTail& tail);

// Where the last whole line of the text file open as fd ends (0 when none
// does), for a file of size bytes. The same holds of a file of lines as of
// records: a writer killed in its write leaves the front of a line, and a
// line appended behind it would glue itself to that front. Found, as above,
// under the append lock, and never cut here.
[[nodiscard]] std::int64_t FindLineTail(int fd, std::int64_t size, StoreResult& error);

}  // namespace quorvel::detail
