/*
 * Checks the search through a channel's history and message area, from splitting text into lines
 * to the words the user is shown. The first tests take splitting and matching alone, on
 * Windows-1252 and on UTF-8 text. The later ones drive TextSearch, whose Start puts the matches of
 * both texts in one sequence, history before message area, and makes the last one current.
 * Previous and Next move through that sequence, and the text shown is derived from where it
 * stands. Start therefore comes first in each of those tests, and the order of the steps after it
 * matters.
 */
#include "channel/text_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

struct SplitCase {
    std::string text;
    std::vector<std::string> lines;
};

class SplitShownLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitShownLinesTest, SplitsAtEveryKindOfLineEnd) {
    EXPECT_EQ(SplitShownLines(GetParam().text), GetParam().lines);
}

// A line end closes a line and does not open a new one, so "a\r\nb\r\n" gives two lines and no
// empty third. In "a\r\r\nb" the first "\r" ends "a" and the "\r\n" after it ends an empty line.
INSTANTIATE_TEST_SUITE_P(Texts, SplitShownLinesTest,
                         ::testing::Values(SplitCase{"", {}}, SplitCase{"a\r\nb\r\n", {"a", "b"}},
                                           SplitCase{"a\nb", {"a", "b"}},
                                           SplitCase{"a\r\r\nb", {"a", "", "b"}},
                                           SplitCase{"\r\nx", {"", "x"}}));

TEST(FindInLinesTest, FindsEveryMatchWithoutRegardToCase) {
    const std::vector<SearchHit> hits =
        FindInLines({"<alice> Lunch?", "nothing", "lunch, LUNCH"}, "lunch", SearchSource::History);
    ASSERT_EQ(hits.size(), 3U);
    // Line and column count from 0: "<alice> " fills columns 0 to 7, so the match starts at 8. The
    // text is kept in its own case.
    EXPECT_EQ(hits[0], (SearchHit{SearchSource::History, 0, 8, 5, "<alice> Lunch?"}));
    EXPECT_EQ(hits[1].line, 2U);
    EXPECT_EQ(hits[1].column, 0U);
    EXPECT_EQ(hits[2].column, 7U);
}

TEST(FindInLinesTest, AccentedCapitalsMatchTheirSmallLetters) {
    // With no encoding given, the bytes are read as Windows-1252, where C9 is the capital of E9.
    EXPECT_EQ(FindInLines({"caf\xC9"}, "caf\xE9", SearchSource::History).size(), 1U);
}

struct Utf8FindCase {
    std::string line;
    std::string query;
    std::vector<std::size_t> columns;  // where each hit starts, in bytes
    std::size_t length = 0;            // of every hit, in bytes of the line
};

class Utf8FindTest : public ::testing::TestWithParam<Utf8FindCase> {};

// On a UTF-8 root a match is found by letters, not by Windows-1252 bytes,
// and its place is that of the line as shown.
TEST_P(Utf8FindTest, FindsLettersOfAUtf8Root) {
    const Utf8FindCase& c = GetParam();
    const std::vector<SearchHit> hits =
        FindInLines({c.line}, c.query, SearchSource::MessageArea, TextEncoding::kUtf8);
    std::vector<std::size_t> columns;
    // With no hits the loop checks nothing, so the expected length of 0 is never compared; the
    // empty column list decides that case.
    for (const SearchHit& hit : hits) {
        columns.push_back(hit.column);
        EXPECT_EQ(hit.length, c.length);
        EXPECT_EQ(hit.lineText, c.line);
    }
    EXPECT_EQ(columns, c.columns);
}

// Columns and lengths are bytes, not letters. "<a> " takes 4 bytes, and the match after it has 2
// for the accented letter and 2 for "VA". The six Cyrillic letters take 2 bytes each, hence 12.
INSTANTIATE_TEST_SUITE_P(Lines, Utf8FindTest,
                         ::testing::Values(
                             // "<a> ÉVA" found by "éva"
                             Utf8FindCase{"<a> \xC3\x89VA", "\xC3\xA9va", {4}, 4},
                             // Cyrillic "Привет" found by "привет", after "ok "
                             Utf8FindCase{"ok \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                                          "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                                          {3},
                                          12},
                             // "Á" is not inside "あ" (E3 81 82), whose lead byte a Windows-1252
                             // capital would turn into "Á"'s
                             Utf8FindCase{"\xE3\x81\x82", "\xC3\x81", {}, 0},
                             // ASCII still meets ASCII of any case
                             Utf8FindCase{"Lunch lunch", "LUNCH", {0, 6}, 5}));

TEST(FindInLinesTest, MatchesDoNotOverlapAndAnEmptyQueryFindsNothing) {
    // The search goes on behind each match, so the hits start at 0 and 2. Overlapping matches
    // would give three.
    EXPECT_EQ(FindInLines({"aaaa"}, "aa", SearchSource::MessageArea).size(), 2U);
    EXPECT_TRUE(FindInLines({"aaaa"}, "", SearchSource::MessageArea).empty());
}

