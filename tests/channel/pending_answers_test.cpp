/*
 * Checks IsWellFormedAnswer against a table of answer texts, one test per row. Each row pairs a
 * kind and a payload with the expected verdict. A rename answer passes in either spelling, but an
 * answer with an empty name fails.
 */
#include "channel/pending_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

struct AnswerCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    AnswerKind kind;
    const char* payload;
    bool wellFormed;
};

class AnswerFormTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerFormTest, OnlyTheFormsCopiesSendAreTaken) {
    EXPECT_EQ(IsWellFormedAnswer(GetParam().kind, GetParam().payload), GetParam().wellFormed);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerFormTest,
    ::testing::Values(
        AnswerCase{"RenameAsCopiesSendIt", AnswerKind::Rename, "Bob is now know as Rob", true},
        AnswerCase{"RenameSpeltRight", AnswerKind::Rename, "Bob is now known as Rob", true},
        AnswerCase{"RenameRefused", AnswerKind::Rename, "Bob can't be renamed", true},
        AnswerCase{"RenameWithoutNewName", AnswerKind::Rename, "Bob is now known as ", false},
        AnswerCase{"RenameWithoutOldName", AnswerKind::Rename, " is now know as Rob", false},
        AnswerCase{"KickDone", AnswerKind::Kick, "Bob's kick was successful", true},
        AnswerCase{"KickNamesNobody", AnswerKind::Kick, " can't be kicked", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
