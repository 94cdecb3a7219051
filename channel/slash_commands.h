#pragma once

// The commands of a channel window's input line: a line that starts with
// "/" and a known word is a command, not text for the channel.

#include <string>

#include "channel/channel_host.h"
#include "channel/channel_state.h"
#include "channel/member_table.h"
#include "channel/message_area.h"
#include "core/session/signon_state.h"
#include "core/user_port.h"

namespace quorvel {

// A record no record can carry: the person is told, and nothing goes out.
// True when it was refused; the text then stays in the input line to be
// shortened.
[[nodiscard]] bool TooLongToSend(UserPort& port, const std::string& record);

enum class SlashCommandKind {
    None,     // no known word, or "/MSG" without a text: the line is only emptied
    Me,       // "/ME text": an action line to every member
    Message,  // "/MSG nick text" and "/NOTICE nick text": to the members of that nickname
    Ping,     // "/PING nick"
    Nick,     // "/NICK name": the user's own nickname
    Whois,    // "/WHOIS nick"
    Join,     // "/JOIN name": another channel
};

struct SlashCommand {
    SlashCommandKind kind = SlashCommandKind::None;
    std::string argument = {};   // everything after the word and its space
    std::string addressee = {};  // Message: the nickname
    std::string line = {};       // Message: the text after the nickname and its space

    bool operator==(const SlashCommand&) const = default;
};

// The word is matched in any letter case and ends with its space; a word
// that the line ends with has no space and is no command.
SlashCommand ParseSlashCommand(const std::string& text);

// True when the line's first word, in any letter case, is one of the
// commands, with or without what it needs after it.
[[nodiscard]] bool IsCommandWord(const std::string& text);

class SlashCommands {
  public:
    SlashCommands(const SignOnState& signOn, UserPort& port, ChannelHost& host,
                  const ChannelState& channel, const MemberTable& members, MessageArea& messages);

    // Runs the command of an input line that starts with "/". False when
    // the line must stay in the input line (its record was too long).
    [[nodiscard]] bool Run(const std::string& text);

  private:
    [[nodiscard]] bool SendAction(const std::string& text);
    [[nodiscard]] bool SendMessage(const SlashCommand& command,
                                   const std::vector<MemberEntry>& members);
    void Ping(const std::string& nickname, const std::vector<MemberEntry>& members);
    void Whois(const std::string& nickname, const std::vector<MemberEntry>& members);

    const SignOnState& m_signOn;
    UserPort& m_port;
    ChannelHost& m_host;
    const ChannelState& m_channel;
    const MemberTable& m_members;
    MessageArea& m_messages;
};

}  // namespace quorvel
