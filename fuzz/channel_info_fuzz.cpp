// A channel's LONGNAME.ID and INFO.ID as any member (or anything else on
// the share) may have left them: reading gives each field only from a
// whole record and the private flag only from where both records end; a
// member's change rewrites exactly the fields it changes and keeps every
// other byte; a whole save reads back as saved.

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "core/channels/channel_store.h"
#include "fuzz/fuzz_support.h"
#include "store/store.h"

namespace {

using quorvel::fuzz::Fields;

std::string Record(const std::string& text) {
    return std::string(1, static_cast<char>(static_cast<unsigned char>(text.size()))) + text;
}

// The whole record at at, moving at behind it; no value when it is torn.
std::optional<std::string> WholeRecord(const std::string& bytes, std::size_t& at) {
    if (at >= bytes.size()) return std::nullopt;
    const std::size_t length = static_cast<unsigned char>(bytes[at]);
    if (at + 1 + length > bytes.size()) return std::nullopt;
    std::string text = bytes.substr(at + 1, length);
    at += 1 + length;
    return text;
}

const std::string& DataDir() {
    static const std::string dir = [] {
        std::string data = quorvel::fuzz::ScratchDirectory() + "DATA/";
        mkdir(data.c_str(), 0700);
        mkdir((data + "FUZZ.CNL").c_str(), 0700);
        return data;
    }();
    return dir;
}

const std::string kChannel = "FUZZ.CNL\\";

// What the information file held before the save, as read by hand.
struct Stored {
    std::optional<std::string> topic;
    std::optional<std::string> password;
    bool flagThere = false;
    std::size_t flagAt = 0;
};

// The reading gives what the files hold, record by record.
Stored CheckReading(const std::string& longNameBytes, const std::string& infoBytes) {
    const quorvel::ChannelInfoReading reading = quorvel::ReadChannelInfo(DataDir(), kChannel);
    std::size_t at = 0;
    FUZZ_CHECK(reading.info.longName == WholeRecord(longNameBytes, at).value_or(""));
    at = 0;
    Stored stored;
    stored.topic = WholeRecord(infoBytes, at);
    stored.password = stored.topic ? WholeRecord(infoBytes, at) : std::nullopt;
    FUZZ_CHECK(reading.info.topic == stored.topic.value_or(""));
    FUZZ_CHECK(reading.info.scrambledPassword == stored.password.value_or(""));
    stored.flagThere = stored.password && at < infoBytes.size();
    stored.flagAt = at;
    FUZZ_CHECK(reading.privateFlagRead == stored.flagThere);
    FUZZ_CHECK(reading.info.privateFlag ==
               (stored.flagThere ? static_cast<unsigned char>(infoBytes[at]) : 0));
    return stored;
}

// A save of some fields keeps the others as they were.
void CheckChangeSave(const quorvel::ChannelInfoChange& change, const std::string& infoBytes,
                     const Stored& stored, const std::string& dir) {
    const quorvel::StoreResult error = quorvel::SaveChannelInfo(DataDir(), kChannel, change);
    if (change.topic && change.topic->size() > 255) {
        FUZZ_CHECK(error == EMSGSIZE);
        FUZZ_CHECK(quorvel::fuzz::ReadFileBytes(dir + "INFO.ID") == infoBytes);
        return;
    }
    FUZZ_CHECK(error == quorvel::kOk);
    std::string flagBytes = stored.flagThere ? infoBytes.substr(stored.flagAt, 2) : std::string();
    flagBytes.resize(2, '\0');
    if (change.privateFlag) {
        const auto bits = static_cast<std::uint16_t>(*change.privateFlag);
        flagBytes = {static_cast<char>(bits & 0xFFU), static_cast<char>(bits >> 8U)};
    }
    const std::string expected =
        Record(change.topic.value_or(stored.topic.value_or(""))) +
        Record(change.scrambledPassword.value_or(stored.password.value_or(""))) + flagBytes;
    FUZZ_CHECK(quorvel::fuzz::ReadFileBytes(dir + "INFO.ID") == expected);
}

// A whole save: what fits reads back as saved, the flag by its first byte.
void CheckWholeSave(const quorvel::ChannelInfo& saved) {
    FUZZ_CHECK(quorvel::SaveChannelInfo(DataDir(), kChannel, saved) == quorvel::kOk);
    const quorvel::ChannelInfoReading back = quorvel::ReadChannelInfo(DataDir(), kChannel);
    FUZZ_CHECK(back.info.longName == saved.longName);
    if (saved.topic.size() <= 255) FUZZ_CHECK(back.info.topic == saved.topic);
    FUZZ_CHECK(back.info.scrambledPassword == saved.scrambledPassword);
    FUZZ_CHECK(back.privateFlagRead);
    FUZZ_CHECK(back.info.privateFlag == static_cast<unsigned char>(saved.privateFlag & 0xFF));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fields fields(data, size);
    const std::string longNameBytes = fields.Text();
    const std::uint8_t changed = fields.Byte();
    std::string topic = fields.Text();
    const std::string password = fields.Text();
    const auto flag = static_cast<std::int16_t>(fields.Byte() | (fields.Byte() << 8U));
    const std::string infoBytes = fields.Rest();
    // A field one byte longer than a record holds must be refused whole.
    if ((changed & 8U) != 0 && topic.size() == 255) topic += 'x';

    const std::string dir = DataDir() + "FUZZ.CNL/";
    quorvel::fuzz::WriteFileBytes(dir + "LONGNAME.ID", longNameBytes);
    quorvel::fuzz::WriteFileBytes(dir + "INFO.ID", infoBytes);
    const Stored stored = CheckReading(longNameBytes, infoBytes);

    quorvel::ChannelInfoChange change;
    if ((changed & 1U) != 0) change.topic = topic;
    if ((changed & 2U) != 0) change.scrambledPassword = password;
    if ((changed & 4U) != 0) change.privateFlag = flag;
    CheckChangeSave(change, infoBytes, stored, dir);
    FUZZ_CHECK(quorvel::fuzz::ReadFileBytes(dir + "LONGNAME.ID") == longNameBytes);

    CheckWholeSave(quorvel::ChannelInfo{password, topic, longNameBytes, flag});
    return 0;
}
