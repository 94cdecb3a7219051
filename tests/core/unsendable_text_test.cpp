/*
 * Checks the text a user sees when characters cannot be sent. The message builder and the code
 * formatter are tested alone first, then together through a fake port that records the message box
 * it is asked to show.
 */
#include "core/text/unsendable_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_port.h"

namespace quorvel {
namespace {

struct MessageCase {
    const char* name;
    std::vector<std::string> shown;
    std::string message;
};

class UnsendableMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(UnsendableMessageTest, NamesTheCharacters) {
    EXPECT_EQ(UnsendableMessage(GetParam().shown), GetParam().message);
}

const std::string kTail =
    ". The chat carries only the letters and signs of Western European languages; nothing was "
    "sent.";

// One character takes the singular wording, two the plural. With ten, the first eight are listed
// and the rest counted: 10 - 8 gives "and 2 more".
INSTANTIATE_TEST_SUITE_P(
    Lists, UnsendableMessageTest,
    ::testing::Values(
        MessageCase{"One", {"U+03B1"}, "This character cannot be sent: U+03B1" + kTail},
        MessageCase{"Two",
                    {"U+03B1", "U+1F600"},
                    "These characters cannot be sent: U+03B1, U+1F600" + kTail},
        MessageCase{"MoreThanAreListed",
                    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
                    "These characters cannot be sent: 1, 2, 3, 4, 5, 6, 7, 8 and 2 more" + kTail}),
    [](const auto& info) { return std::string(info.param.name); });

// 0x3B1 has three digits and is padded with a zero; 0x1F600 has five and is not cut.
TEST(CharacterCodeTest, FourHexDigitsAtLeast) {
    EXPECT_EQ(CharacterCode(0x3B1), "U+03B1");
    EXPECT_EQ(CharacterCode(0x1F600), "U+1F600");
}

TEST(UnsendableTest, APortWithoutItsOwnFormShowsTheCodes) {
    test::FakePort port;
    // Two code points in one call must produce one message, not two.
    port.TellUnsendable({0x65E5, 0x1F600});
    ASSERT_EQ(port.messages.size(), 1U);
    EXPECT_EQ(port.messages[0].text, "These characters cannot be sent: U+65E5, U+1F600" + kTail);
    EXPECT_EQ(port.messages[0].title, "Quorvel - Text");
    EXPECT_EQ(port.messages[0].icon, MessageIcon::Exclamation);
}

}  // namespace
}  // namespace quorvel
