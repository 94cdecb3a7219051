// Mailboxes that somebody on the share replaced, while the channel is in
// use, by something that is no plain file: a directory, or a FIFO (which
// would block an open or a read for ever, or swallow what is written).
// The session goes on for everybody else, nothing is written into what
// took the mailbox's place, and leaving and closing still work.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "channel/channel_window.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;

namespace fs = std::filesystem;

enum class Replacement { Directory, Fifo };

struct ReplacedCase {
    const char* name;
    const char* mailbox;  // below the data directory, "%C" standing for the channel
    Replacement by;
};

void PrintTo(const ReplacedCase& c, std::ostream* out) { *out << c.name; }

std::string Expand(std::string path, const std::string& channel) {
    if (path.starts_with("%C")) path.replace(0, 2, channel);
    return path;
}

// Nothing was written into the FIFO: a reader that does not wait finds it empty.
bool FifoEmpty(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    std::array<char, 16> buffer{};
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    close(fd);
    return got <= 0;
}

class ReplacedMailbox : public ChannelTest, public ::testing::WithParamInterface<ReplacedCase> {};

TEST_P(ReplacedMailbox, TheOthersChatOnAndNothingIsWrittenIntoIt) {
    const ReplacedCase& c = GetParam();
    const std::string channel = MakeChannel("General");
    Copy& bob = SignOnAs("Bob", "bob");
    Copy& carl = SignOnAs("Carl", "carl");
    Copy& ann = SignOnAs("Ann", "ann");
    ChannelWindow& bobWindow = bob.Open(channel);
    ChannelWindow& carlWindow = carl.Open(channel);
    ChannelWindow& window = ann.Open(channel);

    // The owner keeps the file it holds open; the name now leads elsewhere.
    const std::string place = chat.data(Expand(c.mailbox, channel));
    fs::rename(place, place + ".OLD");
    if (c.by == Replacement::Directory) {
        ASSERT_TRUE(fs::create_directory(place));
    } else {
        ASSERT_EQ(mkfifo(place.c_str(), 0600), 0);
    }

    for (ChannelWindow* each : {&window, &bobWindow, &carlWindow}) {
        static_cast<void>(each->InfoTick());
        static_cast<void>(each->NamesTick());
        static_cast<void>(each->ReceiveTick());
    }
    static_cast<void>(window.PressEnter("hello"));
    static_cast<void>(carlWindow.ReceiveTick());
    EXPECT_NE(carlWindow.messageArea().text().find("hello"), std::string::npos)
        << carlWindow.messageArea().text();
    static_cast<void>(bobWindow.PressEnter("still here"));
    static_cast<void>(carlWindow.ReceiveTick());
    EXPECT_NE(carlWindow.messageArea().text().find("still here"), std::string::npos);

    if (c.by == Replacement::Directory) {
        EXPECT_TRUE(fs::is_directory(place));
        EXPECT_TRUE(fs::is_empty(place));
    } else {
        EXPECT_TRUE(FifoEmpty(place));
    }
    window.Leave();
    EXPECT_TRUE(ann.program.UnloadMainWindow(false));
    EXPECT_TRUE(bob.program.UnloadMainWindow(false));
    EXPECT_TRUE(carl.program.UnloadMainWindow(false));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacedMailbox,
    ::testing::Values(
        ReplacedCase{"SendersMemberMailboxByADirectory", "%C/ANN.CMM", Replacement::Directory},
        ReplacedCase{"SendersMemberMailboxByAFifo", "%C/ANN.CMM", Replacement::Fifo},
        ReplacedCase{"OtherMembersMailboxByADirectory", "%C/BOB.CMM", Replacement::Directory},
        ReplacedCase{"OtherMembersMailboxByAFifo", "%C/BOB.CMM", Replacement::Fifo},
        ReplacedCase{"PersonalMailboxByADirectory", "BOB.CMM", Replacement::Directory},
        ReplacedCase{"PersonalMailboxByAFifo", "BOB.CMM", Replacement::Fifo}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
