// The private channel dialog's rules: a new password is typed twice alike,
// masked, taken in capitals and scrambled; the other options need no typing.
#include "dialogs/private_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/channels/password.h"
#include "tests/support/fake_port.h"

namespace quorvel {
namespace {

using Answers = std::vector<std::optional<std::string>>;
using Kind = PrivateChoice::Kind;

struct OkCase {
    const char* name;
    int option;
    Answers answers;                  // the prompts' answers in order; nullopt cancels
    std::optional<Kind> kind;         // no value: nothing is to change
    std::string matches;              // for a new password: a typed text it admits
    std::string refuses;              // ... and one it must not admit
    std::vector<std::string> titles;  // the prompts asked
    std::string message;              // the message box shown, if any
};

class PrivateDialogOkTest : public ::testing::TestWithParam<OkCase> {};

TEST_P(PrivateDialogOkTest, GivesTheChoiceOnlyForTwoEntriesAlike) {
    const OkCase& c = GetParam();
    test::FakePort port;
    for (const auto& answer : c.answers) port.textAnswers.push_back(answer);
    PrivateDialog dialog;
    dialog.Select(c.option);

    std::optional<PrivateChoice> choice = dialog.Ok(port);

    std::vector<std::string> titles;
    for (const test::AskedText& asked : port.asked) {
        titles.push_back(asked.title);
        EXPECT_EQ(asked.passwordChar, '*') << asked.title;
        EXPECT_EQ(asked.defaultText, "") << asked.title;
    }
    EXPECT_EQ(titles, c.titles);
    ASSERT_EQ(port.messages.size(), c.message.empty() ? 0U : 1U);
    if (!c.message.empty()) {
        EXPECT_EQ(port.messages[0].text, c.message);
        EXPECT_EQ(port.messages[0].title, "Quorvel - Password not changed");
        EXPECT_EQ(port.messages[0].icon, MessageIcon::Critical);
    }
    ASSERT_EQ(choice.has_value(), c.kind.has_value());
    if (!choice) return;
    EXPECT_EQ(choice->kind, *c.kind);
    if (*c.kind != Kind::NewPassword) {
        EXPECT_EQ(choice->scrambledPassword, "");
        return;
    }
    // Never the clear text, and only its own password in capitals opens it.
    const std::string& stored = choice->scrambledPassword;
    EXPECT_EQ(stored.size(), c.matches.size() + 2);
    EXPECT_TRUE(PasswordMatches(stored, c.matches));
    EXPECT_FALSE(PasswordMatches(stored, c.refuses));
}

const std::vector<std::string> kBothPrompts = {"Quorvel - Password", "Quorvel - Confirm Password"};
const char* const kMismatch = "The passwords typed don't match, channel password not changed";

INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateDialogOkTest,
    ::testing::Values(
        OkCase{"SamePasswordTwice",
               0,
               {"SECRET", "SECRET"},
               Kind::NewPassword,
               "SECRET",
               "SECRE",
               kBothPrompts,
               ""},
        OkCase{"CaseDiffersBetweenEntries",
               0,
               {"secret", "SeCrEt"},
               Kind::NewPassword,
               "SECRET",
               "secret",
               kBothPrompts,
               ""},
        OkCase{"AccentedLettersInCapitals",
               0,
               {"caf\xE9", "CAF\xC9"},
               Kind::NewPassword,
               "CAF\xC9",
               "CAF\xE9",
               kBothPrompts,
               ""},
        OkCase{"EmptyPasswordTwice", 0, {"", ""}, Kind::NewPassword, "", "X", kBothPrompts, ""},
        OkCase{"EntriesDiffer",
               0,
               {"SECRET", "SECRTE"},
               std::nullopt,
               "",
               "",
               kBothPrompts,
               kMismatch},
        OkCase{"FirstPromptCancelled",
               0,
               {std::nullopt},
               std::nullopt,
               "",
               "",
               {"Quorvel - Password"},
               ""},
        OkCase{"SecondPromptCancelled",
               0,
               {"SECRET", std::nullopt},
               std::nullopt,
               "",
               "",
               kBothPrompts,
               ""},
        OkCase{"TooLongForTheInformationFile",
               0,
               {std::string(254, 'A'), std::string(254, 'a')},
               std::nullopt,
               "",
               "",
               kBothPrompts,
               "That password is too long, channel password not changed"},
        OkCase{"LongestThatFits",
               0,
               {std::string(253, 'A'), std::string(253, 'A')},
               Kind::NewPassword,
               std::string(253, 'A'),
               std::string(252, 'A'),
               kBothPrompts,
               ""},
        OkCase{"PrivateChannel", 1, {}, Kind::MakePrivate, "", "", {}, ""},
        OkCase{"UnprivateChannel", 2, {}, Kind::MakePublic, "", "", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrivateDialogTest, StartsOnChangePasswordAndIgnoresOptionsItDoesNotHave) {
    PrivateDialog dialog;
    EXPECT_EQ(dialog.selected(), PrivateDialog::kChangePassword);
    dialog.Select(PrivateDialog::kMakePublic);
    dialog.Select(3);
    dialog.Select(-1);
    EXPECT_EQ(dialog.selected(), PrivateDialog::kMakePublic);
}

TEST(PrivateDialogTest, EachNewPasswordGetsFreshKeys) {
    // Two channels with one password must not show it by sharing a stored form.
    test::FakePort port;
    PrivateDialog dialog;
    std::vector<std::string> stored;
    for (int i = 0; i < 8; ++i) {
        port.textAnswers = {"SECRET", "SECRET"};
        std::optional<PrivateChoice> choice = dialog.Ok(port);
        ASSERT_TRUE(choice);
        stored.push_back(choice->scrambledPassword);
    }
    std::sort(stored.begin(), stored.end());
    EXPECT_GT(std::unique(stored.begin(), stored.end()) - stored.begin(), 1);
}

// On a UTF-8 root the password typed twice is taken in the capitals of that
// root, and the join's check, which uses the same capitals, lets it in.
TEST(PrivateDialogUtf8Test, StoresAPasswordTheJoinOfAUtf8RootAdmits) {
    test::FakePort port;
    // "あa" and "あA"
    port.textAnswers.emplace_back(
        "\xE3\x81\x82"
        "a");
    port.textAnswers.emplace_back(
        "\xE3\x81\x82"
        "A");
    PrivateDialog dialog;
    dialog.Select(0);
    const std::optional<PrivateChoice> choice = dialog.Ok(port, TextEncoding::kUtf8);
    ASSERT_TRUE(choice.has_value());
    ASSERT_EQ(choice->kind, Kind::NewPassword);
    EXPECT_TRUE(PasswordMatches(choice->scrambledPassword, PasswordCapitals("\xE3\x81\x82"
                                                                            "a",
                                                                            TextEncoding::kUtf8)));
}

}  // namespace
}  // namespace quorvel
