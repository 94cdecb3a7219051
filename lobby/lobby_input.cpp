#include "lobby/lobby_input.h"

#include <algorithm>

#include "channel/control_message.h"
#include "core/text/letter_case.h"
#include "core/text/nickname.h"
#include "core/text/texts.h"

namespace quorvel {

int RowAfterArrow(LobbyArrow key, int selectedRow, int channelCount) {
    if (key == LobbyArrow::Up) return selectedRow < 2 ? selectedRow : selectedRow - 1;
    return selectedRow >= channelCount ? selectedRow : selectedRow + 1;
}

int RowInGrid(int row, int gridRows) { return std::clamp(row, 1, std::max(1, gridRows)); }

LobbyEnter ActionOfEnter(const std::string& line) {
    return line.empty() ? LobbyEnter::JoinSelectedChannel : LobbyEnter::RunLobbyLine;
}

std::string WhoisText(const LobbyEntry& entry) {
    return VisibleText(entry.Nick) + kRealNameIs + VisibleText(entry.UserName);
}

void ShowWhois(const LobbyEntry& entry, UserPort& port) {
    port.ShowMessage(WhoisText(entry), kRealNameTitle, MessageIcon::Information,
                     MessageButtons::Ok);
}

void WhoisSelected(const LobbyList& lobby, int selectedItem, const UserRights& rights,
                   UserPort& port) {
    if (rights.checkUsername <= 0) return;
    const LobbyEntry* entry = lobby.EntryOfItem(selectedItem);
    if (entry == nullptr) return;
    // The message box is modal and the lobby timer rescans meanwhile.
    const LobbyEntry shown = *entry;
    ShowWhois(shown, port);
}

bool RunLobbyLine(const std::string& text, const std::vector<LobbyEntry>& lobby,
                  const UserRights& rights, UserPort& port, ChannelHost& host,
                  TextEncoding encoding) {
    const std::size_t space = text.find(' ');
    const std::string head = space == std::string::npos ? "" : UpperCase1252(text.substr(0, space));
    const std::string rest = space == std::string::npos ? text : text.substr(space + 1);

    if (head == kJoinCommand) {
        host.JoinChannelByName(rest);
    } else if (head == kNickCommand) {
        host.ChangeNickname(rest);
    } else if (head == kWhoisCommand) {
        if (rights.checkUsername <= 0) return true;
        // Every match is taken before the first modal message box: the lobby
        // timer rebuilds the table while one is up.
        std::vector<LobbyEntry> matches;
        for (const LobbyEntry& entry : lobby) {
            if (EqualsNoCase(entry.Nick, rest, encoding)) matches.push_back(entry);
        }
        for (const LobbyEntry& entry : matches) ShowWhois(entry, port);
    } else if (!text.empty() && text.front() == '/') {
        // A mistyped command would vanish without a word. The commands
        // written without their space are no commands either, and plain
        // text, which goes to nobody here, is still dropped quietly.
        const std::string word = UpperCase1252(text.substr(0, text.find(' ')));
        if (word == kJoinCommand || word == kNickCommand || word == kWhoisCommand) return true;
        port.ShowMessage(text.substr(0, text.find(' ')) +
                             " is not a command of the channel list, which takes /JOIN, /NICK "
                             "and /WHOIS.",
                         kCommandTitle, MessageIcon::Exclamation, MessageButtons::Ok);
        return false;
    }
    return true;
}

}  // namespace quorvel
