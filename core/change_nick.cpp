#include <algorithm>

#include "core/nickname.h"
#include "core/signon.h"

namespace quorvel {

namespace {

constexpr std::string_view kRenameWords = " is now know as ";
// The code of a control answer (ESC and four letters) in front of the line.
constexpr std::size_t kAnswerCodeLength = 5;

void TellTooLong(UserPort& port) {
    port.ShowMessage("That nickname is too long, try a shorter one", "Quorvel - Nickname",
                     MessageIcon::Critical, MessageButtons::Ok);
}

}  // namespace

bool RenameLineFits(const std::string& oldNickname, const std::string& newNickname) {
    return kAnswerCodeLength + oldNickname.size() + kRenameWords.size() + newNickname.size() <=
           kMaxRecordText;
}

std::optional<std::string> ChooseNickname(UserPort& port, std::string proposal,
                                          const std::string& promptDefault,
                                          const std::string& loginName, std::size_t longest) {
    for (;;) {
        if (proposal.empty()) {
            auto answer = port.AskText("Please enter a nickname: ", "Quorvel - Nickname",
                                       promptDefault, std::nullopt);
            if (!answer) return std::nullopt;
            proposal = answer->empty() ? loginName + std::string(1, '\0') : *answer;
        }
        std::string nickname = SanitiseNick(proposal);
        if (nickname != proposal &&
            port.ShowMessage("Your nickname will be: '" + nickname + "'.  Is this ok?", "Quorvel",
                             MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::No) {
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
        longest = std::min(
            longest, kMaxRecordText - kAnswerCodeLength - kRenameWords.size() - oldNickname.size());
    }
    auto nickname = ChooseNickname(port, proposal, oldNickname, state.loginName, longest);
    if (!nickname) return false;

    state.nickname = *nickname;
    if (!RewriteMailboxHeader(state).written()) {
        // Nobody else would ever see the new name: keep the old one, on
        // disk too as far as the file lets us, and announce nothing.
        state.nickname = oldNickname;
        static_cast<void>(RewriteMailboxHeader(state));
        port.ShowMessage("Your nickname could not be changed, please try again.",
                         "Quorvel - Nickname", MessageIcon::Critical, MessageButtons::Ok);
        return false;
    }
    if (announce) announce(oldNickname);
    return true;
}

}  // namespace quorvel
