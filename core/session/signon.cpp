#include "core/session/signon.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>
#include <utility>

#include "core/session/rights.h"
#include "core/settings/chat_root_lookup.h"
#include "core/settings/ini.h"
#include "core/text/letter_case.h"
#include "core/text/nickname.h"
#include "core/text/texts.h"
#include "store/file_identity.h"
#include "store/store.h"

namespace quorvel {

namespace {

constexpr std::size_t kLoginFilePrefix = 8;

bool EndsWithSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

std::string WithSeparator(std::string path) {
    if (!EndsWithSeparator(path)) path += '/';
    return path;
}

std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool HasDataDirectory(const std::string& chatRoot) { return DirectoryExists(chatRoot + "DATA"); }

// Finds the chat root with its DATA directory, asking the person until one is
// given that holds it. The first question offers what offered holds, each
// further one the answer that was refused. False when the person cancels.
bool FindChatRoot(std::string& chatRoot, std::string offered, UserPort& port) {
    while (!HasDataDirectory(chatRoot)) {
        // The answer names a directory, so the port may let it be picked.
        auto answer = port.AskAnswer("Chat cannot find the chat data directory, please enter it: ",
                                     kDataDirectoryTitle, offered, QuestionKind::Directory);
        if (!answer) return false;
        chatRoot = WithSeparator(*answer);
        // Offered as this system writes paths: the backslash that settings
        // files use means nothing to a person here.
        offered = NativePath(chatRoot);
        if (!HasDataDirectory(chatRoot)) {
            port.ShowMessage("The chat data files cannot be found in that directory",
                             "Quorvel - Invalid Directory", MessageIcon::Critical,
                             MessageButtons::Ok);
        }
    }
    return true;
}

std::string LoginNameOf(const std::string& userName) {
    return userName.substr(0, userName.find('.'));
}

// Each step of sign-on gives the outcome that ends it there, or none to go on.
using StepEnd = std::optional<SignOnOutcome>;

StepEnd FindDataDirectory(const SignOnInputs& inputs, UserPort& port, SignOnState& state) {
    std::string chatRoot = LocateChatRoot(state.programDir, inputs.configDirs);
    std::string offered = ChatRootToOffer(chatRoot, state.programDir);
    if (!FindChatRoot(chatRoot, std::move(offered), port)) return SignOnOutcome::Cancelled;
    state.chatRoot = WithSeparator(NativePath(chatRoot));
    state.dataDir = WithSeparator(NativePath(state.chatRoot + "DATA"));
    return std::nullopt;
}

void NameTheUser(const SignOnInputs& inputs, SignOnState& state) {
    NetUser user = inputs.platform.netUserName ? inputs.platform.netUserName() : NetUser{};
    state.userName = user.name;
    state.networkType = user.networkType.empty() ? kDefaultNetwork : user.networkType;
    state.loginName = LoginNameOf(state.userName);
    state.adminFile = NativePath(state.dataDir + "..\\QUORVEL.INI");
    state.personalSettingsFile =
        state.dataDir + UpperCase1252(state.loginName.substr(0, kLoginFilePrefix)) + ".INI";
}

StepEnd TakeRights(UserPort& port, SignOnState& state) {
    RightsReading reading = ReadUserRights(state.loginName, state.adminFile);
    if (reading.banned) {
        port.ShowMessage(
            "You are currently banned from chat, please contant your chat administrator.",
            "Quorvel - You are banned", MessageIcon::Exclamation, MessageButtons::Ok);
        return SignOnOutcome::Banned;
    }
    state.rights = reading.rights;
    state.rightsText = reading.rightsText;
    state.encoding = ReadTextEncoding(state.adminFile);
    port.UseTextEncoding(state.encoding);
    return std::nullopt;
}

StepEnd ClaimNickname(const SignOnInputs& inputs, UserPort& port, SignOnState& state) {
    const std::string commandLine =
        inputs.commandLineIn ? inputs.commandLineIn(state.encoding) : inputs.commandLine;
    std::string proposal = commandLine;
    // The claim is held in the sign-on state from the moment it succeeds, so
    // whoever ends the program meanwhile can see that a name is held.
    FileHandle& claim = state.personalMailbox;
    for (;;) {
        auto nickname = ChooseNickname(port, proposal, commandLine, state.loginName);
        if (!nickname) return SignOnOutcome::Cancelled;
        std::string mailboxName = NickFileName(*nickname) + ".CMM";
        // A file of our own, made afresh: only then is nobody else able to
        // write it, and so to show presence in our name.
        const StoreResult claimError =
            ClaimFreshFile(DataPath{state.dataDir, mailboxName}, FreshAccess::OwnerOnly, claim);
        if (DataDirectoryRefusesWrites(claimError)) {
            // No other nickname would fare better, so asking for one again
            // would only loop.
            port.ShowMessage(
                "The chat directory cannot be written to, so you cannot sign on. Please ask "
                "your chat administrator for write access.",
                kDataDirectoryTitle, MessageIcon::Critical, MessageButtons::Ok);
            return SignOnOutcome::Failed;
        }
        if (claimError == kOk) {
            state.nickname = *nickname;
            state.personalMailboxName = mailboxName;
            return std::nullopt;
        }
        // The prompt offers the command line again, not the refused name.
        port.ShowMessage("That nickname is not available, try another one",
                         kNicknameTooSimilarTitle, MessageIcon::Critical, MessageButtons::Ok);
        proposal.clear();
    }
}

// True when the join line reached the log.
bool LogJoin(UserPort& port, SignOnState& state) {
    const bool joinLogged =
        AppendJoinLog(state.dataDir, JoinLogLine(state, port.LocalTime()), port) == kOk;
    if (!joinLogged) {
        port.ShowMessage("Your sign-on could not be written to the join log.", "Quorvel - Join Log",
                         MessageIcon::Exclamation, MessageButtons::Ok);
    }
    state.userName += " (" + state.platformLabel + ")";
    return joinLogged;
}

// Gives a claimed nickname up again when it goes out of scope, unless
// dismissed: the mailbox closed, the join line answered by a quit line, the
// file removed.
class ClaimRollback {
  public:
    ClaimRollback(SignOnState& state, UserPort& port, bool joinLogged)
        : m_state(state), m_port(port), m_joinLogged(joinLogged) {}
    ClaimRollback(const ClaimRollback&) = delete;
    ClaimRollback& operator=(const ClaimRollback&) = delete;
    ClaimRollback(ClaimRollback&&) = delete;
    ClaimRollback& operator=(ClaimRollback&&) = delete;
    ~ClaimRollback() {
        if (m_dismissed) return;
        m_state.personalMailbox.close();
        // The join line is in the log already; without its quit line the
        // log would have this user signed on for good (a full disk takes a
        // line of the log's last block and refuses the header's new one).
        // Nothing more can be done about the log here.
        if (m_joinLogged) {
            static_cast<void>(
                AppendJoinLog(m_state.dataDir, QuitLogLine(m_state, m_port.LocalTime()), m_port));
        }
        // Should the removal fail, the released file is nobody's claim: the
        // next sign-on under this name takes it over and writes its own header.
        static_cast<void>(DeleteFile(DataPath{m_state.dataDir, m_state.personalMailboxName}));
    }
    void Dismiss() { m_dismissed = true; }

