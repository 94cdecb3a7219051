#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/session/platform.h"
#include "core/session/signon_state.h"
#include "core/text/text_encoding.h"
#include "core/text/texts.h"
#include "core/user_port.h"
#include "store/result.h"

namespace quorvel {

struct SignOnInputs {
    std::string programDir;   // directory of the program file, native form
    std::string commandLine;  // the whole argument text, the proposed nickname
    Platform platform;
    // Configuration directories, the user's first, for an installed copy
    // whose program directory holds neither settings nor a chat root.
    std::vector<std::string> configDirs{};
    // The argument text in a given encoding, for a caller that holds it as
    // characters: the root's encoding is known only once sign-on has read
    // it, and a Greek nickname must not have become "?" by then. Without
    // it, commandLine is taken as it is.
    std::function<std::string(TextEncoding)> commandLineIn{};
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
[[nodiscard]] bool DataDirectoryRefusesWrites(StoreResult claimError);

// The outcome of writing the personal mailbox header. Every list of every
// copy reads the nickname from there, so a caller that changed the name must
// know whether the others will ever see it.
struct [[nodiscard]] HeaderRewrite {
    StoreResult error;
    bool written() const { return error.ok(); }
};

// Writes the two header records (user name, nickname) from the start of the
// held personal mailbox, keeping the hold throughout.
HeaderRewrite RewriteMailboxHeader(SignOnState& state);

// The longest nickname that every record carrying it can hold: a ping
// carries it after its code and the longest reply path (NAME.CNL\NAME.CMM).
inline constexpr std::size_t kLongestNickname = kMaxRecordText - (1 + 4 + 25 + 1);

// Whether "old is now know as new", the answer to an ordered rename, fits in
// one record with the code of a control answer in front. The channel's line
// is one letter longer but has no code, so it fits whenever this does.
bool RenameLineFits(const std::string& oldNickname, const std::string& newNickname);

// The join log lines.
std::string FormatLogTime(const std::tm& when);
std::string JoinLogLine(const SignOnState& state, const std::tm& when);
std::string QuitLogLine(const SignOnState& state, const std::tm& when);
// Appends one line to DATA/CHAT.LOG, retrying briefly while another copy writes it.
StoreResult AppendJoinLog(const std::string& dataDir, const std::string& line, UserPort& port);

// Sign-off: release and delete the personal mailbox (retrying while another copy
// reads its header, within a bound), then the quit line.
void SignOff(SignOnState& state, UserPort& port);

// Asks for (when proposal is empty), sanitises and confirms a nickname. No
// value when the person cancels the prompt.
// A nickname longer than longest is refused with a message and asked again,
// and so is one that inUse (when given) says somebody else has.
std::optional<std::string> ChooseNickname(
    UserPort& port, std::string proposal, const std::string& promptDefault,
    const std::string& loginName, std::size_t longest = kLongestNickname,
    const std::function<bool(const std::string& nickname)>& inUse = {});

// True when another signed-on user (one who holds his personal mailbox open)
// shows nickname, in any letter case, or holds the mailbox that nickname's
// file name gives, so that a copy signing on under it would be refused. The
// user's own mailbox never counts; bots and what dead copies left, held by
// nobody, do not either.
bool NicknameInUse(const SignOnState& state, const std::string& nickname);

// The nickname change of the signed-on user: prompt and confirm as at sign-on,
// rewrite the header, then announce through every open channel (announce gets
// the old nickname). Returns false when nothing changed: the person cancelled,
// or the header could not be written, which the person is told.
bool ChangeNick(SignOnState& state, UserPort& port, const std::string& proposal,
                const std::function<void(const std::string& oldNick)>& announce);

}  // namespace quorvel
