#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "core/platform.h"
#include "core/signon_state.h"
#include "core/user_port.h"

namespace quorvel {

struct SignOnInputs {
    std::string programDir;   // directory of the program file, native form
    std::string commandLine;  // the whole argument text, the proposed nickname
    Platform platform;
};

enum class SignOnOutcome { SignedOn, Cancelled, Banned, Failed };

// The program directory as the settings lookup uses it: lower case only where
// the file system ignores case (elsewhere lower-casing names another directory),
// always ending with a separator.
std::string ProgramDirectoryForm(const std::string& programDir);

// The chat root from the local settings file; a relative Directory is taken
// from the program's directory, not from wherever the program was started.
std::string ChatRootFromSettings(const std::string& programDir);

// The whole sign-on, from finding the data directory to the written header.
// On SignedOn the state holds the personal mailbox, held shared.
SignOnOutcome SignOn(const SignOnInputs& inputs, UserPort& port, SignOnState& state);

// Whether the error of a failed nickname claim says that this account cannot
// write to the data directory (a read-only share, or no write access), as
// opposed to the name being held by another copy.
[[nodiscard]] bool DataDirectoryRefusesWrites(int claimError);

// Writes the two header records (user name, nickname) from the start of the
// held personal mailbox, keeping the hold throughout.
int RewriteMailboxHeader(SignOnState& state);

// The join log lines.
std::string FormatLogTime(const std::tm& when);
std::string JoinLogLine(const SignOnState& state, const std::tm& when);
std::string QuitLogLine(const SignOnState& state, const std::tm& when);
// Appends one line to DATA/CHAT.LOG, retrying briefly while another copy writes it.
int AppendJoinLog(const std::string& dataDir, const std::string& line, UserPort& port);

// Sign-off: release and delete the personal mailbox (retrying while another copy
// reads its header, within a bound), then the quit line.
void SignOff(SignOnState& state, UserPort& port);

// Asks for (when proposal is empty), sanitises and confirms a nickname. No
// value when the person cancels the prompt.
std::optional<std::string> ChooseNickname(UserPort& port, std::string proposal,
                                          const std::string& promptDefault,
                                          const std::string& loginName);

// The nickname change of the signed-on user: prompt and confirm as at sign-on,
// announce through every open channel (announce gets the old nickname), then
// rewrite the header. Returns false when nothing changed.
bool ChangeNick(SignOnState& state, UserPort& port, const std::string& proposal,
                const std::function<void(const std::string& oldNick)>& announce);

}  // namespace quorvel
