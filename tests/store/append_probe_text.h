#pragma once

// The texts test deliverers send, and how a reader checks one: who wrote it
// (writer, the writer's life since its last restart, and the sequence number
// within that life), padding up to a chosen length, and a checksum over all
// of it, so that a record made of pieces of others never passes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/number_text.h"

namespace quorvel::test {

inline constexpr std::size_t kProbeMinText = 200;

struct ProbeRecord {
    int writer = -1;
    int life = -1;
    int sequence = -1;
};

inline std::uint32_t ProbeChecksum(const std::string& text) {
    std::uint32_t sum = 2166136261U;
    for (unsigned char c : text) sum = (sum ^ c) * 16777619U;
    return sum;
}

inline std::string AppendProbeText(int writer, int life, int sequence, std::size_t length) {
    std::string body = "W" + std::to_string(writer) + " L" + std::to_string(life) + " S" +
                       std::to_string(sequence) + " ";
    const std::size_t checksumLength = 9;  // eight hex digits and a space
    while (body.size() + checksumLength < length) {
        body.push_back(static_cast<char>('a' + (sequence + writer + body.size()) % 26));
    }
    return HexDigits(ProbeChecksum(body), 8) + " " + body;
}

// The author of text, or nothing when text is not one of the probe's whole
// records.
inline std::optional<ProbeRecord> ParseProbeText(const std::string& text) {
    if (text.size() < kProbeMinText) return std::nullopt;
    const std::optional<std::uint32_t> checksum =
        WholeNumber<std::uint32_t>(std::string_view(text).substr(0, 8), 16);
    if (!checksum || text[8] != ' ') return std::nullopt;
    const std::string body = text.substr(9);
    if (ProbeChecksum(body) != *checksum) return std::nullopt;
    std::string_view rest = body;
    // One field: its letter, its number, and the space after it.
    auto field = [&rest](std::string_view letter) -> std::optional<int> {
        if (!TakeText(rest, letter)) return std::nullopt;
        std::optional<int> number = TakeNumber<int>(rest);
        if (!number || !TakeText(rest, " ")) return std::nullopt;
        return number;
    };
    const std::optional<int> writer = field("W");
    const std::optional<int> life = field("L");
    const std::optional<int> sequence = field("S");
    if (!writer || !life || !sequence) return std::nullopt;
    return ProbeRecord{*writer, *life, *sequence};
}

}  // namespace quorvel::test