TEST(TextSearchTest, StartsAtTheNewestAndStepsBackIntoTheHistory) {
    TextSearch search;
    search.Start("hi", "2024-01-01 10:00:00 <a> hi there\n2024-01-01 10:01:00 <b> bye\n",
                 "> hi\r\n<c> oh hi\r\n");
    ASSERT_EQ(search.count(), 3U);
    ASSERT_NE(search.current(), nullptr);
    EXPECT_EQ(search.current()->source, SearchSource::MessageArea);
    EXPECT_EQ(search.current()->line, 1U);
    // The position counts from 1 at the oldest match, so the newest of three is 3. The line number
    // above counts from 0 within the message area alone.
    EXPECT_EQ(search.position(), 3U);

    EXPECT_TRUE(search.Previous());
    EXPECT_EQ(search.current()->source, SearchSource::MessageArea);
    EXPECT_EQ(search.current()->line, 0U);
    EXPECT_TRUE(search.Previous());
    EXPECT_EQ(search.current()->source, SearchSource::History);
    EXPECT_EQ(search.current()->lineText, "2024-01-01 10:00:00 <a> hi there");
    // At the oldest there is nothing further back; the match stays.
    EXPECT_FALSE(search.Previous());
    EXPECT_EQ(search.position(), 1U);
    EXPECT_TRUE(search.Next());
    EXPECT_TRUE(search.Next());
    EXPECT_FALSE(search.Next());
    EXPECT_EQ(search.position(), 3U);
}

TEST(TextSearchTest, TheHistoryShownAgainIsFoundOnceInTheHistory) {
    TextSearch search;
    // The message area opens with the history's last line and its mark.
    search.Start("hi", "2024-01-01 10:00:00 <a> hi\n",
                 "2024-01-01 10:00:00 <a> hi\r\n--- earlier ---\r\n<b> hi again\r\n", 2);
    ASSERT_EQ(search.count(), 2U);
    EXPECT_EQ(*search.current(), (SearchHit{SearchSource::MessageArea, 2, 4, 2, "<b> hi again"}));
    ASSERT_TRUE(search.Previous());
    EXPECT_EQ(search.current()->source, SearchSource::History);
    EXPECT_FALSE(search.Previous());
}

TEST(TextSearchTest, ANewSearchForgetsTheOldMatches) {
    TextSearch search;
    search.Start("a", "", "a a a");
    search.Start("zzz", "", "a a a");
    EXPECT_FALSE(search.found());
    // There is no current match after a search without hits, so a caller has to test for null
    // before reading it.
    EXPECT_EQ(search.current(), nullptr);
    EXPECT_FALSE(search.Previous());
    EXPECT_FALSE(search.Next());
}

// What the Find window shows after a search and the steps that follow it,
// and whether each step beeps.
struct FindStep {
    // True steps back towards older matches, false forward to newer ones.
    bool older;
    bool beeps;
    std::string shown;
};

struct FindCase {
    const char* name;
    std::string query;
    std::string history;
    std::string messageArea;
    std::string shownFirst;
    std::vector<FindStep> steps;
};

class FindResultTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindResultTest, SaysWhereTheMatchIsAndBeepsAtEitherEnd) {
    const FindCase& c = GetParam();
    TextSearch search;
    search.Start(c.query, c.history, c.messageArea);
    // The second argument tells an empty query from one without matches: the first shows nothing,
    // the other "Not found".
    EXPECT_EQ(FindResultText(search, c.query.empty()), c.shownFirst);
    for (const FindStep& step : c.steps) {
        // This call also moves the search, so it must come before the text is read. It returns
        // true when there was no match to move to, and the text then stays as it was.
        EXPECT_EQ(FindStepBeeps(search, step.older), step.beeps);
        EXPECT_EQ(FindResultText(search, c.query.empty()), step.shown);
    }
}

// In MessageAreaOnly the search opens on 2 of 2, so a newer step beeps, an older one reaches 1 of
// 2, and another older one beeps there. Only a match in the history has its line quoted.
INSTANTIATE_TEST_SUITE_P(
    Searches, FindResultTest,
    ::testing::Values(
        FindCase{"NoQuery", "", "", "hi", "", {{true, true, ""}, {false, true, ""}}},
        FindCase{"NothingFound", "zz", "old hi", "hi", "Not found", {{true, true, "Not found"}}},
        FindCase{"MessageAreaOnly",
                 "hi",
                 "",
                 "hi\nhi again",
                 "2 of 2",
                 {{false, true, "2 of 2"}, {true, false, "1 of 2"}, {true, true, "1 of 2"}}},
        FindCase{
            "HistoryLineIsQuoted",
            "HI",
            "10:00 <a> hi there",
            "oh hi",
            "2 of 2",
            {{true, false, "1 of 2 (history): 10:00 <a> hi there"}, {false, false, "2 of 2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
