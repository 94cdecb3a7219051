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

INSTANTIATE_TEST_SUITE_P(Texts, SplitShownLinesTest,
                         ::testing::Values(SplitCase{"", {}}, SplitCase{"a\r\nb\r\n", {"a", "b"}},
                                           SplitCase{"a\nb", {"a", "b"}},
                                           SplitCase{"a\r\r\nb", {"a", "", "b"}},
                                           SplitCase{"\r\nx", {"", "x"}}));

TEST(FindInLinesTest, FindsEveryMatchWithoutRegardToCase) {
    const std::vector<SearchHit> hits =
        FindInLines({"<alice> Lunch?", "nothing", "lunch, LUNCH"}, "lunch", SearchSource::History);
    ASSERT_EQ(hits.size(), 3U);
    EXPECT_EQ(hits[0], (SearchHit{SearchSource::History, 0, 8, 5, "<alice> Lunch?"}));
    EXPECT_EQ(hits[1].line, 2U);
    EXPECT_EQ(hits[1].column, 0U);
    EXPECT_EQ(hits[2].column, 7U);
}

TEST(FindInLinesTest, AccentedCapitalsMatchTheirSmallLetters) {
    EXPECT_EQ(FindInLines({"caf\xC9"}, "caf\xE9", SearchSource::History).size(), 1U);
}

TEST(FindInLinesTest, MatchesDoNotOverlapAndAnEmptyQueryFindsNothing) {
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

TEST(TextSearchTest, ANewSearchForgetsTheOldMatches) {
    TextSearch search;
    search.Start("a", "", "a a a");
    search.Start("zzz", "", "a a a");
    EXPECT_FALSE(search.found());
    EXPECT_EQ(search.current(), nullptr);
    EXPECT_FALSE(search.Previous());
    EXPECT_FALSE(search.Next());
}

}  // namespace
}  // namespace quorvel
