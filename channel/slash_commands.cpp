// The input line's commands: parsing the word and running what it asks.

#include "channel/slash_commands.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "channel/control_message.h"
#include "core/text/letter_case.h"
#include "core/text/texts.h"
#include "store/store.h"

namespace quorvel {

// The caller must pass the finished record, prefix included, because the limit counts the whole of
// it: PressEnter, SendAction and SendMessage each put the nickname in front before they ask.
bool TooLongToSend(UserPort& port, const std::string& record) {
    // A record of exactly kMaxRecordText bytes still goes out; one byte more is refused.
    if (record.size() <= kMaxRecordText) return false;
    // A record cannot carry it: nothing goes out and nothing is echoed, and the
    // text stays in the input line to be shortened.
    port.ShowMessage("That line is too long to send. Please make it shorter and send it again.",
                     "Quorvel - Message too long", MessageIcon::Exclamation, MessageButtons::Ok);
    return true;
}

// Cuts the line at its first space, then cuts a message's argument once more. "/msg Ann hello
// there" gives the word "/MSG", the argument "Ann hello there", the addressee "Ann" and the line
// "hello there". Only the word is upper-cased; the rest keeps its case.
SlashCommand ParseSlashCommand(const std::string& text) {
    SlashCommand command;
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) return command;
    const std::string word = UpperCase1252(text.substr(0, space));
    // When the space is the last character, this starts at the end of the text and yields an empty
    // argument, so "/NICK " is still a Nick command.
    command.argument = text.substr(space + 1);

    if (word == kMeCommand) {
        command.kind = SlashCommandKind::Me;
    } else if (word == kMsgCommand || word == kNoticeCommand) {
        const std::size_t gap = command.argument.find(' ');
        // A fresh command rather than the one begun, whose argument is already filled: "/MSG Ann"
        // must come back wholly empty, with kind None.
        if (gap == std::string::npos) return SlashCommand{};
        command.kind = SlashCommandKind::Message;
        command.addressee = command.argument.substr(0, gap);
        command.line = command.argument.substr(gap + 1);
    } else if (word == kPingCommand) {
        command.kind = SlashCommandKind::Ping;
    } else if (word == kNickCommand) {
        command.kind = SlashCommandKind::Nick;
    } else if (word == kWhoisCommand) {
        command.kind = SlashCommandKind::Whois;
    } else if (word == kJoinCommand) {
        command.kind = SlashCommandKind::Join;
    } else {
        return SlashCommand{};
    }
    return command;
}

SlashCommands::SlashCommands(const SignOnState& signOn, UserPort& port, ChannelHost& host,
                             const ChannelState& channel, const MemberTable& members,
                             MessageArea& messages)
    : m_signOn(signOn),
      m_port(port),
      m_host(host),
      m_channel(channel),
      m_members(members),
      m_messages(messages) {}

bool IsCommandWord(const std::string& text) {
    // The word up to the first space, or the whole line when it has none.
    const std::string word = UpperCase1252(text.substr(0, text.find(' ')));
    // These must stay the same words ParseSlashCommand knows. One missing here is refused by Run
    // before it is parsed; one missing there passes this test, parses to None and vanishes
    // silently.
    static constexpr std::array<std::string_view, 7> kWords = {
        kMeCommand,   kMsgCommand,   kNoticeCommand, kPingCommand,
        kNickCommand, kWhoisCommand, kJoinCommand};
    return std::ranges::find(kWords, word) != kWords.end();
}

// PressEnter empties the input line on true and keeps the text on false.
bool SlashCommands::Run(const std::string& text) {
    // A mistyped command would vanish without a word, and the person would
    // wait for something that never comes: he is told, and keeps the line.
    if (!IsCommandWord(text)) {
        m_port.ShowMessage(text.substr(0, text.find(' ')) +
                               " is not a command. The commands are /ME, /MSG, /NOTICE, /PING, "
                               "/NICK, /WHOIS and /JOIN.",
                           kCommandTitle, MessageIcon::Exclamation, MessageButtons::Ok);
        return false;
    }
    const SlashCommand command = ParseSlashCommand(text);
    // A copy: a message box below runs a nested event loop in which the
    // member list pass rebuilds the table.
    const std::vector<MemberEntry> members = m_members.entries();

    // Past this point only Me and Message can keep the line, when their record is too long. The
    // others report true whatever came of them.
    switch (command.kind) {
        case SlashCommandKind::Me:
            return SendAction(command.argument);
        case SlashCommandKind::Message:
            return SendMessage(command, members);
        case SlashCommandKind::Ping:
            Ping(command.argument, members);
            break;
        case SlashCommandKind::Nick:
            m_host.ChangeNickname(command.argument);
            break;
        case SlashCommandKind::Whois:
            Whois(command.argument, members);
            break;
        case SlashCommandKind::Join:
            m_host.JoinChannelByName(command.argument);
            break;
        // A known word lacking what it needs, such as "/PING" alone or "/MSG Ann", ends here and
        // does nothing.
        case SlashCommandKind::None:
            break;
    }
    return true;
}

bool SlashCommands::SendAction(const std::string& text) {
    const std::string record = m_signOn.nickname + " " + text;
    if (TooLongToSend(m_port, record)) return false;
    // Members who could not be reached are shown, but the action still counts as sent, so the line
    // is not kept for a second try.
    m_messages.ShowUndelivered(m_members.SendToAllMembers(record));
    return true;
}

bool SlashCommands::SendMessage(const SlashCommand& command,
                                const std::vector<MemberEntry>& members) {
    const std::string record = "*" + m_signOn.nickname + "* " + command.line;
    // Checked once before the loop, since every addressee gets the same record: either all matches
    // are tried or none.
    if (TooLongToSend(m_port, record)) return false;
    // Entry 0 is the user himself, so a message to his own nickname goes only to others who bear
    // it. Ping and Whois start at 0 and include him.
    for (std::size_t i = 1; i < members.size(); ++i) {
        if (!EqualsNoCase(members[i].Nick, command.addressee, m_signOn.encoding)) continue;
        // The loop goes on after a match, as several members may share a nickname; each delivery
        // is echoed separately, with the nickname as the table spells it.
        if (DeliverRecord(m_signOn.dataDir, members[i].Path, record).delivered()) {
            m_messages.ShowLine("> *" + members[i].Nick + "* " + command.line);
        }
    }
    return true;
}

void SlashCommands::Ping(const std::string& nickname, const std::vector<MemberEntry>& members) {
    // Carries this window's own mailbox path along with the nickname; one record serves every
    // match.
    const std::string record = PingRecord(m_channel.MailboxPath, m_signOn.nickname);
    for (const MemberEntry& member : members) {
        if (!EqualsNoCase(member.Nick, nickname, m_signOn.encoding)) continue;
        if (DeliverRecord(m_signOn.dataDir, member.Path, record).delivered()) {
            m_messages.ShowLine(kPingSent + member.Nick);
        }
    }
}

void SlashCommands::Whois(const std::string& nickname, const std::vector<MemberEntry>& members) {
    // Without this right the command does nothing and shows nothing, the same condition
    // UserMenuWhois sets.
    if (m_signOn.rights.checkUsername <= 0) return;
    for (const MemberEntry& member : members) {
        if (!EqualsNoCase(member.Nick, nickname, m_signOn.encoding)) continue;
        // One box for each match, shown in turn. The table may be rebuilt while a box is open, so
        // members must be Run's copy and not the table's own entries.
        m_port.ShowMessage(RealNameText(member), kRealNameTitle, MessageIcon::Information,
                           MessageButtons::Ok);
    }
}

}  // namespace quorvel
