// The record reader and the tail finder over whatever a mailbox may hold:
// every record read is whole, at most 255 bytes and exactly the bytes the
// file holds; the reader stops at a torn record and stays before it; the
// tail finder ends where the reader stopped, also after others appended
// behind its back, and never before a whole record when the file was
// emptied and filled again; and an append lands behind the last whole
// record.

#include <unistd.h>

#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "store/store.h"
#include "store/tail.h"

namespace {

using quorvel::fuzz::Fields;

// Where a reader of whole records stops in bytes: the end, or the length
// byte of a record whose text runs past the end.
std::size_t WholeEnd(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t next = at + 1 + static_cast<unsigned char>(bytes[at]);
        if (next > bytes.size()) break;
        at = next;
    }
    return at;
}

std::string Formed(const std::string& text) {
    return std::string(1, static_cast<char>(static_cast<unsigned char>(text.size()))) + text;
}

void CheckReads(quorvel::FileHandle& box, const std::string& content) {
    const std::size_t end = WholeEnd(content);
    std::size_t at = 0;
    box.seek(0);
    while (std::optional<std::string> record = quorvel::ReadNextRecord(box)) {
        FUZZ_CHECK(record->size() <= quorvel::kMaxRecordText);
        FUZZ_CHECK(at < end);
        FUZZ_CHECK(static_cast<unsigned char>(content[at]) == record->size());
        FUZZ_CHECK(content.compare(at + 1, record->size(), *record) == 0);
        at += 1 + record->size();
        FUZZ_CHECK(box.position() == static_cast<std::int64_t>(at));
    }
    FUZZ_CHECK(at == end);
    // A torn record is left for a later read: the position stays before it.
    FUZZ_CHECK(box.position() == static_cast<std::int64_t>(end));

    box.seek(0);
    at = 0;
    while (at < end) {
        const std::string text = quorvel::ReadRecord(box);
        FUZZ_CHECK(text.size() == static_cast<unsigned char>(content[at]));
        at += 1 + text.size();
    }
    FUZZ_CHECK(quorvel::ReadRecord(box).empty());
    FUZZ_CHECK(box.position() == static_cast<std::int64_t>(end));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fields fields(data, size);
    const std::string content = fields.LongText();
    const std::string appended = fields.Text();
    const bool emptied = (fields.Byte() & 1U) != 0;
    const std::string later = fields.Rest();

    const std::string path = quorvel::fuzz::ScratchDirectory() + "RECORDS.CMM";
    quorvel::fuzz::WriteFileBytes(path, content);
    quorvel::FileHandle box;
    FUZZ_CHECK(quorvel::OpenFile(path, quorvel::OpenMode::SharedReadWrite, box) == quorvel::kOk);
    CheckReads(box, content);

    const quorvel::detail::RecordTail tail = quorvel::detail::FindRecordTail(box.fd());
    FUZZ_CHECK(tail.error == 0);
    FUZZ_CHECK(tail.size == static_cast<std::int64_t>(content.size()));
    FUZZ_CHECK(tail.wholeEnd == static_cast<std::int64_t>(WholeEnd(content)));

    // The torn front of a record is cut before the append, so the new
    // record is read as itself and not as the rest of another.
    FUZZ_CHECK(box.appendRecord(Formed(appended)) == quorvel::kOk);
    const std::string expected = content.substr(0, WholeEnd(content)) + Formed(appended);
    FUZZ_CHECK(quorvel::fuzz::ReadFileBytes(path) == expected);
    CheckReads(box, expected);

    // Others append behind it: the finder starts from what it remembers
    // and must end exactly where the reader stops. Or the owner emptied the
    // mailbox on joining again and others filled it: the bytes it remembers
    // may stand there by chance with other records round them, so all it
    // may promise is never to end before a whole record, which would cut
    // that record off.
    const std::string now = emptied ? later : expected + later;
    quorvel::fuzz::WriteFileBytes(path, now);
    const quorvel::detail::RecordTail again = quorvel::detail::FindRecordTail(box.fd());
    FUZZ_CHECK(again.error == 0);
    FUZZ_CHECK(again.size == static_cast<std::int64_t>(now.size()));
    if (emptied) {
        FUZZ_CHECK(again.wholeEnd >= static_cast<std::int64_t>(WholeEnd(now)));
    } else {
        FUZZ_CHECK(again.wholeEnd == static_cast<std::int64_t>(WholeEnd(now)));
    }
    CheckReads(box, now);

    quorvel::detail::ForgetRecordTail(again);
    return 0;
}
