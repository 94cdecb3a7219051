#pragma once

// Conveniences of a channel window's input line: going back through the
// lines sent before, and completing a member's nickname.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel/member_table.h"

namespace quorvel {

// How many sent lines the input line remembers.
inline constexpr std::size_t kRecalledLines = 100;

class LineRecall {
  public:
    // A line was sent; an empty one, or the same as the one before, is not
    // kept twice. The walk through the lines starts again from the newest.
    void Sent(const std::string& line);
    // One line further back, given what the input line holds now (kept as
    // the draft when the walk starts, so that walking forward past the
    // newest line brings it back). None when there is nothing older.
    std::optional<std::string> Older(const std::string& current);
    std::optional<std::string> Newer();
    std::size_t size() const { return m_lines.size(); }

  private:
    std::vector<std::string> m_lines;
    std::size_t m_position = 0;  // m_lines.size(): not walking
    std::string m_draft;
};

struct InputEdit {
    std::string text;
    std::size_t caret = 0;

    bool operator==(const InputEdit&) const = default;
};

// Tab in the input line: the word before the caret is completed to the
// nickname of a member that starts with it (without regard to case), and
// each further Tab goes on to the next such nickname, round again after the
// last. A word at the start of the line gets ":" after the nickname, as
// when one speaks to that member; then a space, unless one follows already.
class NickCompletion {
  public:
    // None when there is nothing to complete (no word before the caret, no
    // member that fits): the key then does what it does anyway.
    // Letter case is that of the root's encoding.
    std::optional<InputEdit> Complete(const std::string& text, std::size_t caret,
                                      const std::vector<std::string>& nicknames,
                                      TextEncoding encoding = TextEncoding::kWindows1252);
    // Any other key ends a round of completions.
    void Reset() { m_active = false; }

  private:
    bool m_active = false;
    std::string m_prefix;  // the word as the person typed it
    std::size_t m_wordStart = 0;
    std::size_t m_next = 0;  // which match the next Tab shows
    std::string m_inserted;  // what the last Tab put in place of the word
    std::string m_after;     // the text behind the caret
};

// The input line's comforts of one channel window: the recall of the lines
// sent from it and the completion to its members' nicknames.
class InputComforts {
  public:
    // encoding is the root's, read at sign-on before any window opens.
    explicit InputComforts(const MemberTable& members,
                           TextEncoding encoding = TextEncoding::kWindows1252)
        : m_members(members), m_encoding(encoding) {}

    // Enter sent a line (or an empty one): it is kept for recall, and a
    // round of completions ends.
    void Sent(const std::string& line) {
        m_recall.Sent(line);
        m_completion.Reset();
    }
    // Ctrl+Up and Ctrl+Down in the input line; none leaves it as it is.
    std::optional<std::string> RecallOlder(const std::string& current) {
        return m_recall.Older(current);
    }
    std::optional<std::string> RecallNewer() { return m_recall.Newer(); }
    // Tab in the input line: a member's nickname for the word before the caret.
    std::optional<InputEdit> CompleteNickname(const std::string& text, std::size_t caret);
    void EndCompletion() { m_completion.Reset(); }

  private:
    const MemberTable& m_members;
    TextEncoding m_encoding;
    LineRecall m_recall;
    NickCompletion m_completion;
};

}  // namespace quorvel
