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

#include "core/store_result.h"

namespace quorvel::detail {

struct RecordTail {
    StoreResult error;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;      // bytes in the file
    std::int64_t wholeEnd = 0;  // end of the last whole record; == size unless torn
};

// Looks at the end of the record file open as fd. A torn tail is reported,
// never cut here: the caller shortens the file under the same lock.
[[nodiscard]] RecordTail FindRecordTail(int fd);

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
