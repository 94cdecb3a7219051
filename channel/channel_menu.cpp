// The Channel menu's changes to the channel: its topic, and its privacy and
// password. They go straight into the channel's information files, and
// every member's window shows them at its next information refresh.

#include "channel/channel_window.h"
#include "core/channel_store.h"
#include "core/letter_case.h"
#include "core/password.h"

namespace quorvel {

void ChannelWindow::ChannelMenuTopic() {
    if (!m_joined) return;
    std::optional<std::string> answer = m_port.AskText(
        "Enter a new topic: ", "Quorvel - Change Topic", m_state.Topic, std::nullopt);
    if (!answer || !m_joined) return;
    m_state.Topic = *answer;
    static_cast<void>(SaveChannelInfo(m_signOn.dataDir, m_state.ChannelDir,
                                      ChannelInfo{m_state.LongName, m_state.Topic,
                                                  m_state.ScrambledPassword, m_state.PrivateFlag}));
}

void ChannelWindow::ChannelMenuPrivate() {
    if (!m_joined) return;
    // Whether a password is set, not whether the channel is private, decides.
    if (m_signOn.rights.joinPrivate < 1 && !m_state.ScrambledPassword.empty()) {
        std::optional<std::string> answer = m_port.AskText("Enter the password for this channel",
                                                           "Quorvel - Enter Password", "", '*');
        if (!answer) return;
        if (!PasswordMatches(m_state.ScrambledPassword, UpperCase1252(*answer))) {
            m_port.ShowMessage("The password you entered is incorrect",
                               "Quorvel - Incorrect Password", MessageIcon::Critical,
                               MessageButtons::Ok);
            return;
        }
    }
    std::optional<PrivateChoice> choice = m_host.Dialogs().AskPrivate(m_port);
    if (!m_joined) return;
    if (choice) {
        switch (choice->kind) {
            case PrivateChoice::Kind::NewPassword:
                m_state.ScrambledPassword = choice->scrambledPassword;
                break;
            case PrivateChoice::Kind::MakePrivate:
                m_state.PrivateFlag = -1;
                break;
            case PrivateChoice::Kind::MakePublic:
                m_state.PrivateFlag = 0;
                break;
        }
    }
    static_cast<void>(SaveChannelInfo(m_signOn.dataDir, m_state.ChannelDir,
                                      ChannelInfo{m_state.LongName, m_state.Topic,
                                                  m_state.ScrambledPassword, m_state.PrivateFlag}));
}

}  // namespace quorvel