  private:
    SignOnState& m_state;
    UserPort& m_port;
    bool m_joinLogged;
    bool m_dismissed = false;
};

// The claim turns into the shared hold without ever letting go of the file,
// so no other copy can take the name in between. The presence lock is what
// makes the orders of this copy believed.
SignOnOutcome HoldNickname(UserPort& port, SignOnState& state, bool joinLogged) {
    StoreResult held = kOk;
    {
        ClaimRollback rollback(state, port, joinLogged);
        held = state.personalMailbox.downgradeToShared();
        if (held == kOk) held = state.personalMailbox.holdPresence();
        if (held == kOk) held = RewriteMailboxHeader(state).error;
        if (held == kOk) {
            rollback.Dismiss();
            state.signedOn = true;
            return SignOnOutcome::SignedOn;
        }
    }
    // A full disk is no reason to try again at once: the person is told
    // what stands in the way.
    const bool full = held == ENOSPC || held == EDQUOT;
    port.ShowMessage(full ? "The disk of the chat directory is full, so your nickname could "
                            "not be held. Please ask your chat administrator to make room, "
                            "then start the chat again."
                          : "Your nickname could not be held, please start the chat again.",
                     kNicknameTitle, MessageIcon::Critical, MessageButtons::Ok);
    return SignOnOutcome::Failed;
}

}  // namespace

std::string ProgramDirectoryForm(const std::string& programDir) {
    std::string dir = WithSeparator(programDir);
    std::string lowered = LowerAscii(dir);
    // Lower case names the same directory only where the file system ignores
    // case; elsewhere it would name one that does not exist.
    if (lowered != dir && SameFile(lowered, dir)) return lowered;
    return dir;
}

std::string ChatRootFromSettings(const std::string& programDir) {
    std::string root = ReadIni("Access", "Directory", programDir, programDir + "Quorvel.Ini");
    std::string native = NativePath(root);
    // A relative Directory belongs to the installation beside it, not to
    // whatever directory the program happened to be started from.
    if (!IsAbsolutePath(native)) root = programDir + root;
    if (!EndsWithSeparator(root)) root += '\\';
    return root;
}

SignOnOutcome SignOn(const SignOnInputs& inputs, UserPort& port, SignOnState& state) {
    state = SignOnState{};
    state.platformLabel = inputs.platform.label;
    state.programDir = ProgramDirectoryForm(inputs.programDir);
    if (auto ended = FindDataDirectory(inputs, port, state)) return *ended;
    NameTheUser(inputs, state);
    if (auto ended = TakeRights(port, state)) return *ended;
    if (auto ended = ClaimNickname(inputs, port, state)) return *ended;
    const bool joinLogged = LogJoin(port, state);
    return HoldNickname(port, state, joinLogged);
}

bool DataDirectoryRefusesWrites(StoreResult claimError) {
    // A name held by another copy is a sharing violation; these say the file
    // system will not let this account write there at all.
    return claimError == EACCES || claimError == EROFS || claimError == EPERM;
}

HeaderRewrite RewriteMailboxHeader(SignOnState& state) {
    FileHandle& mailbox = state.personalMailbox;
    if (!mailbox.isOpen()) return {EBADF};
    if (state.userName.size() > kMaxRecordText || state.nickname.size() > kMaxRecordText) {
        return {EMSGSIZE};
    }
    // Both records in one write, flushed where other machines read the file,
    // so the lobby and the member lists of every copy see the new header.
    std::string header;
    for (const std::string* text : {&state.userName, &state.nickname}) {
        header += static_cast<char>(static_cast<unsigned char>(text->size()));
        header += *text;
    }
    return {mailbox.rewriteFromStart(header)};
}

}  // namespace quorvel
