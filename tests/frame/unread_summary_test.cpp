#include "frame/unread_summary.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

struct SummaryCase {
    int unreadWindows;
    const char* title;
    const char* toolTip;
};

class UnreadSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(UnreadSummaryTest, TitleAndTrayTellOfUnreadWindows) {
    EXPECT_EQ(MainWindowTitle(GetParam().unreadWindows), GetParam().title);
    EXPECT_EQ(TrayToolTip(GetParam().unreadWindows), GetParam().toolTip);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, UnreadSummaryTest,
    ::testing::Values(SummaryCase{0, "Quorvel", "Quorvel"},
                      SummaryCase{1, "(*) Quorvel", "Quorvel - 1 window with unread lines"},
                      SummaryCase{3, "(*) Quorvel", "Quorvel - 3 windows with unread lines"}));

}  // namespace
}  // namespace quorvel
