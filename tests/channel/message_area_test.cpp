// The message area's text and what the widget is told about its changes.
#include <gtest/gtest.h>

#include "channel/message_area.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {
namespace {

TEST(MessageArea, LinesEndWithCrLfAndShowControlCharactersVisibly) {
    MessageArea area;
    area.ShowLine("> hello");
    area.ShowLine("<Bob> a\nb");
    // A control character shows as a caret and the character 64 above it: the newline inside the
    // line is 10, and 10 + 64 is J. Only the area's own line ends stay real CR LF pairs.
    EXPECT_EQ(area.text(), "> hello\r\n<Bob> a^Jb\r\n");
}

TEST(MessageArea, CutsToItsLastCharactersOnceBeyondTheLimit) {
    MessageArea area;
    const std::string line(98, 'x');  // 100 characters with the line end
    // 200 lines of 100 characters make exactly 20000.
    for (int i = 0; i < 200; ++i) area.ShowLine(line);
    ASSERT_EQ(area.text().size(), 20000U);
    area.ShowLine("at the limit nothing is cut");
    const std::string before = area.text();
    // The 27 characters and their line end are added whole, so the text may run past the limit by
    // the last line shown.
    ASSERT_EQ(before.size(), 20000U + 29U);

    area.ShowLine("newest");

    // The cut comes before the new line is added and counts characters, not lines, so the kept
    // text may begin in the middle of a line.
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
    // Revision 0 is the untouched area, so everything shown since counts as appended.
    EXPECT_EQ(area.ChangesSince(0).appended, area.text());
    EXPECT_EQ(calls, 3);

    area.Clear();
    EXPECT_EQ(area.text(), "");
    EXPECT_TRUE(area.ChangesSince(drawn).replaced);
    area.ShowLine("four");
    // A later append doesn't undo the replacement: a widget that last drew before the Clear must
    // still redraw everything.
    EXPECT_TRUE(area.ChangesSince(drawn).replaced);
    // Each change raises the revision by one, so one less than the current is the state just after
    // the Clear.
    EXPECT_EQ(area.ChangesSince(area.revision() - 1).appended, "four\r\n");
    EXPECT_EQ(calls, 5);

    const std::string line(98, 'y');
    while (area.text().size() <= kMessageAreaLimit) area.ShowLine(line);
    const std::uint64_t beforeCut = area.revision();
    area.ShowLine("cut");
    // The cut removed text from the front, which an append alone can't describe.
    EXPECT_TRUE(area.ChangesSince(beforeCut).replaced);
}

TEST(MessageArea, EarlierLinesGoFirstWithTheirMarkAndNeverToTheSink) {
    MessageArea area;
    std::vector<std::string> sunk;
    area.SetLineSink([&](std::string_view line) { sunk.emplace_back(line); });
    area.SetStamp([] { return std::string("[09:00] "); });
    area.ShowLine("joined");
    const std::uint64_t drawn = area.revision();
    area.ShowEarlierLines({"2024-05-01 09:00:00 <Bob> hi", "2024-05-01 09:00:01 a\nb"});
    EXPECT_EQ(area.text(),
              "2024-05-01 09:00:00 <Bob> hi\r\n2024-05-01 09:00:01 a^Jb\r\n--- earlier ---\r\n"
              "[09:00] joined\r\n");
    // Two history lines and the mark below them.
    EXPECT_EQ(area.earlierLines(), 3U);
    EXPECT_TRUE(area.ChangesSince(drawn).replaced);
    // The sink gets the bare line, without stamp or line end.
    EXPECT_EQ(sunk, std::vector<std::string>{"joined"});

    // Nothing in the history, no mark.
    MessageArea empty;
    empty.ShowEarlierLines({});
    EXPECT_EQ(empty.text(), "");
    EXPECT_EQ(empty.earlierLines(), 0U);
}

TEST(MessageArea, EarlierLinesGoWithClearAndWithTheCut) {
    MessageArea area;
    area.ShowEarlierLines({"old one", "old two"});
    area.ShowLine("new");
    EXPECT_EQ(area.earlierLines(), 3U);
    area.Clear();
    EXPECT_EQ(area.earlierLines(), 0U);
    area.ShowLine("after");
    EXPECT_EQ(area.earlierLines(), 0U);

    MessageArea cut;
    cut.ShowEarlierLines({std::string(98, 'o'), "old"});
    const std::string line(98, 'x');
    while (cut.text().size() <= kMessageAreaLimit) cut.ShowLine(line);
    // Passing the limit has cut nothing yet, so both history lines and the mark still count.
    EXPECT_EQ(cut.earlierLines(), 3U);
    // The next line cuts the area: the history lines go first.
    cut.ShowLine(line);
    EXPECT_EQ(cut.earlierLines(), 0U);
    EXPECT_EQ(cut.text().find("old"), std::string::npos);
}

}  // namespace
}  // namespace quorvel
