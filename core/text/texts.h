#pragma once

// Texts the program shows in more than one place, written once so the places
// cannot drift apart. Their spelling is the program's own, odd forms
// included ("RealName"): copies of other versions show the same words.

namespace quorvel {

inline constexpr const char* kProgramName = "Quorvel";

// Message box titles.
inline constexpr const char* kDataDirectoryTitle = "Quorvel - Data Directory";
inline constexpr const char* kNicknameTooSimilarTitle = "Quorvel - Nickname too similar";
inline constexpr const char* kRealNameTitle = "Quorvel - RealName";
inline constexpr const char* kCommandTitle = "Quorvel - Command";
inline constexpr const char* kPasswordNotChangedTitle = "Quorvel - Password not changed";

// "<Nick>'s realname is <UserName>", in the lobby and in a channel.
inline constexpr const char* kRealNameIs = "'s realname is ";
// An entry without a nickname, as the lobby and the member list show it.
inline constexpr const char* kHiddenEntry = "<hidden>";

// Captions of controls.
inline constexpr const char* kCancelCaption = "Cancel";
inline constexpr const char* kUserNameCaption = "User name";

}  // namespace quorvel
