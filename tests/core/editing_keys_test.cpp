/*
 * Checks whether a text field keeps an editing key for itself, given what the field holds. Cut and
 * Copy need a selection, while Select All needs only some text, even if it is selected already.
 */
#include "core/text/editing_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

struct EditingCase {
    const char* name;
    EditingKey key;
    // The table fills this in the order text present, then selection present: {true, false} is a
    // field with text and nothing selected.
    TextFieldState field;
    bool fieldTakesIt;
};

class EditingKeysTest : public ::testing::TestWithParam<EditingCase> {};

TEST_P(EditingKeysTest, FieldWithSomethingToWorkOnTakesTheKey) {
    EXPECT_EQ(FieldTakesEditingKey(GetParam().key, GetParam().field), GetParam().fieldTakesIt);
}

// No case pairs an empty field with a selection, since nothing could be selected there.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditingKeysTest,
    ::testing::Values(EditingCase{"CutWithASelection", EditingKey::Cut, {true, true}, true},
                      EditingCase{"CutWithTextOnly", EditingKey::Cut, {true, false}, false},
                      EditingCase{"CutInAnEmptyField", EditingKey::Cut, {false, false}, false},
                      EditingCase{"CopyWithASelection", EditingKey::Copy, {true, true}, true},
                      EditingCase{"CopyWithTextOnly", EditingKey::Copy, {true, false}, false},
                      EditingCase{"SelectAllWithText", EditingKey::SelectAll, {true, false}, true},
                      EditingCase{"SelectAllAgain", EditingKey::SelectAll, {true, true}, true},
                      EditingCase{
                          "SelectAllInAnEmptyField", EditingKey::SelectAll, {false, false}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
