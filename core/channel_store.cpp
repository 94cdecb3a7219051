#include "core/channel_store.h"

#include <cerrno>
#include <optional>

#include "core/nickname.h"
#include "core/store.h"

namespace quorvel {

namespace {

constexpr std::size_t kRecordLimit = 255;

std::string ChannelFile(const std::string& channelDir, const char* file) {
    std::string dir = channelDir;
    while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return dir + "\\" + file;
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

// Reads the information files as any reader does: opening them shared for
// reading and writing creates a missing one, empty.
ChannelInfoReading ReadInfoFiles(const std::string& dataDir, const std::string& channelDir) {
    ChannelInfoReading reading;
    FileHandle file;
    if (OpenFile(ChannelPath(dataDir, channelDir, kLongNameFile), OpenMode::SharedReadWrite,
                 file) == kOk) {
        reading.info.longName = ReadRecord(file);
        file.close();
    }
    if (OpenFile(ChannelPath(dataDir, channelDir, kInfoFile), OpenMode::SharedReadWrite, file) ==
        kOk) {
        std::optional<std::string> topic = ReadNextRecord(file);
        std::optional<std::string> password = topic ? ReadNextRecord(file) : std::nullopt;
        reading.info.topic = topic.value_or(std::string());
        reading.info.scrambledPassword = password.value_or(std::string());
        // In a file cut off inside a record the reader stands before that
        // record's length byte; taken as the flag, it would make the channel
        // private. The flag is only where both records end.
        char flag = 0;
        if (password && file.readBytes(&flag, 1) == 1) {
            reading.info.privateFlag = static_cast<std::int16_t>(static_cast<unsigned char>(flag));
            reading.privateFlagRead = true;
        }
    }
    return reading;
}

}  // namespace

ChannelInfoReading ReadChannelInfo(const std::string& dataDir, const std::string& channelDir) {
    return ReadInfoFiles(dataDir, channelDir);
}

int SaveChannelInfo(const std::string& dataDir, const std::string& channelDir,
                    const ChannelInfo& info) {
    const DataPath longNamePath = ChannelPath(dataDir, channelDir, kLongNameFile);
    const DataPath infoPath = ChannelPath(dataDir, channelDir, kInfoFile);
    return WithRewriteLock(infoPath, [&] {
        // A field that a record cannot carry keeps what is stored, so the
        // fields after it never shift into its place.
        ChannelInfo stored = ReadInfoFiles(dataDir, channelDir).info;
        const std::string& longName =
            info.longName.size() > kRecordLimit ? stored.longName : info.longName;
        const std::string& topic = info.topic.size() > kRecordLimit ? stored.topic : info.topic;
        const std::string& password = info.scrambledPassword.size() > kRecordLimit
                                          ? stored.scrambledPassword
                                          : info.scrambledPassword;
        auto flag = static_cast<std::uint16_t>(info.privateFlag);
        std::string infoBytes = Record(topic) + Record(password);
        infoBytes += static_cast<char>(flag & 0xFF);
        infoBytes += static_cast<char>(flag >> 8);
        int first = AtomicRewrite(longNamePath, Record(longName));
        int second = AtomicRewrite(infoPath, infoBytes);
        return first != kOk ? first : second;
    });
}

bool JoinChannel(const std::string& dataDir, std::string& dirName, std::string& longName,
                 UserPort& port, ChannelWindowOpener& opener) {
    if (dirName.empty()) {
        longName = TrimSpaces(longName);
        if (longName.empty()) {
            auto answer =
                port.AskText("Enter the name of the channel to join: ", "Quorvel - Join Channel",
                             "", std::nullopt);
            longName = TrimSpaces(answer.value_or(""));
        }
        if (longName.empty()) return false;
        if (longName.size() > kRecordLimit) {
            // The name record could not hold it and the channel would have no name.
            port.ShowMessage("That channel name is too long, try a shorter one",
                             "Quorvel - Join Channel", MessageIcon::Critical, MessageButtons::Ok);
            return false;
        }
        dirName = NickFileName(longName) + ".CNL";
    }
    // Only the copy that made the directory names the channel; when the
    // name cannot be written the channel still opens, and its window's
    // refresh shows the empty name every copy would see.
    if (MakeDirectory(DataPath{dataDir, dirName}) == kOk &&
        AtomicRewrite(ChannelPath(dataDir, dirName, kLongNameFile), Record(longName)) != kOk) {
        port.ShowMessage("The name of the new channel could not be written.",
                         "Quorvel - Join Channel", MessageIcon::Exclamation, MessageButtons::Ok);
    }
    opener.OpenChannelWindow(dirName);
    return true;
}

}  // namespace quorvel
