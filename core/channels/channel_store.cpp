#include "core/channels/channel_store.h"

#include <array>
#include <cerrno>
#include <optional>

#include "core/text/letter_case.h"
#include "core/text/nickname.h"
#include "core/text/texts.h"
#include "store/retry.h"
#include "store/stat.h"
#include "store/store.h"

namespace quorvel {

namespace {

constexpr std::size_t kRecordLimit = 255;

// Rounds of delete and remove while other copies keep re-creating the
// information files (a refresh or a channel list scan opens them creating).
constexpr int kRemoveAttempts = 20;

bool EndsWithNoCase(const std::string& name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           EqualsNoCase(std::string_view(name).substr(name.size() - suffix.size()), suffix);
}

bool IsInformationFile(const std::string& name) {
    return EqualsNoCase(name, kInfoFile) || EqualsNoCase(name, kLongNameFile);
}

std::string ChannelFile(const std::string& channelDir, std::string_view file) {
    std::string dir = channelDir;
    while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return dir + "\\" + std::string(file);
}

// Every channel file is reached below the data directory without following
// links, so a channel directory planted as a link to somewhere else makes
// the readers and writers create or change nothing there.
DataPath ChannelPath(const std::string& dataDir, const std::string& channelDir, const char* file) {
    return DataPath{dataDir, ChannelFile(channelDir, file)};
}

std::string Record(const std::string& text) {
    return std::string(1, static_cast<char>(static_cast<unsigned char>(text.size()))) + text;
}

// INFO.ID as it stands: its two records and the bytes after them, of which
// the first is the private flag.
struct InfoFileContent {
    std::string topic;
    std::string password;
    std::string flagBytes;  // up to the flag's two bytes, as stored
    bool recordsRead = false;
};

// In a file cut off inside a record the reader stands before that record's
// length byte; taken as the flag, it would make the channel private. The
// flag is only where both records end.
InfoFileContent ReadInfoFile(FileHandle& file) {
    InfoFileContent content;
    std::optional<std::string> topic = ReadNextRecord(file);
    std::optional<std::string> password = topic ? ReadNextRecord(file) : std::nullopt;
    content.topic = topic.value_or(std::string());
    content.password = password.value_or(std::string());
    content.recordsRead = password.has_value();
    if (content.recordsRead) {
        std::array<char, 2> flag{};
        // A read that fails keeps what it moved before: a flag byte not
        // read is a flag not there, as in a file that ends before it.
        const FileHandle::Transferred read = file.readBytes(flag.data(), flag.size());
        if (read.count > 0) {
            content.flagBytes.assign(flag.data(), static_cast<std::size_t>(read.count));
        }
    }
    return content;
}

// Opens an information file as any reader does: shared for reading and
// writing, which creates a missing one, empty. Where the share takes no
// writes (mounted read-only, or this account may only read the file) the
// file is still read as it stands.
StoreResult OpenForReading(const DataPath& place, FileHandle& file) {
    const StoreResult error = OpenFile(place, OpenMode::SharedReadWrite, file);
    if (error != EROFS && error != EACCES) return error;
    return OpenFile(place, OpenMode::SharedRead, file);
}

ChannelInfoReading ReadInfoFiles(const std::string& dataDir, const std::string& channelDir) {
    ChannelInfoReading reading;
    FileHandle file;
    StoreResult error = OpenForReading(ChannelPath(dataDir, channelDir, kLongNameFile), file);
    if (error == kOk) {
        reading.info.longName = ReadRecord(file);
        file.close();
    }
    reading.longNameHeld = error == kSharingViolation;
    error = OpenForReading(ChannelPath(dataDir, channelDir, kInfoFile), file);
    reading.infoHeld = error == kSharingViolation;
    if (error != kOk) return reading;
    InfoFileContent content = ReadInfoFile(file);
    reading.info.topic = std::move(content.topic);
    reading.info.scrambledPassword = std::move(content.password);
    if (!content.flagBytes.empty()) {
        reading.info.privateFlag =
            static_cast<std::int16_t>(static_cast<unsigned char>(content.flagBytes[0]));
        reading.privateFlagRead = true;
    }
    return reading;
}

std::string FlagBytes(std::int16_t flag) {
    const auto bits = static_cast<std::uint16_t>(flag);
    return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

bool TooLong(const std::optional<std::string>& field) {
    return field && field->size() > kRecordLimit;
}

}  // namespace

ChannelInfoReading ReadChannelInfo(const std::string& dataDir, const std::string& channelDir) {
    return ReadInfoFiles(dataDir, channelDir);
}

StoreResult SaveChannelInfo(const std::string& dataDir, const std::string& channelDir,
                            const ChannelInfo& info) {
    const DataPath longNamePath = ChannelPath(dataDir, channelDir, kLongNameFile);
    const DataPath infoPath = ChannelPath(dataDir, channelDir, kInfoFile);
    return WithRewriteLock(infoPath, [&]() -> StoreResult {
        // A field that a record cannot carry keeps what is stored, so the
        // fields after it never shift into its place.
        ChannelInfo stored = ReadInfoFiles(dataDir, channelDir).info;
        const std::string& longName =
            info.longName.size() > kRecordLimit ? stored.longName : info.longName;
        const std::string& topic = info.topic.size() > kRecordLimit ? stored.topic : info.topic;
        const std::string& password = info.scrambledPassword.size() > kRecordLimit
                                          ? stored.scrambledPassword
                                          : info.scrambledPassword;
        std::string infoBytes = Record(topic) + Record(password) + FlagBytes(info.privateFlag);
        const StoreResult first = AtomicRewrite(longNamePath, Record(longName));
        const StoreResult second = AtomicRewrite(infoPath, infoBytes);
        return first.ok() ? second : first;
    });
}

StoreResult SaveChannelInfo(const std::string& dataDir, const std::string& channelDir,
                            const ChannelInfoChange& change) {
    if (TooLong(change.topic) || TooLong(change.scrambledPassword)) return EMSGSIZE;
    const DataPath infoPath = ChannelPath(dataDir, channelDir, kInfoFile);
    return WithRewriteLock(infoPath, [&](FileHandle& current) -> StoreResult {
        // What this copy last read may be a second old: only the file as it
        // is now, under the lock, tells what the other members changed. It
        // is read through the lock's own handle, which is that file even
        // where a client's cache still knows the name as one another machine
        // has since replaced, and held as a shared open holds it.
        const StoreResult error = current.holdShared();
        if (error != kOk) return error;
        current.seek(0);
        InfoFileContent stored = ReadInfoFile(current);
        // A flag nobody wrote yet is a public channel's; one written back
        // keeps both of its bytes, whatever form its writer gave it.
        std::string flag = stored.flagBytes;
        flag.resize(2, '\0');
        if (change.privateFlag) flag = FlagBytes(*change.privateFlag);
        return AtomicRewrite(infoPath,
                             Record(change.topic.value_or(stored.topic)) +
                                 Record(change.scrambledPassword.value_or(stored.password)) + flag);
    });
}

void RemoveChannelIfEmpty(const std::string& dataDir, const std::string& channelDir,
                          const ChannelInfo& lastRead, UserPort& port) {
    if (channelDir.empty() || !ListNames(DataPath{dataDir, channelDir}, ".CMM", false).empty()) {
        return;
    }
    // Every step goes through the store's resolution below the data
    // directory: a channel directory swapped for a link while a window
    // was open leads nowhere, so nothing outside the chat is deleted.
    const DataPath channel{dataDir, channelDir};

    for (int round = 0; round < kRemoveAttempts; ++round) {
        // An information file that will not go keeps the directory, which
        // the removal below then reports.
        for (const char* file : {kInfoFile, kLongNameFile}) {
            static_cast<void>(RetryWhileInUse(port, [&] {
                return DeleteFile(DataPath{dataDir, ChannelFile(channelDir, file)});
            }));
        }
        // A copy killed in a rewrite left its temporary file behind, held
        // by nobody; a live rewrite holds its own, which stays.
        for (const std::string& name : ListNames(channel, "", false)) {
            if (IsRewriteTemporary(name)) {
                static_cast<void>(DeleteFile(DataPath{dataDir, ChannelFile(channelDir, name)}));
            }
        }
        const StoreResult error = RemoveDirectory(channel);
        if (error == kOk || error == ENOENT) return;
        // Only files arriving meanwhile are worth another round; a directory
        // that is not ours to remove (a link, no access) stays as it is.
        if (error != ENOTEMPTY && error != EEXIST) break;

        bool memberArrived = false;
        bool onlyInformation = true;
        for (const std::string& name : ListNames(channel, "", true)) {
            if (EndsWithNoCase(name, ".CMM")) {
                memberArrived = true;
            } else if (!IsInformationFile(name) && !IsRewriteTemporary(name)) {
                onlyInformation = false;
            }
        }
        // Someone joined while the files were going, or something that is
        // not ours to delete stays: the channel stays, and it must keep the
        // name and topic last read.
        if (memberArrived || !onlyInformation) break;
        port.Pause(kInUsePause);
    }
    // Also when the removal gave up (a rewrite's temporary file left behind
    // by a copy that died), the channel that stays keeps its name. The
    // window is going, so a failure has nobody to be told to; the channel
    // then reads as one whose files another copy is writing.
    if (DirectoryExists(channel)) static_cast<void>(SaveChannelInfo(dataDir, channelDir, lastRead));
}

ChannelJoin JoinChannel(const std::string& dataDir, std::string& dirName, std::string& longName,
                        UserPort& port, ChannelWindowOpener& opener) {
    if (dirName.empty()) {
        longName = TrimSpaces(longName);
        if (longName.empty()) {
            auto answer = port.AskText("Enter the name of the channel to join: ", kJoinChannelTitle,
                                       "", std::nullopt);
            longName = TrimSpaces(answer.value_or(""));
        }
        if (longName.empty()) return ChannelJoin::NoName;
        if (longName.size() > kRecordLimit) {
            // The name record could not hold it and the channel would have no name.
            port.ShowMessage("That channel name is too long, try a shorter one", kJoinChannelTitle,
                             MessageIcon::Critical, MessageButtons::Ok);
            return ChannelJoin::NameTooLong;
        }
        dirName = NickFileName(longName) + ".CNL";
    }
    // Only the copy that made the directory names the channel; when the
    // name cannot be written the channel still opens, and its window's
    // refresh shows the empty name every copy would see.
    ChannelJoin join = ChannelJoin::Opened;
    if (MakeDirectory(DataPath{dataDir, dirName}) == kOk) {
        join = ChannelJoin::Created;
        if (AtomicRewrite(ChannelPath(dataDir, dirName, kLongNameFile), Record(longName)) != kOk) {
            join = ChannelJoin::CreatedUnnamed;
            port.ShowMessage("The name of the new channel could not be written.", kJoinChannelTitle,
                             MessageIcon::Exclamation, MessageButtons::Ok);
        }
    }
    opener.OpenChannelWindow(dirName);
    return join;
}

}  // namespace quorvel
