/*
 * Builds control records as ESC, a code and a payload, and splits a received record back into code
 * and payload. Splitting tests only the ESC and the length, so the caller still has to recognise
 * the code and take the payload apart. A reply path from a payload must pass IsValidReplyPath
 * before PersonalMailboxOf, which merely cuts at a backslash and checks nothing.
 */
#include "channel/control_message.h"

#include <algorithm>

#include "channel/channel_state.h"
#include "core/text/texts.h"

namespace quorvel {

namespace {

constexpr std::size_t kCodeLength = 4;
constexpr std::size_t kLongestName = 8;

bool IsNameCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// NAME followed by the given extension, the whole of text.
bool IsNameWithExtension(std::string_view text, std::string_view extension) {
    if (text.size() <= extension.size() || !text.ends_with(extension)) return false;
    std::string_view name = text.substr(0, text.size() - extension.size());
    if (name.empty() || name.size() > kLongestName) return false;
    return std::ranges::all_of(name, IsNameCharacter);
}

}  // namespace

std::optional<ControlMessage> SplitControlMessage(std::string_view record) {
    if (record.empty() || record.front() != kEsc) return std::nullopt;
    // Exactly five characters are enough: the payload is then empty.
    if (record.size() < 1 + kCodeLength) return std::nullopt;
    return ControlMessage{std::string(record.substr(1, kCodeLength)),
                          std::string(record.substr(1 + kCodeLength))};
}

std::string PingRecord(std::string_view replyPath, std::string_view nickname) {
    return std::string(1, kEsc) + kPingCode + std::string(replyPath) + kSub + std::string(nickname);
}

std::string KickRecord(KickSeverity severity, std::string_view replyPath,
                       std::string_view kickText) {
    return std::string(1, kEsc) + kKickCode + SeverityDigit(severity) + std::string(replyPath) +
           kSub + std::string(kickText);
}

std::string HoldRecord(char mode, std::string_view replyPath) {
    // The mode is one character and the path runs to the record's end, so no kSub is needed
    // between them.
    return std::string(1, kEsc) + kHoldCode + mode + std::string(replyPath);
}

std::string NickRecord(std::string_view replyPath, std::string_view newNickname) {
    return std::string(1, kEsc) + kNickCode + std::string(replyPath) + kSub +
           std::string(newNickname);
}

std::string AnswerRecord(std::string_view code, std::string_view text) {
    return std::string(1, kEsc) + std::string(code) + std::string(text);
}

bool IsValidReplyPath(std::string_view path) {
    // Splitting at the first backslash leaves a second one in the mailbox name, where the
    // character test refuses it: A.CNL\B\C.CMM fails on "B\C".
    std::size_t slash = path.find('\\');
    if (slash == std::string_view::npos) return IsNameWithExtension(path, ".CMM");
    return IsNameWithExtension(path.substr(0, slash), ".CNL") &&
           IsNameWithExtension(path.substr(slash + 1), ".CMM");
}

std::string PersonalMailboxOf(std::string_view replyPath) {
    std::size_t slash = replyPath.rfind('\\');
    return std::string(slash == std::string_view::npos ? replyPath : replyPath.substr(slash + 1));
}

std::string NetworkNameOfUserName(std::string_view userName) {
    std::size_t space = userName.rfind(' ');
    if (space != std::string_view::npos) {
        std::string_view label = userName.substr(space + 1);
        if (label.size() >= 2 && label.front() == '(' && label.back() == ')') {
            userName = userName.substr(0, space);
        }
    }
    return std::string(userName);
}

std::string LoginNameOfUserName(std::string_view userName) {
    // The label goes first, or "anna (Win3.1)" would be cut at the label's dot. Without a dot,
    // find gives npos and the whole name stays.
    std::string name = NetworkNameOfUserName(userName);
    return name.substr(0, name.find('.'));
}

std::string VisibleText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes above 127 would be negative and pass for control characters.
        auto code = static_cast<unsigned char>(c);
        if (code < 32) {
            shown += '^';
            // ESC, code 27, becomes 91, "[", and shows as "^[".
            shown += static_cast<char>(code + 64);
        } else if (code == 127) {
            shown += "^?";
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace quorvel
