#include "core/nickname.h"
#include "core/signon.h"

namespace quorvel {

namespace {
// The header record must carry the nickname whole, or the lobby and every
// member list would show this user without a name.
constexpr std::size_t kLongestNickname = 255;
}  // namespace

std::optional<std::string> ChooseNickname(UserPort& port, std::string proposal,
                                          const std::string& promptDefault,
                                          const std::string& loginName) {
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
        if (nickname.size() > kLongestNickname) {
            port.ShowMessage("That nickname is too long, try a shorter one", "Quorvel - Nickname",
                             MessageIcon::Critical, MessageButtons::Ok);
            proposal.clear();
            continue;
        }
        return nickname;
    }
}

bool ChangeNick(SignOnState& state, UserPort& port, const std::string& proposal,
                const std::function<void(const std::string& oldNick)>& announce) {
    auto nickname = ChooseNickname(port, proposal, state.nickname, state.loginName);
    if (!nickname) return false;
    if (announce) announce(state.nickname);
    state.nickname = *nickname;
    RewriteMailboxHeader(state);
    return true;
}

}  // namespace quorvel
