#pragma once

// "Find" in a channel window: the lines it shows and the history of what
// earlier windows of the channel showed, searched together without regard to
// case, stepped through from the newest match back and forth again.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/text_encoding.h"

namespace quorvel {

enum class SearchSource { History, MessageArea };

struct SearchHit {
    SearchSource source = SearchSource::MessageArea;
    std::size_t line = 0;    // the line's number in its source, from 0
    std::size_t column = 0;  // where the match starts in that line
    std::size_t length = 0;
    std::string lineText;  // the whole line, as its source holds it

    bool operator==(const SearchHit&) const = default;
};

// Splits a text at its line ends (CR LF, LF or a lone CR); a last line
// without an end counts, an empty end does not.
std::vector<std::string> SplitShownLines(std::string_view text);

// Every match of query in the lines, in order; none for an empty query.
// Letter case is that of the root's encoding; a hit's column and length are
// bytes of the line as shown.
std::vector<SearchHit> FindInLines(const std::vector<std::string>& lines, std::string_view query,
                                   SearchSource source,
                                   TextEncoding encoding = TextEncoding::kWindows1252);

class TextSearch {
  public:
    // A new search: the history's matches come before the message area's,
    // as they are older; the current match is the newest one. The message
    // area's first skippedLines lines are not searched: they are the
    // history's own, shown again, and found there.
    void Start(std::string_view query, std::string_view history, std::string_view messageArea,
               std::size_t skippedLines = 0, TextEncoding encoding = TextEncoding::kWindows1252);

    bool found() const { return !m_hits.empty(); }
    std::size_t count() const { return m_hits.size(); }
    // The match in view; none before a search that found something.
    const SearchHit* current() const;
    // One step to an older (Previous) or newer (Next) match. False, and the
    // current match stays, when there is none further that way.
    [[nodiscard]] bool Previous();
    [[nodiscard]] bool Next();
    // The place of the current match, counted from 1 among all, for "3 of 7".
    std::size_t position() const { return m_current + 1; }

  private:
    std::vector<SearchHit> m_hits;
    std::size_t m_current = 0;
};

// What the Find window says of the search: "3 of 7" for a match of the
// message area, "3 of 7 (history): <the line>" for one of the history,
// "Not found" when the query found nothing, and nothing while there is no
// query.
[[nodiscard]] std::string FindResultText(const TextSearch& search, bool queryEmpty);

// One step of the Find window, to an older match or a newer one. True when
// the program beeps: there is no match further that way.
[[nodiscard]] bool FindStepBeeps(TextSearch& search, bool older);

}  // namespace quorvel
