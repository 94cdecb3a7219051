// Lines appended to a file of lines, such as the join log, go behind the
// last whole line. A writer killed in its write leaves the front of a line
// at the end; a line appended right behind it would glue itself to that
// front and leave one line that is neither, for good.

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "store/store.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::ReadBytes;
using test::TempChatRoot;
using test::WriteBytes;

struct LineCase {
    const char* name;
    std::string before;  // the file as the next writer finds it
    std::string line;
    StoreResult error;
    std::string after;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class LineAppend : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineAppend, GoesBehindTheLastWholeLine) {
    const LineCase& c = GetParam();
    const TempChatRoot root;
    WriteBytes(root.data("CHAT.LOG"), c.before);
    FileHandle log;
    ASSERT_EQ(OpenFile(root.data("CHAT.LOG"), OpenMode::AppendTextExclusive, log), kOk);
    EXPECT_EQ(log.appendLine(c.line), c.error);
    log.close();
    EXPECT_EQ(ReadBytes(root.data("CHAT.LOG")), c.after);
}

const std::string kLong(300, 'x');  // longer than one look back

INSTANTIATE_TEST_SUITE_P(
    Cases, LineAppend,
    ::testing::Values(
        LineCase{"Empty", "", "Join\r\n", kOk, "Join\r\n"},
        LineCase{"BehindWholeLines", "Join\r\n", "Quit\r\n", kOk, "Join\r\nQuit\r\n"},
        LineCase{"TornFrontCutOff", "Join\r\nQuit (Wi", "Join\r\n", kOk, "Join\r\nJoin\r\n"},
        LineCase{"OnlyATornFront", "Jo", "Join\r\n", kOk, "Join\r\n"},
        LineCase{"TornRightAfterItsReturn", "Join\r", "Quit\r\n", kOk, "Quit\r\n"},
        LineCase{"LongTornFront", "Join\r\n" + kLong, "Quit\r\n", kOk, "Join\r\nQuit\r\n"},
        LineCase{"LongWholeLineBeforeTheTear", kLong + "\r\nJo", "Quit\r\n", kOk,
                 kLong + "\r\nQuit\r\n"},
        LineCase{"LineWithoutItsEnd", "Join\r\n", "Quit", EINVAL, "Join\r\n"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
