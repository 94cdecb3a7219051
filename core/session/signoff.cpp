#include <array>
#include <cstdio>

#include "core/session/signon.h"
#include "core/text/nickname.h"
#include "store/retry.h"
#include "store/store.h"

namespace quorvel {

namespace {

std::string LogLine(const char* verb, const SignOnState& state, const std::tm& when) {
    return std::string(verb) + " (" + state.platformLabel + ") at " + FormatLogTime(when) + " by " +
           state.loginName + ", " + state.nickname + "\r\n";
}

}  // namespace

std::string FormatLogTime(const std::tm& when) {
    int hour12 = when.tm_hour % 12 == 0 ? 12 : when.tm_hour % 12;
    std::array<char, 32> text{};
    // The fields are bounded numbers, so the text always fits.
    static_cast<void>(std::snprintf(text.data(), text.size(), "%02d/%02d/%02d %02d:%02d:%02d %s",
                                    when.tm_mday, when.tm_mon + 1, (when.tm_year + 1900) % 100,
                                    hour12, when.tm_min, when.tm_sec,
                                    when.tm_hour < 12 ? "AM" : "PM"));
    return text.data();
}

std::string JoinLogLine(const SignOnState& state, const std::tm& when) {
    return LogLine("Join", state, when);
}

std::string QuitLogLine(const SignOnState& state, const std::tm& when) {
    return LogLine("Quit", state, when);
}

StoreResult AppendJoinLog(const std::string& dataDir, const std::string& line, UserPort& port) {
    return RetryWhileInUse(port, [&]() -> StoreResult {
        FileHandle log;
        const StoreResult error =
            OpenFile(DataPath{dataDir, "CHAT.LOG"}, OpenMode::AppendTextExclusive, log);
        if (error != kOk) return error;
        return log.appendLine(line);
    });
}

void SignOff(SignOnState& state, UserPort& port) {
    if (!state.LetGoOfMailbox()) return;
    // The lobby and the member lists of other copies open this file for a
    // moment to read its header; the name is only free once it is gone.
    // A mailbox that will not go keeps the nickname taken until it does;
    // signing off goes on, as the program is closing either way.
    static_cast<void>(RetryWhileInUse(port, [&] {
        return DeleteFile(DataPath{state.dataDir, state.personalMailboxName});
    }));
    // The quit line is a record for the administrator; the program is
    // closing, and nobody is left to tell that it could not be written.
    static_cast<void>(AppendJoinLog(state.dataDir, QuitLogLine(state, port.LocalTime()), port));
}

}  // namespace quorvel
