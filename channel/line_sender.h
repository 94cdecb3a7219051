#pragma once

// What the person sends from the input line of a channel window: lines to
// the whole channel or to the selected member, or a slash command.

#include <string>
#include <vector>

#include "channel/input_comforts.h"
#include "channel/member_table.h"
#include "channel/message_area.h"
#include "channel/slash_commands.h"
#include "core/session/signon_state.h"
#include "core/user_port.h"

namespace quorvel {

class LineSender {
  public:
    LineSender(SignOnState& signOn, UserPort& port, MemberTable& members, MessageArea& messages,
               SlashCommands& commands, InputComforts& comforts)
        : m_signOn(signOn),
          m_port(port),
          m_members(members),
          m_messages(messages),
          m_commands(commands),
          m_comforts(comforts) {}

    // Enter in the input line with its text (line breaks as CR LF, CR or LF).
    // Returns what the input line holds afterwards.
    std::string PressEnter(const std::string& text);
    // The text the input line shows after Right arrow: the last text sent
    // when the line is empty.
    std::string KeyRight(const std::string& currentText) const;
    const std::string& lastSent() const { return m_lastSent; }

  private:
    void SendLines(const std::vector<std::string>& lines);

    SignOnState& m_signOn;
    UserPort& m_port;
    MemberTable& m_members;
    MessageArea& m_messages;
    SlashCommands& m_commands;
    InputComforts& m_comforts;
    std::string m_lastSent;
};

}  // namespace quorvel
