// The kick dialog's rules: which severities a kick level offers, where the
// arrow keys go, and what OK gives.
#include "dialogs/kick_dialog.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

struct LevelCase {
    int kickLevel;
    std::string enabled;  // one letter per option, "x" enabled
    std::string downs;    // the selection after each Down from option 0
    std::string ups;      // the selection after each Up from option 0
};

class KickDialogLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(KickDialogLevelTest, ArrowsStayOnEnabledOptionsAndWrap) {
    const LevelCase& c = GetParam();
    KickDialog dialog(c.kickLevel);
    std::string enabled;
    for (int i = 0; i < KickDialog::kOptions; ++i) enabled += dialog.optionEnabled(i) ? 'x' : '.';
    EXPECT_EQ(enabled, c.enabled);

    std::string downs;
    for (std::size_t i = 0; i < c.downs.size(); ++i) {
        dialog.KeyDown();
        downs += static_cast<char>('0' + dialog.selected());
    }
    EXPECT_EQ(downs, c.downs);
    KickDialog fresh(c.kickLevel);
    std::string ups;
    for (std::size_t i = 0; i < c.ups.size(); ++i) {
        fresh.KeyUp();
        ups += static_cast<char>('0' + fresh.selected());
    }
    EXPECT_EQ(ups, c.ups);
}

INSTANTIATE_TEST_SUITE_P(Levels, KickDialogLevelTest,
                         ::testing::Values(LevelCase{1, "x....", "000", "000"},
                                           LevelCase{2, "xx...", "1010", "1010"},
                                           LevelCase{3, "xxx..", "1201", "2102"},
                                           LevelCase{5, "xxxxx", "123401", "432104"},
                                           LevelCase{9, "xxxxx", "123401", "432104"}));

TEST(KickDialog, ClickOnADisabledOptionChangesNothing) {
    KickDialog dialog(2);
    dialog.Select(3);
    EXPECT_EQ(dialog.selected(), 0);
    dialog.Select(1);
    EXPECT_EQ(dialog.selected(), 1);
    EXPECT_EQ(dialog.Ok("why"), (KickChoice{KickSeverity::OffChannel, "why"}));
}

TEST(KickDialog, OkWithoutAReasonOrWithoutALevelGivesNothing) {
    EXPECT_EQ(KickDialog(3).Ok(""), std::nullopt);
    EXPECT_EQ(KickDialog(0).Ok("why"), std::nullopt);
    EXPECT_EQ(KickDialog(1).Ok(" "), (KickChoice{KickSeverity::Warning, " "}));
}

}  // namespace
}  // namespace quorvel
