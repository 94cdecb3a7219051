#pragma once

// The texts test deliverers send, and how a reader checks one: who wrote it
// (writer, the writer's life since its last restart, and the sequence number
// within that life), padding up to a chosen length, and a checksum over all
// of it, so that a record made of pieces of others never passes.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace quorvel::test {

inline constexpr std::size_t kProbeMinText = 200;

struct ProbeRecord {
    int writer = -1;
    int life = -1;
    int sequence = -1;
};

inline std::uint32_t ProbeChecksum(const std::string& text) {
    std::uint32_t sum = 2166136261u;
    for (unsigned char c : text) sum = (sum ^ c) * 16777619u;
    return sum;
}

inline std::string AppendProbeText(int writer, int life, int sequence, std::size_t length) {
    char head[64];
    std::snprintf(head, sizeof head, "W%d L%d S%d ", writer, life, sequence);
    std::string body = head;
    const std::size_t checksumLength = 9;  // eight hex digits and a space
    while (body.size() + checksumLength < length) {
        body.push_back(static_cast<char>('a' + (sequence + writer + body.size()) % 26));
    }
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "%08x ", static_cast<unsigned>(ProbeChecksum(body)));
    return checksum + body;
}

// The author of text, or nothing when text is not one of the probe's whole
// records.
inline std::optional<ProbeRecord> ParseProbeText(const std::string& text) {
    if (text.size() < kProbeMinText) return std::nullopt;
    unsigned checksum = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%8x %n", &checksum, &used) != 1 || used != 9) {
        return std::nullopt;
    }
    const std::string body = text.substr(9);
    if (ProbeChecksum(body) != checksum) return std::nullopt;
    ProbeRecord record;
    if (std::sscanf(body.c_str(), "W%d L%d S%d ", &record.writer, &record.life, &record.sequence) !=
        3) {
        return std::nullopt;
    }
    return record;
}

}  // namespace quorvel::test
