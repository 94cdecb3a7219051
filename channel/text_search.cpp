#include "channel/text_search.h"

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

std::vector<SearchHit> FindInLines(const std::vector<std::string>& lines, std::string_view query,
                                   SearchSource source) {
    std::vector<SearchHit> hits;
    if (query.empty()) return hits;
    const std::string wanted = UpperCase1252(query);
    for (std::size_t number = 0; number < lines.size(); ++number) {
        const std::string upper = UpperCase1252(lines[number]);
        // Matches may not overlap: "aa" is found twice in "aaaa", not three times.
        for (std::size_t at = upper.find(wanted); at != std::string::npos;
             at = upper.find(wanted, at + wanted.size())) {
            hits.push_back(SearchHit{source, number, at, wanted.size(), lines[number]});
        }
    }
    return hits;
}

void TextSearch::Start(std::string_view query, std::string_view history,
                       std::string_view messageArea, std::size_t skippedLines) {
    m_hits = FindInLines(SplitShownLines(history), query, SearchSource::History);
    std::vector<SearchHit> shown =
        FindInLines(SplitShownLines(messageArea), query, SearchSource::MessageArea);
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
