#pragma once

#include <string_view>

// Texts the program shows in more than one place, written once so the places
// cannot drift apart. Their spelling is the program's own, odd forms
// included ("RealName", "know as"): copies of other versions show the same
// words, and some of them are read back by those copies (marked below).

namespace quorvel {

inline constexpr const char* kProgramName = "Quorvel";

// Window captions. A channel window is called this until its channel's name
// is known; a window holding unread lines has the mark in front of its
// caption, and so has the main window while any of them does.
inline constexpr const char* kChannelFormCaption = "Channel Form";
inline constexpr const char* kUnreadMark = "(*) ";

// The network the about box names when no network answered for the user.
inline constexpr const char* kDefaultNetwork = "Default";

// Message box titles.
inline constexpr const char* kDataDirectoryTitle = "Quorvel - Data Directory";
inline constexpr const char* kNicknameTooSimilarTitle = "Quorvel - Nickname too similar";
inline constexpr const char* kRealNameTitle = "Quorvel - RealName";
inline constexpr const char* kCommandTitle = "Quorvel - Command";
inline constexpr const char* kPasswordNotChangedTitle = "Quorvel - Password not changed";
inline constexpr const char* kJoinChannelTitle = "Quorvel - Join Channel";

// Asking for a nickname: at sign-on, Change Nick and renaming a member.
inline constexpr const char* kNicknameTitle = "Quorvel - Nickname";
inline constexpr const char* kEnterNicknamePrompt = "Please enter a nickname: ";
inline constexpr const char* kNicknameTooLong = "That nickname is too long, try a shorter one";

// The password of a private channel, asked on joining it and on its Private
// item.
inline constexpr const char* kEnterPasswordTitle = "Quorvel - Enter Password";
inline constexpr const char* kEnterPasswordPrompt = "Enter the password for this channel";
inline constexpr const char* kIncorrectPasswordTitle = "Quorvel - Incorrect Password";
inline constexpr const char* kIncorrectPassword = "The password you entered is incorrect";

// The lines a channel window shows for a ping. The receive loop shows the
// two pinged lines and the attention code recognises them by these words.
inline constexpr const char* kPingSent = "Ping: ";
inline constexpr const char* kPinged = "Ping, Pong!";
inline constexpr const char* kPingedBy = "Ping, Pong: ";

// "<Nick>'s realname is <UserName>", in the lobby and in a channel.
inline constexpr const char* kRealNameIs = "'s realname is ";
// An entry without a nickname, as the lobby and the member list show it.
inline constexpr const char* kHiddenEntry = "<hidden>";

// Captions of controls.
inline constexpr const char* kOkCaption = "OK";
inline constexpr const char* kCancelCaption = "Cancel";
inline constexpr const char* kUserNameCaption = "User name";

// Menu titles, drawn by the shared menus and by the main window's menu bar,
// and the items that stand in more than one menu.
inline constexpr const char* kFileMenuCaption = "&File";
inline constexpr const char* kChannelMenuCaption = "&Channel";
inline constexpr const char* kUserMenuCaption = "&User";
inline constexpr const char* kSettingsMenuCaption = "&Settings";
inline constexpr const char* kWindowMenuCaption = "&Window";
inline constexpr const char* kHelpMenuCaption = "&Help";
inline constexpr const char* kWhoisItemCaption = "&Whois...";
inline constexpr const char* kWhoisItemShortcut = "Ctrl+W";

// The commands typed in an input line: all of them in a channel, the last
// three in the channel list too. A command is the word up to the first
// space, matched in capitals, and counts only with a space after it.
inline constexpr const char* kMeCommand = "/ME";
inline constexpr const char* kMsgCommand = "/MSG";
inline constexpr const char* kNoticeCommand = "/NOTICE";
inline constexpr const char* kPingCommand = "/PING";
inline constexpr const char* kNickCommand = "/NICK";
inline constexpr const char* kWhoisCommand = "/WHOIS";
inline constexpr const char* kJoinCommand = "/JOIN";

// Words of the administration file (QUORVEL.INI) that sign-on reads and
// the rights editor writes: the section of the users' entries and the
// markers an entry may hold. Read by every copy: never change them.
inline constexpr const char* kUsersSection = "Users";
inline constexpr const char* kBannedMark = "BAN";
inline constexpr const char* kDisabledMark = "DIS";
inline constexpr const char* kSupervisorMark = "SUP";
// One item of a supervisor's entry, which has every right at its highest.
inline constexpr const char* kSupervisorItem = "9;";

// The command line's refusal of a value given to an option that takes none.
inline constexpr const char* kTakesNoValue = ": takes no value";

// Codes of the control records copies send each other. Read by other copies:
// never change them.
inline constexpr const char* kPingCode = "PING";
inline constexpr const char* kKickCode = "KICK";
inline constexpr const char* kKickAnswerCode = "KREP";
inline constexpr const char* kHoldCode = "HOLD";
inline constexpr const char* kHoldAnswerCode = "HELD";
inline constexpr const char* kNickCode = "NICK";
inline constexpr const char* kNickAnswerCode = "NREP";

// The words that end an answer to a kick or a rename, after the member's
// nickname. Read by other copies, which check an answer by them and show
// it: never change them.
inline constexpr const char* kKickSucceeded = "'s kick was successful";
inline constexpr const char* kCannotBeKicked = " can't be kicked";
inline constexpr const char* kCannotBeRenamed = " can't be renamed";
// Between the old and the new nickname in the answer to an ordered rename,
// misspelt as every copy sends it. Read by other copies: never change it.
inline constexpr std::string_view kRenameAnswerWords = " is now know as ";
// The same words spelt right, as the channel announces a rename and as a
// later copy might answer.
inline constexpr std::string_view kRenameAnnouncementWords = " is now known as ";

}  // namespace quorvel
