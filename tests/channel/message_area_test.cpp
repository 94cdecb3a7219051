// The message area's text and what the widget is told about its changes.
#include <gtest/gtest.h>

#include "channel/message_area.h"

namespace quorvel {
namespace {

TEST(MessageArea, LinesEndWithCrLfAndShowControlCharactersVisibly) {
    MessageArea area;
    area.ShowLine("> hello");
    area.ShowLine("<Bob> a\nb");
    EXPECT_EQ(area.text(), "> hello\r\n<Bob> a^Jb\r\n");
}

TEST(MessageArea, CutsToItsLastCharactersOnceBeyondTheLimit) {
    MessageArea area;
    const std::string line(98, 'x');  // 100 characters with the line end
    for (int i = 0; i < 200; ++i) area.ShowLine(line);
    ASSERT_EQ(area.text().size(), 20000U);
    area.ShowLine("at the limit nothing is cut");
    const std::string before = area.text();
    ASSERT_EQ(before.size(), 20000U + 29U);

    area.ShowLine("newest");

    EXPECT_EQ(area.text(), before.substr(before.size() - kMessageAreaKept) + "newest\r\n");
}

TEST(MessageArea, TellsTheWidgetWhatChangedSinceItLastDrew) {
    MessageArea area;
    int calls = 0;
    area.SetListener([&] { ++calls; });

    area.ShowLine("one");
    const std::uint64_t drawn = area.revision();
    area.ShowLine("two");
    area.ShowLine("three");
    MessageAreaChange change = area.ChangesSince(drawn);
    EXPECT_FALSE(change.replaced);
    EXPECT_EQ(change.appended, "two\r\nthree\r\n");
    EXPECT_EQ(area.ChangesSince(area.revision()).appended, "");
    EXPECT_EQ(area.ChangesSince(0).appended, area.text());
    EXPECT_EQ(calls, 3);

    area.Clear();
    EXPECT_EQ(area.text(), "");
    EXPECT_TRUE(area.ChangesSince(drawn).replaced);
    area.ShowLine("four");
    EXPECT_TRUE(area.ChangesSince(drawn).replaced);
    EXPECT_EQ(area.ChangesSince(area.revision() - 1).appended, "four\r\n");
    EXPECT_EQ(calls, 5);

    const std::string line(98, 'y');
    while (area.text().size() <= kMessageAreaLimit) area.ShowLine(line);
    const std::uint64_t beforeCut = area.revision();
    area.ShowLine("cut");
    EXPECT_TRUE(area.ChangesSince(beforeCut).replaced);
}

}  // namespace
}  // namespace quorvel
