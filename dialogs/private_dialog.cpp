#include "dialogs/private_dialog.h"

#include <string>

#include "core/channels/password.h"
#include "core/text/letter_case.h"
#include "core/text/texts.h"
#include "store/store.h"

namespace quorvel {

namespace {

// The stored form carries two key characters before the password, and it
// has to fit in one record of the information file.
constexpr std::size_t kLongestPassword = kMaxRecordText - 2;

}  // namespace

std::optional<PrivateChoice> PrivateDialog::Ok(UserPort& port, TextEncoding encoding) const {
    switch (m_selected) {
        case kMakePrivate:
            return PrivateChoice{PrivateChoice::Kind::MakePrivate, ""};
        case kMakePublic:
            return PrivateChoice{PrivateChoice::Kind::MakePublic, ""};
        default:
            return AskNewPassword(port, encoding);
    }
}

std::optional<PrivateChoice> PrivateDialog::AskNewPassword(UserPort& port, TextEncoding encoding) {
    // Channel passwords do not depend on case: every copy compares them in
    // capitals, so they are stored that way.
    std::optional<std::string> first =
        port.AskText("Enter a password for this channel", "Quorvel - Password", "", '*');
    if (!first) return std::nullopt;
    const std::string password = PasswordCapitals(*first, encoding);
    std::optional<std::string> second =
        port.AskText("Retype the password for this channel", "Quorvel - Confirm Password", "", '*');
    if (!second) return std::nullopt;
    if (PasswordCapitals(*second, encoding) != password) {
        port.ShowMessage("The passwords typed don't match, channel password not changed",
                         kPasswordNotChangedTitle, MessageIcon::Critical, MessageButtons::Ok);
        return std::nullopt;
    }
    if (password.size() > kLongestPassword) {
        // The information file could not carry it, and the channel would
        // keep its old password without anybody being told.
        port.ShowMessage("That password is too long, channel password not changed",
                         kPasswordNotChangedTitle, MessageIcon::Critical, MessageButtons::Ok);
        return std::nullopt;
    }
    return PrivateChoice{PrivateChoice::Kind::NewPassword, ScramblePassword(password)};
}

}  // namespace quorvel
