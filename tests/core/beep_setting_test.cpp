// The "Beep on ping" tick as the personal settings file keeps it.
#include "core/settings/beep_setting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/settings/ini.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::TempChatRoot;

struct StoredCase {
    const char* name;
    std::optional<std::string> stored;  // none: no such key
    bool reads;
};

class BeepSettingTest : public ::testing::TestWithParam<StoredCase> {
  protected:
    TempChatRoot chat;
    std::string file = chat.data("ANN.INI");

    void Store() const {
        if (GetParam().stored) {
            EXPECT_EQ(WriteIni("Settings", "PingSnd", GetParam().stored->c_str(), file), kOk);
        }
    }
};

TEST_P(BeepSettingTest, OnlyTrueInAnyCaseReadsTrue) {
    Store();
    EXPECT_EQ(ReadBeepOnPing(file), GetParam().reads);
}

TEST_P(BeepSettingTest, AClickStoresTheOppositeOfTheTickAndShowsWhatWasStored) {
    for (bool tickedAtClick : {false, true}) {
        Store();
        EXPECT_EQ(ToggleBeepOnPing(tickedAtClick, file), !tickedAtClick);
        EXPECT_EQ(ReadIni("Settings", "PingSnd", "", file), tickedAtClick ? "False" : "True");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stored, BeepSettingTest,
    ::testing::Values(StoredCase{"Missing", std::nullopt, false}, StoredCase{"True", "True", true},
                      StoredCase{"LowerCase", "true", true}, StoredCase{"UpperCase", "TRUE", true},
                      StoredCase{"False", "False", false},
                      // Numbers and other texts are not a tick, whatever
                      // they would mean elsewhere in a profile.
                      StoredCase{"MinusOne", "-1", false}, StoredCase{"Ten", "10", false},
                      StoredCase{"Junk", "yes please", false},
                      StoredCase{"TrailingSpace", "True x", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BeepSettingFailureTest, AToggleThatCannotBeStoredLeavesTheTickAsStored) {
    TempChatRoot chat;
    // A file that cannot be rewritten: its place is taken by a directory.
    const std::string file = chat.data("ANN.INI");
    std::filesystem::create_directory(file);

    EXPECT_FALSE(ToggleBeepOnPing(false, file));
    EXPECT_FALSE(ToggleBeepOnPing(true, file));
    EXPECT_FALSE(ReadBeepOnPing(file));
}

}  // namespace
}  // namespace quorvel
