#include "core/channels/bots.h"

#include <cerrno>

#include "core/session/signon.h"
#include "core/text/nickname.h"
#include "core/text/texts.h"
#include "store/store.h"

namespace quorvel {

namespace {

constexpr const char* kAddBotTitle = "Quorvel - Add bot";

void TellFailure(UserPort& port, AddBotOutcome outcome) {
    switch (outcome) {
        case AddBotOutcome::NameTaken:
            port.ShowMessage("That name is not available, try another one",
                             kNicknameTooSimilarTitle, MessageIcon::Critical, MessageButtons::Ok);
            break;
        case AddBotOutcome::TooLong:
            port.ShowMessage("That name is too long, try a shorter one", kAddBotTitle,
                             MessageIcon::Critical, MessageButtons::Ok);
            break;
        case AddBotOutcome::NotInChannel:
            port.ShowMessage("The bot could not join the channel, try again", kAddBotTitle,
                             MessageIcon::Critical, MessageButtons::Ok);
            break;
        case AddBotOutcome::HeaderUnwritten:
            port.ShowMessage("The bot's name could not be written, try again", kAddBotTitle,
                             MessageIcon::Critical, MessageButtons::Ok);
            break;
        default:
            break;
    }
}

// Empties the file, creating it, and lets go of it again. Fails while
// anybody else holds it.
StoreResult MakeEmpty(const DataPath& place) {
    FileHandle file;
    return OpenFile(place, OpenMode::WriteEmptyExclusive, file);
}

std::string BotUserName(const SignOnState& signOn) { return "bot: " + signOn.userName; }

bool WriteHeader(const SignOnState& signOn, const DataPath& place, const std::string& botName) {
    FileHandle file;
    if (OpenFile(place, OpenMode::ReadWriteExclusive, file) != kOk) return false;
    const bool userWritten = WriteRecord(file, BotUserName(signOn)).ok();
    return userWritten && WriteRecord(file, botName).ok();
}

AddBotOutcome WriteBot(const SignOnState& signOn, const std::string& channelDir,
                       const std::string& botName) {
    // Checked before any file is touched: emptying the header first and
    // finding then that the name cannot be written wiped an existing bot.
    // A bot's name has a nickname's form, and the same room.
    if (botName.size() > kLongestNickname || BotUserName(signOn).size() > kMaxRecordText) {
        return AddBotOutcome::TooLong;
    }
    const std::string fileName = BotFileName(botName);
    const DataPath header{signOn.dataDir, fileName};
    // A signed-on user holds his personal mailbox open, so a name whose file
    // is his is refused here; a file nobody holds (an older bot, a dead
    // copy's mailbox) is emptied and taken over.
    if (MakeEmpty(header) != kOk) return AddBotOutcome::NameTaken;
    // The channel may have gone since the window opened it, or a copy may
    // hold that mailbox now. The header is written all the same, so the bot
    // is at least a whole one in the lobby and not a hidden empty file.
    const bool inChannel = MakeEmpty(DataPath{signOn.dataDir, channelDir + fileName}) == kOk;
    // Another copy may take the file between the steps; then it is his.
    if (!WriteHeader(signOn, header, botName)) return AddBotOutcome::HeaderUnwritten;
    return inChannel ? AddBotOutcome::Added : AddBotOutcome::NotInChannel;
}

}  // namespace

std::string BotName(const std::string& typed) { return SanitiseNick(typed); }

std::string BotFileName(const std::string& botName) { return NickFileName(botName) + ".CMM"; }

AddBotOutcome AddBot(const SignOnState& signOn, UserPort& port, const std::string& channelDir) {
    if (signOn.rights.manageBots <= 0) return AddBotOutcome::NotAllowed;
    const std::optional<std::string> typed =
        port.AskText("Enter bot's name: ", kAddBotTitle, "", std::nullopt);
    // Only an empty answer typed on purpose makes the nameless bot; a
    // cancelled prompt means the person changed his mind.
    if (!typed.has_value()) return AddBotOutcome::Cancelled;
    const AddBotOutcome outcome = WriteBot(signOn, channelDir, BotName(*typed));
    TellFailure(port, outcome);
    return outcome;
}

StoreResult DeleteBot(const SignOnState& signOn, const std::optional<std::string>& selected) {
    if (signOn.rights.manageBots <= 0) return EPERM;
    if (!selected.has_value()) return ENOENT;
    return DeleteFile(DataPath{signOn.dataDir, *selected});
}

}  // namespace quorvel
