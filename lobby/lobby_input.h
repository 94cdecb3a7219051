#pragma once

// The lobby input line. It is no chat line: nothing typed there reaches
// anybody. It takes three commands, joins the selected channel on an empty
// Enter, and its arrow keys move the channel grid's selection.

#include <string>
#include <vector>

#include "channel/channel_host.h"
#include "core/session/rights.h"
#include "core/text/text_encoding.h"
#include "core/user_port.h"
#include "lobby/lobby_list.h"

namespace quorvel {

enum class LobbyArrow { Up, Down };

// The grid row an arrow key leaves selected. Rows count from 1, the Ask row
// being 1; channelCount rows in all. The key never moves past either end.
[[nodiscard]] int RowAfterArrow(LobbyArrow key, int selectedRow, int channelCount);

// The grid row that selecting row selects: within the gridRows the grid
// shows, and row 1 in a grid that shows none.
[[nodiscard]] int RowInGrid(int row, int gridRows);

enum class LobbyEnter { JoinSelectedChannel, RunLobbyLine };

// Enter on an empty line joins the grid's selected channel; any other line is
// run as a command and the line is emptied, whatever the command did.
[[nodiscard]] LobbyEnter ActionOfEnter(const std::string& line);

// "<Nick>'s realname is <UserName>", the names in caret form: a header comes
// from another copy and may carry anything.
[[nodiscard]] std::string WhoisText(const LobbyEntry& entry);

// The Whois message box for one entry.
void ShowWhois(const LobbyEntry& entry, UserPort& port);

// "&Whois..." of the User menu: the selected entry (none selected: nothing).
void WhoisSelected(const LobbyList& lobby, int selectedItem, const UserRights& rights,
                   UserPort& port);

// Runs a non-empty lobby line: "/JOIN ", "/NICK " or "/WHOIS " (the command
// word in any case, the space included); any other text does nothing. A
// line that starts with "/" but names none of the three is told to be no
// command here. False when the line is to stay for the person to mend.
// Nicknames meet by the letter case of the root's encoding.
[[nodiscard]] bool RunLobbyLine(const std::string& text, const std::vector<LobbyEntry>& lobby,
                                const UserRights& rights, UserPort& port, ChannelHost& host,
                                TextEncoding encoding = TextEncoding::kWindows1252);

}  // namespace quorvel
