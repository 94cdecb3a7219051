#pragma once

// How hard a kick is, as the KICK record carries it: one digit, '1' to '5',
// right after the code. The kick dialog offers them, the sender check weighs
// them against the kicker's level, and the kicked window acts on the highest
// one it has received.

#include <cstdint>
#include <optional>

namespace quorvel {

enum class KickSeverity : std::int16_t {
    None = 0,  // not kicked (yet); never sent
    Warning = 1,
    OffChannel = 2,
    OffChat = 3,
    OffChatAndLogout = 4,
    OffChatAndReboot = 5,
};

inline constexpr KickSeverity kMildestKick = KickSeverity::Warning;
inline constexpr KickSeverity kSeverestKick = KickSeverity::OffChatAndReboot;

// The severity's number: its digit in a record and the kick level it needs.
constexpr int SeverityNumber(KickSeverity severity) { return static_cast<int>(severity); }

// The severity that number stands for; none for a number no record carries.
constexpr std::optional<KickSeverity> SeverityFromNumber(int number) {
    if (number < SeverityNumber(kMildestKick) || number > SeverityNumber(kSeverestKick)) {
        return std::nullopt;
    }
    return static_cast<KickSeverity>(number);
}

// The digit of a KICK record, and back; none for any other character.
constexpr char SeverityDigit(KickSeverity severity) {
    return static_cast<char>('0' + SeverityNumber(severity));
}
constexpr std::optional<KickSeverity> SeverityFromDigit(char digit) {
    if (digit < '0' || digit > '9') return std::nullopt;
    return SeverityFromNumber(digit - '0');
}

// What a kick of that severity does to the kicked window: a warning only
// shows its notice; from OffChannel on the window goes, and from OffChat on
// the whole program. A window kicked off goes even while withheld.
constexpr bool ClosesWindow(KickSeverity severity) { return severity >= KickSeverity::OffChannel; }
constexpr bool ClosesProgram(KickSeverity severity) { return severity >= KickSeverity::OffChat; }

}  // namespace quorvel
