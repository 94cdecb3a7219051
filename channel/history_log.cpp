#include "channel/history_log.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "core/settings/local_directories.h"
#include "store/file_identity.h"
#include "store/store.h"

namespace quorvel {

namespace {

// Well below every file system's limit on one name, with room for the suffix.
constexpr std::size_t kLongestStem = 120;

bool KeptAsIs(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// How much of a log's end one read takes, and how far back the reading of
// the last lines goes at most: twenty lines of chat fit in the first read.
constexpr std::int64_t kTailRead = 8192;
constexpr std::int64_t kLongestTail = 8 * kTailRead;

// "2024-05-01 13:45:07 ": what FormatHistoryLine puts in front of the text.
constexpr std::size_t kStampLength = 20;

// The shown text of one logged line, without its date and time.
std::string_view LoggedText(std::string_view line) {
    if (line.size() >= kStampLength && line[4] == '-' && line[10] == ' ' &&
        line[kStampLength - 1] == ' ') {
        line.remove_prefix(kStampLength);
    }
    return line;
}

// The longest readable part of a chat root's folder name.
constexpr std::size_t kLongestRootStem = 40;

// A name as a file name's stem: see HistoryFileName.
std::string Stem(std::string_view name, std::size_t longest) {
    static constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string stem;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        std::string piece;
        if (KeptAsIs(c)) {
            piece = c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            piece = {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
        }
        // A cut never splits an escape.
        if (stem.size() + piece.size() > longest) break;
        stem += piece;
    }
    if (stem.empty()) stem = "%";
    return stem;
}

// FNV-1a: a short, stable name for a place, the same on every run.
std::uint32_t PlaceHash(std::string_view text) {
    std::uint32_t hash = 2166136261U;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619U;
    }
    return hash;
}

}  // namespace

std::string HistoryFileName(std::string_view channelName) {
    return Stem(channelName, kLongestStem) + ".log";
}

std::string HistoryDirectoryFor(const std::string& base, const std::string& dataDir,
                                std::string_view nickname) {
    // One root reached by two paths (a link, a trailing separator) is one
    // root: the place it resolves to is what names it.
    std::filesystem::path data = ResolvedPath(dataDir);
    if (!data.has_filename()) data = data.parent_path();
    const std::string root = data.parent_path().filename().string();
    std::array<char, 16> hash{};
    static_cast<void>(std::snprintf(hash.data(), hash.size(), "%08x",
                                    static_cast<unsigned>(PlaceHash(data.string()))));
    std::string directory = base;
    if (!directory.empty() && directory.back() == '/') directory.pop_back();
    return directory + "/" + Stem(root, kLongestRootStem) + "-" + hash.data() + "/" +
           Stem(nickname, kLongestStem);
}

bool IsPrivateLine(std::string_view line) {
    if (line.starts_with("> ")) line.remove_prefix(2);
    if (line.size() < 4 || line.front() != '*') return false;
    const std::size_t close = line.find("* ", 1);
    return close != std::string_view::npos && close > 1;
}

std::string FormatHistoryLine(const std::tm& when, std::string_view line) {
    std::array<char, 96> stamp{};
    static_cast<void>(std::snprintf(stamp.data(), stamp.size(), "%04d-%02d-%02d %02d:%02d:%02d ",
                                    when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                                    when.tm_hour, when.tm_min, when.tm_sec));
    std::string text = stamp.data();
    for (char c : line) text += (c == '\r' || c == '\n') ? ' ' : c;
    text += '\n';
    return text;
}

HistoryLog::HistoryLog(std::string directory, std::string_view channelName)
    : m_directory(std::move(directory)) {
    if (!m_directory.empty() && m_directory.back() == '/') m_directory.pop_back();
    m_path = m_directory + "/" + HistoryFileName(channelName);
    FileHandle file;
    if (OpenFile(m_path, OpenMode::SharedRead, file) == kOk) {
        m_sizeAtOpen = std::max<std::int64_t>(file.size(), 0);
    }
}

void HistoryLog::Append(const std::tm& when, std::string_view line) {
    if (!m_enabled) return;
    if (!m_privateKept && IsPrivateLine(line)) return;
    if (!m_directoryMade) m_directoryMade = MakeDirectories(m_directory);
    // A log deleted or moved away meanwhile (the person cleared it) is
    // opened afresh, so lines never go to a file nobody can see.
    if (m_file.isOpen() && !m_file.StillNamedBy(m_path)) m_file.close();
    // Shared, with the store's serialised append: two copies of the program
    // of one person in one channel write whole lines, never a mix, and the
    // front of a line left by a copy killed in its write is cut off before
    // the next one instead of gluing the two together. The append finds the
    // end under its lock each time, so holding the file open changes none
    // of that.
    if (!m_file.isOpen() && OpenFile(m_path, OpenMode::SharedReadWrite, m_file) != kOk) return;
    // The history is the user's own convenience: a line it misses is no
    // reason to interrupt the conversation with a message.
    static_cast<void>(m_file.appendLine(FormatHistoryLine(when, line)));
}

HistoryTail LastWholeLines(std::string_view piece, bool fromStart, std::size_t count,
                           bool privateKept) {
    HistoryTail tail;
    // Only what ends in a line end is a whole line.
    std::size_t end = piece.rfind('\n');
    if (end == std::string_view::npos) {
        tail.complete = fromStart || count == 0;
        return tail;
    }
    while (tail.lines.size() < count) {
        const std::size_t before = end == 0 ? std::string_view::npos : piece.rfind('\n', end - 1);
        if (before == std::string_view::npos && !fromStart) break;
        const std::size_t begin = before == std::string_view::npos ? 0 : before + 1;
        std::string_view line = piece.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (privateKept || !IsPrivateLine(LoggedText(line))) tail.lines.emplace_back(line);
        if (before == std::string_view::npos) break;
        end = before;
    }
    tail.complete = fromStart || tail.lines.size() == count;
    std::reverse(tail.lines.begin(), tail.lines.end());
    return tail;
}

std::vector<std::string> HistoryLog::LastLines(std::size_t count) const {
    FileHandle file;
    if (count == 0 || OpenFile(m_path, OpenMode::SharedRead, file) != kOk) return {};
    // Only what earlier windows wrote: this window's own lines are shown
    // as they come.
    const std::int64_t end = std::min(file.size(), m_sizeAtOpen);
    std::string piece;
    std::int64_t begin = end;
    HistoryTail tail;
    while (!tail.complete && begin > 0 && end - begin < kLongestTail) {
        const std::int64_t from = std::max<std::int64_t>(begin - kTailRead, 0);
        std::string more(static_cast<std::size_t>(begin - from), '\0');
        file.seek(from);
        const FileHandle::Transferred read =
            file.readBytes(more.data(), static_cast<long>(more.size()));
        if (read.count != static_cast<long>(more.size())) return {};
        piece.insert(0, more);
        begin = from;
        tail = LastWholeLines(piece, begin == 0, count, m_privateKept);
    }
    return std::move(tail.lines);
}

std::string HistoryLog::EarlierHistory() const {
    std::string text;
    if (!ReadWholeFile(m_path, text).ok()) return {};
    if (static_cast<std::int64_t>(text.size()) > m_sizeAtOpen) {
        text.resize(static_cast<std::size_t>(m_sizeAtOpen));
    }
    return text;
}

}  // namespace quorvel
