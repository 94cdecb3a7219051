#pragma once

// The person's own record of what a channel window showed: one text file per
// channel, chat root and nickname in the user's own data directory, never in
// the chat root, one line per shown line with the date and time it was shown.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace quorvel {

// The file name for a channel's log: letters (in lower case, as channel
// names match without regard to case), digits, "-" and "_" as they are,
// every other byte as "%" and two hexadecimal digits, so no name can reach
// another directory or clash with another channel's; then ".log". Long
// names are cut before the suffix.
std::string HistoryFileName(std::string_view channelName);

// Where one person's logs for one chat go, below base: a folder for the chat
// root (the name of its folder and a short hash of where its data directory
// is, so two roots of one name stay apart), and in it one for the nickname.
// Two chat roots, or two copies of one person under their two nicknames,
// then never write into one file.
std::string HistoryDirectoryFor(const std::string& base, const std::string& dataDir,
                                std::string_view nickname);

// A line only this user was sent, or sent privately: "*Bob* psst" as it
// arrives, "> *Bob* psst" as the sender's own window shows it.
bool IsPrivateLine(std::string_view line);

// One line of the log: "2024-05-01 13:45:07 " and the shown text, with any
// line break inside the text made a space so one shown line stays one line.
std::string FormatHistoryLine(const std::tm& when, std::string_view line);

// The last lines of a log, as a window that opens shows them again.
struct HistoryTail {
    std::vector<std::string> lines;  // oldest first, without their line ends
    // As many lines as asked for were found, or the piece began at the
    // file's start: reading further back would find nothing more.
    bool complete = false;
};

// The last count whole lines of piece, the end of a log. Unless fromStart,
// the piece's first line may have been cut by where the reading began, and
// is left out; a last line without its end is a write that never finished,
// left out as well. Private lines are left out unless privateKept.
HistoryTail LastWholeLines(std::string_view piece, bool fromStart, std::size_t count,
                           bool privateKept);

class HistoryLog {
  public:
    // directory: where the logs go (made when the first line is written).
    HistoryLog(std::string directory, std::string_view channelName);

    const std::string& path() const { return m_path; }

    // Appends one line; a failed write is lost quietly, like every other
    // write of the program that nobody waits for. Nothing is written while
    // the log is off.
    void Append(const std::tm& when, std::string_view line);
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }
    // Private lines are left out unless the person asked for them: a
    // history on a shared computer should not hold them unawares.
    void SetPrivateKept(bool kept) { m_privateKept = kept; }
    bool privateKept() const { return m_privateKept; }

    // The log as it stood before this window started writing to it: what
    // an earlier window of the channel showed. Empty when there is none.
    std::string EarlierHistory() const;
    // The last count lines of the earlier history (see LastWholeLines),
    // read from the file's end: one open and a few reads however long the
    // history has grown. A line longer than the reading's reach is not
    // found.
    std::vector<std::string> LastLines(std::size_t count) const;

  private:
    std::string m_directory;
    std::string m_path;
    std::int64_t m_sizeAtOpen = 0;
    bool m_enabled = true;
    bool m_privateKept = false;
    bool m_directoryMade = false;
    // Held from the first line on, so a line costs its append and one look
    // that the name still stands for the file, not an open and a close.
    FileHandle m_file;
};

}  // namespace quorvel
