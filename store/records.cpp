// Records and their delivery to another copy's mailbox.

#include <cerrno>
#include <optional>

#include "store/store.h"

namespace quorvel {

namespace {

std::string FormRecord(std::string_view text) {
    std::string record;
    record.reserve(text.size() + 1);
    record.push_back(static_cast<char>(static_cast<unsigned char>(text.size())));
    record.append(text);
    return record;
}

}  // namespace

StoreResult WriteRecord(FileHandle& file, std::string_view text) {
    try {
        if (text.size() > kMaxRecordText) return EMSGSIZE;
        const std::string record = FormRecord(text);
        // One write, so that a reader never finds the length byte alone for
        // longer than the write itself takes.
        const long size = static_cast<long>(record.size());
        const FileHandle::Transferred wrote = file.writeBytes(record.data(), size);
        if (!wrote.error.ok()) return wrote.error;
        return wrote.count == size ? kOk : StoreResult(EIO);
    } catch (...) {
        return ENOMEM;
    }
}

std::optional<std::string> ReadNextRecord(FileHandle& file) {
    try {
        if (!file.isOpen()) return std::nullopt;
        const std::int64_t start = file.position();
        unsigned char length = 0;
        // A read that fails leaves the record for a later read, as one not
        // all there yet does: the caller reads again on its next look.
        const FileHandle::Transferred front = file.readBytes(reinterpret_cast<char*>(&length), 1);
        if (!front.error.ok() || front.count != 1) {
            file.seek(start);
            return std::nullopt;
        }
        std::string text(length, '\0');
        const FileHandle::Transferred rest =
            length > 0 ? file.readBytes(text.data(), length) : FileHandle::Transferred{};
        if (!rest.error.ok() || rest.count != length) {
            // The sender is still writing: come back for the whole record.
            file.seek(start);
            return std::nullopt;
        }
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

std::string ReadRecord(FileHandle& file) { return ReadNextRecord(file).value_or(std::string()); }

Delivery DeliverRecord(const std::string& dataDir, std::string_view mailbox,
                       std::string_view text) {
    Delivery result;
    try {
        if (text.size() > kMaxRecordText) {
            result.error = EMSGSIZE;
            return result;
        }
        // The open never creates: a mailbox that is not there, or went away
        // since its owner was listed, stays gone. The place is resolved below
        // the data directory without following links, so a link planted on
        // the share cannot carry the record into some file of ours.
        FileHandle box;
        const StoreResult error = OpenFile(DataPath{dataDir, std::string(mailbox)},
                                           OpenMode::SharedReadWriteNoCreate, box);
        if (error == ENOENT || error == EISDIR) {
            result.mailboxMissing = true;
            return result;
        }
        if (error != kOk) {
            result.error = error;
            return result;
        }
        const std::string record = FormRecord(text);
        result.error = box.appendRecord(record);
    } catch (...) {
        result.error = ENOMEM;
    }
    return result;
}

}  // namespace quorvel
