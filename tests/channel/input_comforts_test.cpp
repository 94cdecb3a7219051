/*
 * Exercises the recall of sent lines and the completion of nicknames directly, without a window.
 * Both objects carry state from call to call: LineRecall holds the sent lines, the place in the
 * current walk and the unsent draft, while NickCompletion remembers its last result. The tests for
 * further Tabs therefore hand each returned text and caret straight back, which is how a repeated
 * Tab is told from a new word. The tables of single completions use a fresh object per case, so
 * their order does not matter.
 */
#include "channel/input_comforts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

// The draft is taken from the first Older call of a walk; the texts passed later are not kept, so
// the last Newer gives "half typed". A nullopt at the oldest line does not move the position: the
// following Newer goes to "second".
TEST(LineRecallTest, WalksBackAndForwardAndGivesTheDraftBack) {
    LineRecall recall;
    recall.Sent("first");
    recall.Sent("second");
    EXPECT_EQ(recall.Older("half typed"), "second");
    EXPECT_EQ(recall.Older("second"), "first");
    EXPECT_EQ(recall.Older("first"), std::nullopt);
    EXPECT_EQ(recall.Newer(), "second");
    EXPECT_EQ(recall.Newer(), "half typed");
    EXPECT_EQ(recall.Newer(), std::nullopt);
}

// Four lines are sent and two are kept: the empty one is dropped, and so is the second "two",
// which equals the line just before it.
TEST(LineRecallTest, KeepsNoEmptyLineAndNoRepeatAndRestartsAfterSending) {
    LineRecall recall;
    recall.Sent("one");
    recall.Sent("");
    recall.Sent("two");
    recall.Sent("two");
    EXPECT_EQ(recall.size(), 2U);
    EXPECT_EQ(recall.Older(""), "two");
    EXPECT_EQ(recall.Older(""), "one");
    // Sending in the middle of a walk starts the next walk from the newest.
    recall.Sent("three");
    EXPECT_EQ(recall.Older(""), "three");
}

TEST(LineRecallTest, ForgetsTheOldestBeyondItsLimit) {
    LineRecall recall;
    for (std::size_t i = 0; i <= kRecalledLines; ++i) recall.Sent("line " + std::to_string(i));
    EXPECT_EQ(recall.size(), kRecalledLines);
    std::optional<std::string> oldest;
    while (std::optional<std::string> line = recall.Older("")) oldest = line;
    EXPECT_EQ(oldest, "line 1");
}

// Carets count bytes, before and after the edit. An expected nullopt means that the input is to
// stay as it is.
struct CompletionCase {
    std::string text;
    std::size_t caret;
    std::optional<InputEdit> expected;
};

class NickCompletionTest : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(NickCompletionTest, CompletesTheWordBeforeTheCaret) {
    const CompletionCase& c = GetParam();
    NickCompletion completion;
    EXPECT_EQ(completion.Complete(c.text, c.caret, {"Alice", "bob", "Albert"}), c.expected)
        << c.text;
}

// A word that starts the line gets ": " after the nickname, a later one gets a space. In "hi bo
// there" a space already follows, so none is added and the caret stops at 6, right after "bob".
// The nickname's own capitals replace the typed ones, and an empty word before the caret matches
// nobody.
INSTANTIATE_TEST_SUITE_P(
    Words, NickCompletionTest,
    ::testing::Values(CompletionCase{"ali", 3, InputEdit{"Alice: ", 7}},
                      CompletionCase{"hi BO", 5, InputEdit{"hi bob ", 7}},
                      CompletionCase{"hi bo there", 5, InputEdit{"hi bob there", 6}},
                      CompletionCase{"hi ", 3, std::nullopt}, CompletionCase{"", 0, std::nullopt},
                      CompletionCase{"hi zed", 6, std::nullopt},
                      // A caret past the end counts as at the end.
                      CompletionCase{"bo", 9, InputEdit{"bob: ", 5}}));

class Utf8NickCompletionTest : public ::testing::TestWithParam<CompletionCase> {};

// On a UTF-8 root the word and the nicknames meet by their letters: "é"
// finds "Émile", "и" finds "Иван", and "Á" is no start of "あki", whose
// first byte a Windows-1252 capital would turn into the one of "Á".
TEST_P(Utf8NickCompletionTest, CompletesByTheLettersOfAUtf8Root) {
    const CompletionCase& c = GetParam();
    NickCompletion completion;
    EXPECT_EQ(
        completion.Complete(c.text, c.caret,
                            {"\xE3\x81\x82ki", "\xC3\x89mile", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"},
                            TextEncoding::kUtf8),
        c.expected)
        << c.text;
}

// The carets are still bytes, not letters: "hi " is 3, the accented letter 2 and "m" 1, which
// makes 6. The result is 3 + 2 + 4 for the name and 1 for the space, which makes 10.
INSTANTIATE_TEST_SUITE_P(
    Words, Utf8NickCompletionTest,
    ::testing::Values(CompletionCase{"hi \xC3\xA9m", 6, InputEdit{"hi \xC3\x89mile ", 10}},
                      CompletionCase{"\xD0\xB8", 2,
                                     InputEdit{"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD: ", 10}},
                      CompletionCase{"\xC3\x81", 2, std::nullopt},
                      CompletionCase{"\xE3\x81\x82K", 4, InputEdit{"\xE3\x81\x82ki: ", 7}}));

// Matches come in the order of the list, with bob passed over. The second call looks for further
// matches of the typed "al", not of "Alice", or Albert would never be reached.
TEST(NickCompletionTest, FurtherTabsGoRoundTheMatches) {
    NickCompletion completion;
    const std::vector<std::string> nicks = {"Alice", "bob", "Albert"};
    std::optional<InputEdit> edit = completion.Complete("say al", 6, nicks);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text, "say Alice ");
    edit = completion.Complete(edit->text, edit->caret, nicks);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text, "say Albert ");
    edit = completion.Complete(edit->text, edit->caret, nicks);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text, "say Alice ");
}

TEST(NickCompletionTest, AfterResetOrAnEditTheWordIsTakenAnew) {
    NickCompletion completion;
    const std::vector<std::string> nicks = {"Alice", "Albert"};
    std::optional<InputEdit> edit = completion.Complete("al", 2, nicks);
    ASSERT_TRUE(edit);
    // The person typed on: "Alice: b" is no longer the last completion.
    edit = completion.Complete("Alice: alb", 10, nicks);
    // The word is now "alb", which fits Albert alone. It does not start the line, so a space
    // follows it and the earlier "Alice: " is left untouched.
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text, "Alice: Albert ");
    completion.Reset();
    edit = completion.Complete("al", 2, nicks);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text, "Alice: ");
}

}  // namespace
}  // namespace quorvel
