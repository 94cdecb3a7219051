// The Channel menu's changes to the channel: its topic, and its privacy and
// password. They go straight into the channel's information file, and
// every member's window shows them at its next information refresh.

#include <cerrno>

#include "channel/channel_window.h"
#include "core/channels/channel_store.h"
#include "core/channels/password.h"
#include "core/text/letter_case.h"
#include "core/text/texts.h"
#include "store/retry.h"

namespace quorvel {

bool ChannelWindow::SaveChannelChange(const ChannelInfoChange& change, const std::string& title,
                                      const std::string& whatStays) {
    // Another copy may hold the file for a moment (a member leaving last
    // takes it to delete it); the person is told only when that lasts.
    const StoreResult error = RetryWhileInUse(m_port, [&]() -> StoreResult {
        // The retry lets the program run, and the window may leave meanwhile:
        // a channel it left must not get its information files back.
        return m_left ? ECANCELED : SaveChannelInfo(m_signOn.dataDir, m_state.ChannelDir, change);
    });
    if (error == kOk) return true;
    if (error == ECANCELED) return false;
    m_port.ShowMessage(
        (error == kSharingViolation ? "The channel information is in use by another user, "
                                    : "The channel information could not be written, ") +
            whatStays,
        title, MessageIcon::Critical, MessageButtons::Ok);
    return false;
}

void ChannelWindow::ChannelMenuClear() {
    // Nothing shown, nothing lost: no question.
    if (m_messages.text().empty()) return;
    if (m_port.ShowMessage("Clear every message in this window? They cannot be brought back.",
                           "Quorvel - Clear messages", MessageIcon::Question,
                           MessageButtons::YesNo) != MessageAnswer::Yes) {
        return;
    }
    m_messages.Clear();
}

void ChannelWindow::ChannelMenuTopic() {
    if (!m_joined) return;
    const std::string title = "Quorvel - Change Topic";
    std::optional<std::string> answer =
        m_port.AskText("Enter a new topic: ", title, m_state.Topic, std::nullopt);
    if (!answer || !m_joined) return;
    if (answer->size() > kMaxRecordText) {
        m_port.ShowMessage("That topic is too long, try a shorter one", title,
                           MessageIcon::Critical, MessageButtons::Ok);
        return;
    }
    // Only the topic is written: a password or privacy change another member
    // made since this window's last refresh stays.
    if (SaveChannelChange(ChannelInfoChange{*answer, std::nullopt, std::nullopt}, title,
                          "topic not changed")) {
        m_state.Topic = *answer;
    }
}

void ChannelWindow::ChannelMenuPrivate() {
    if (!m_joined) return;
    // Whether a password is set, not whether the channel is private, decides.
    if (m_signOn.rights.joinPrivate < 1 && !m_state.ScrambledPassword.empty()) {
        std::optional<std::string> answer =
            m_port.AskText(kEnterPasswordPrompt, kEnterPasswordTitle, "", '*');
        if (!answer) return;
        if (!PasswordMatches(m_state.ScrambledPassword,
                             PasswordCapitals(*answer, m_signOn.encoding))) {
            m_port.ShowMessage(kIncorrectPassword, kIncorrectPasswordTitle, MessageIcon::Critical,
                               MessageButtons::Ok);
            return;
        }
    }
    std::optional<PrivateChoice> choice = m_host.Dialogs().AskPrivate(m_port, m_signOn.encoding);
    // A cancel writes nothing: writing this window's copy back would undo
    // what others changed since its last refresh.
    if (!choice || !m_joined) return;
    ChannelInfoChange change;
    switch (choice->kind) {
        case PrivateChoice::Kind::NewPassword:
            change.scrambledPassword = choice->scrambledPassword;
            break;
        case PrivateChoice::Kind::MakePrivate:
            change.privateFlag = -1;
            break;
        case PrivateChoice::Kind::MakePublic:
            change.privateFlag = 0;
            break;
    }
    if (!SaveChannelChange(change, "Quorvel - Private", "channel not changed")) return;
    if (change.scrambledPassword) m_state.ScrambledPassword = *change.scrambledPassword;
    if (change.privateFlag) m_state.PrivateFlag = *change.privateFlag;
}

}  // namespace quorvel
