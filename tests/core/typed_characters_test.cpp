/*
 * Checks IsTypedCharacter against a table of characters and expected answers, through one
 * parameterised test.
 */
#include "core/text/typed_characters.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct TypedCase {
    char32_t character;
    bool typed;
};

class TypedCharacterTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedCharacterTest, OnlyCharactersTravelNeverControls) {
    // The cast prints the code as a number, since C++20 streams refuse char32_t.
    EXPECT_EQ(IsTypedCharacter(GetParam().character), GetParam().typed)
        << static_cast<unsigned>(GetParam().character);
}

// A simple lower limit would not pass: 0x7F lies above the space and is refused, while U+00A0
// beyond it is accepted.
INSTANTIATE_TEST_SUITE_P(Characters, TypedCharacterTest,
                         ::testing::Values(TypedCase{U'a', true}, TypedCase{U' ', true},
                                           TypedCase{U'~', true}, TypedCase{U'\u00e9', true},
                                           TypedCase{U'\u03b1', true}, TypedCase{U'\u00a0', true},
                                           TypedCase{U'\r', false}, TypedCase{U'\t', false},
                                           TypedCase{U'\b', false}, TypedCase{U'\x1b', false},
                                           TypedCase{U'\x1f', false}, TypedCase{U'\x7f', false},
                                           TypedCase{U'\0', false}));

}  // namespace
}  // namespace quorvel
