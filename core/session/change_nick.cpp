#include <algorithm>

#include "core/session/signon.h"
#include "core/text/nickname.h"
#include "core/text/texts.h"
#include "store/store.h"

namespace quorvel {

namespace {

// The code of a control answer (ESC and four letters) in front of the line.
constexpr std::size_t kAnswerCodeLength = 5;

void TellTooLong(UserPort& port) {
    port.ShowMessage(kNicknameTooLong, kNicknameTitle, MessageIcon::Critical, MessageButtons::Ok);
}

void TellInUse(UserPort& port, const std::string& nickname) {
    port.ShowMessage(
        "The nickname '" + nickname + "' is in use by someone signed on, try another one",
        kNicknameTitle, MessageIcon::Critical, MessageButtons::Ok);
}

// Letter case as the root's encoding knows it, so that on a UTF-8 root
// "Νίκη" and "ΝΊΚΗ" are one person here as in every member list.
bool SameLetters(const std::string& a, const std::string& b, TextEncoding encoding) {
    return FoldCase(a, encoding) == FoldCase(b, encoding);
}

}  // namespace

bool RenameLineFits(const std::string& oldNickname, const std::string& newNickname) {
    return kAnswerCodeLength + oldNickname.size() + kRenameAnswerWords.size() +
               newNickname.size() <=
           kMaxRecordText;
}

bool NicknameInUse(const SignOnState& state, const std::string& nickname) {
    const std::string claimed = NickFileName(nickname) + ".CMM";
    for (const std::string& name : ListNames(DataPath{state.dataDir, ""}, ".CMM", false)) {
        if (SameLetters(name, state.personalMailboxName, state.encoding)) continue;
        const DataPath place{state.dataDir, name};
        // Presence is a held mailbox: a bot or a dead copy's leftovers are
        // held by nobody and take no name from a living user.
        if (!FileHeld(place)) continue;
        if (SameLetters(name, claimed, state.encoding)) return true;
        FileHandle file;
        if (OpenFile(place, OpenMode::SharedReadWriteNoCreate, file) != kOk) continue;
        static_cast<void>(ReadRecord(file));
        if (SameLetters(ReadRecord(file), nickname, state.encoding)) return true;
    }
    return false;
}

std::optional<std::string> ChooseNickname(UserPort& port, std::string proposal,
                                          const std::string& promptDefault,
                                          const std::string& loginName, std::size_t longest,
                                          const std::function<bool(const std::string&)>& inUse) {
    for (;;) {
        if (proposal.empty()) {
            auto answer =
                port.AskText(kEnterNicknamePrompt, kNicknameTitle, promptDefault, std::nullopt);
            if (!answer) return std::nullopt;
            proposal = answer->empty() ? loginName + std::string(1, '\0') : *answer;
        }
        std::string nickname = SanitiseNick(proposal);
        if (nickname != proposal &&
            port.ShowMessage("Your nickname will be: '" + nickname + "'.  Is this ok?",
                             kProgramName, MessageIcon::Question,
                             MessageButtons::YesNo) == MessageAnswer::No) {
            proposal.clear();
            continue;
        }
        // A name that some line carrying it cannot hold would vanish from
        // pings, answers and announcements without anybody being told.
        if (nickname.size() > longest) {
            TellTooLong(port);
            proposal.clear();
            continue;
        }
        // Two users under one name: the lobby lists him twice and his lines
        // pass for the other's.
        if (inUse && inUse(nickname)) {
            TellInUse(port, nickname);
            proposal.clear();
            continue;
        }
        return nickname;
    }
}

bool ChangeNick(SignOnState& state, UserPort& port, const std::string& proposal,
                const std::function<void(const std::string& oldNick)>& announce) {
    const std::string oldNickname = state.nickname;
    // The announcement carries both names, so the new one may be only as
    // long as the old one leaves room for.
    std::size_t longest = kLongestNickname;
    if (!RenameLineFits(oldNickname, "")) {
        longest = 0;
    } else {
        longest = std::min(longest, kMaxRecordText - kAnswerCodeLength - kRenameAnswerWords.size() -
                                        oldNickname.size());
    }
    auto nickname =
        ChooseNickname(port, proposal, oldNickname, state.loginName, longest,
                       [&state](const std::string& name) { return NicknameInUse(state, name); });
    if (!nickname) return false;

    if (!state.TakeNickname(*nickname)) {
        // Nobody else would ever see the new name: the old one is kept, and
        // nothing is announced.
        port.ShowMessage("Your nickname could not be changed, please try again.", kNicknameTitle,
                         MessageIcon::Critical, MessageButtons::Ok);
        return false;
    }
    if (announce) announce(oldNickname);
    return true;
}

}  // namespace quorvel
