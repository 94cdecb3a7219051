#include "core/session/signon_state.h"

#include "core/session/signon.h"

namespace quorvel {

bool SignOnState::TakeNickname(const std::string& newNickname) {
    const std::string oldNickname = nickname;
    nickname = newNickname;
    if (RewriteMailboxHeader(*this).written()) return true;
    nickname = oldNickname;
    // Only an attempt: a header that just refused a write most likely still
    // holds the old name, and the change is refused either way.
    static_cast<void>(RewriteMailboxHeader(*this));
    return false;
}

bool SignOnState::LetGoOfMailbox() {
    if (!signedOn) return false;
    signedOn = false;
    personalMailbox.close();
    return true;
}

}  // namespace quorvel
