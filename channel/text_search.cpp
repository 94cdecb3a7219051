#include "channel/text_search.h"

#include <algorithm>

#include "core/text/letter_case.h"

namespace quorvel {

std::vector<std::string> SplitShownLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

namespace {

// The bytes of the character that starts at at: one on a Windows-1252 root,
// the lead byte's count in UTF-8 (a stray byte counts alone).
std::size_t CharacterLength(std::string_view text, std::size_t at, TextEncoding encoding) {
    if (encoding != TextEncoding::kUtf8) return 1;
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = lead < 0xF0 ? 3 : 1;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    return std::min(length, text.size() - at);
}

// A line folded for comparison, with, for every folded byte, where its
// character starts in the line. A folded UTF-8 letter may be shorter or
// longer than the one typed, so a match's place in the folded text is not
// its place in the line the window shows.
struct FoldedLine {
    std::string text;
    std::vector<std::size_t> origin;  // one more than text: the line's end
};

FoldedLine Fold(std::string_view line, TextEncoding encoding) {
    FoldedLine folded;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t length = CharacterLength(line, at, encoding);
        const std::string character = FoldCase(line.substr(at, length), encoding);
        folded.text += character;
        folded.origin.insert(folded.origin.end(), character.size(), at);
        at += length;
    }
    folded.origin.push_back(line.size());
    return folded;
}

}  // namespace

std::vector<SearchHit> FindInLines(const std::vector<std::string>& lines, std::string_view query,
                                   SearchSource source, TextEncoding encoding) {
    std::vector<SearchHit> hits;
    if (query.empty()) return hits;
    const std::string wanted = FoldCase(query, encoding);
    for (std::size_t number = 0; number < lines.size(); ++number) {
        const FoldedLine folded = Fold(lines[number], encoding);
        // Matches may not overlap: "aa" is found twice in "aaaa", not three times.
        for (std::size_t at = folded.text.find(wanted); at != std::string::npos;
             at = folded.text.find(wanted, at + wanted.size())) {
            const std::size_t end = at + wanted.size();
            // A match must begin and end between characters of the line.
            const bool whole =
                (at == 0 || folded.origin[at - 1] != folded.origin[at]) &&
                (end == folded.text.size() || folded.origin[end - 1] != folded.origin[end]);
            if (!whole) continue;
            const std::size_t column = folded.origin[at];
            hits.push_back(
                SearchHit{source, number, column, folded.origin[end] - column, lines[number]});
        }
    }
    return hits;
}

void TextSearch::Start(std::string_view query, std::string_view history,
                       std::string_view messageArea, std::size_t skippedLines,
                       TextEncoding encoding) {
    m_hits = FindInLines(SplitShownLines(history), query, SearchSource::History, encoding);
    std::vector<SearchHit> shown =
        FindInLines(SplitShownLines(messageArea), query, SearchSource::MessageArea, encoding);
    for (SearchHit& hit : shown) {
        if (hit.line >= skippedLines) m_hits.push_back(std::move(hit));
    }
    m_current = m_hits.empty() ? 0 : m_hits.size() - 1;
}

const SearchHit* TextSearch::current() const {
    return m_hits.empty() ? nullptr : &m_hits[m_current];
}

bool TextSearch::Previous() {
    if (m_hits.empty() || m_current == 0) return false;
    --m_current;
    return true;
}

bool TextSearch::Next() {
    if (m_current + 1 >= m_hits.size()) return false;
    ++m_current;
    return true;
}

std::string FindResultText(const TextSearch& search, bool queryEmpty) {
    const SearchHit* hit = search.current();
    if (hit == nullptr) return queryEmpty ? "" : "Not found";
    std::string result =
        std::to_string(search.position()) + " of " + std::to_string(search.count());
    if (hit->source == SearchSource::History) result += " (history): " + hit->lineText;
    return result;
}

bool FindStepBeeps(TextSearch& search, bool older) {
    const bool moved = older ? search.Previous() : search.Next();
    return !moved;
}

}  // namespace quorvel
