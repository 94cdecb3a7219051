// Deliveries behind a record that a deliverer killed in its write left torn.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/store.h"
#include "store/sys_calls.h"
#include "tests/store/append_probe_text.h"
#include "tests/store/probe_writers.h"
#include "tests/support/child_process.h"
#include "tests/support/forwarding_sys_calls.h"
#include "tests/support/number_text.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::KilledWriter;
using test::ProbeReader;
using test::ReadBytes;
using test::Record;
using test::TempChatRoot;
using test::WriteBytes;

std::string Records(const std::vector<std::string>& texts) {
    std::string bytes;
    for (const std::string& text : texts) bytes += Record(text);
    return bytes;
}

// Every record a reader gets from where it stands, zero-length ones
// included, until it gets no further.
std::vector<std::string> ReadEvery(FileHandle& reader) {
    std::vector<std::string> texts;
    for (;;) {
        const std::int64_t before = reader.position();
        std::string text = ReadRecord(reader);
        if (reader.position() == before) return texts;
        texts.push_back(std::move(text));
    }
}

struct TailCase {
    const char* name;
    std::vector<std::string> texts;  // whole records at the front
    std::string tail;                // what the killed deliverer left behind them
};

void PrintTo(const TailCase& c, std::ostream* out) { *out << c.name; }

// Whole records up to six bytes before the first page boundary, so that a
// record written there crosses it.
std::vector<std::string> UpToJustBeforeAPage() {
    std::vector<std::string> texts(15, std::string(255, 'f'));
    texts.emplace_back(249, 'g');
    return texts;
}

std::vector<TailCase> TailCases() {
    const std::string cut = Record(std::string(230, 't'));
    return {
        {"NoTail", {"<Ann> one", "<Bob> two"}, ""},
        {"EmptyFile", {}, ""},
        {"LoneLengthByte", {"<Ann> one", "<Bob> two"}, cut.substr(0, 1)},
        {"LengthByteAndPartOfTheText", {"<Ann> one"}, cut.substr(0, 100)},
        {"AllButTheLastByte", {"<Ann> one"}, cut.substr(0, cut.size() - 1)},
        {"OnlyATornRecord", {}, cut.substr(0, 40)},
        {"TornAtAPageBoundary", UpToJustBeforeAPage(), Record(std::string(250, 'p')).substr(0, 6)},
        {"ZeroLengthRecordAtTheEnd", {"<Ann> one", ""}, ""},
        {"TornBehindAZeroLengthRecord", {"<Ann> one", ""}, cut.substr(0, 3)},
    };
}

class TornTail : public ::testing::TestWithParam<std::tuple<TailCase, bool>> {};

TEST_P(TornTail, DeliveryGoesBehindTheLastWholeRecord) {
    const auto& [c, deliveredBefore] = GetParam();
    TempChatRoot root;
    const std::string path = root.data("BOB.CMM");
    const std::string latest = std::string("<Cy> after ") + c.name;
    std::vector<std::string> expected = c.texts;
    WriteBytes(path, Records(c.texts));
    // A copy that has delivered here before knows where the records ended
    // then; the torn record came after that.
    if (deliveredBefore) {
        ASSERT_TRUE(DeliverRecord(root.dataDir(), "BOB.CMM", "<Cy> before").delivered());
        expected.emplace_back("<Cy> before");
    }
    const std::string whole = Records(expected);
    WriteBytes(path, whole + c.tail);

    FileHandle owner;
    ASSERT_EQ(OpenFile(path, OpenMode::SharedReadWrite, owner), kOk);
    EXPECT_EQ(ReadEvery(owner), expected);

    ASSERT_TRUE(DeliverRecord(root.dataDir(), "BOB.CMM", latest).delivered());
    EXPECT_TRUE(ReadBytes(path) == whole + Record(latest));
    // The owner, waiting where the torn record began, goes on with the
    // delivered one.
    EXPECT_EQ(owner.revalidate(), kOk);
    EXPECT_EQ(ReadEvery(owner), std::vector<std::string>{latest});
    EXPECT_EQ(owner.position(), owner.size());

    FileHandle fresh;
    ASSERT_EQ(OpenFile(path, OpenMode::SharedReadWrite, fresh), kOk);
    expected.push_back(latest);
    EXPECT_EQ(ReadEvery(fresh), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TornTail,
                         ::testing::Combine(::testing::ValuesIn(TailCases()), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_DeliveredBefore" : "_FirstTime");
                         });

// What a copy remembers of a mailbox's end must not outlive the mailbox's
// content: its owner empties it when a channel window opens again, and new
// records may then straddle the remembered end or stop short of it.
TEST(TornTail, MailboxFilledAfreshIsNeverCutByWhatWasRememberedOfIt) {
    const std::vector<std::vector<std::string>> refills = {
        {std::string(3, 's')},
        {std::string(7, 'a'), std::string(200, 'b'), std::string(30, 'c')},
    };
    for (const auto& refill : refills) {
        SCOPED_TRACE(refill.size());
        TempChatRoot root;
        const std::string path = root.data("BOB.CMM");
        WriteBytes(path, "");
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(DeliverRecord(root.dataDir(), "BOB.CMM", "<Ann> hello there").delivered());
        }
        {
            FileHandle owner;
            ASSERT_EQ(OpenFile(path, OpenMode::WriteEmptyExclusive, owner), kOk);
            ASSERT_EQ(owner.rewriteFromStart(Records(refill)), kOk);
        }
        ASSERT_TRUE(DeliverRecord(root.dataDir(), "BOB.CMM", "<Bob> next").delivered());
        EXPECT_TRUE(ReadBytes(path) == Records(refill) + Record("<Bob> next"));
    }
}

// A deliverer died in the middle of a record, and several others deliver at
// once straight after.
TEST(TornTail, DeliverersAfterADeadOneAllArriveWhole) {
    TempChatRoot root;
    const std::string path = root.data("BOB.CMM");
    constexpr int kDead = 9;
    const std::string torn = Record(test::AppendProbeText(kDead, 0, 1, 240));
    WriteBytes(path, Record(test::AppendProbeText(kDead, 0, 0, 220)) + torn.substr(0, 100));
    ProbeReader owner(path);
    ASSERT_TRUE(owner.readArrived());
    EXPECT_EQ(owner.count(), 1);

    constexpr int kSenders = 4;
    constexpr int kRecords = 50;
    EXPECT_EQ(test::RaceInChildren(
                  kSenders,
                  [&](int sender) {
                      for (int i = 0; i < kRecords; ++i) {
                          const std::size_t length = test::kProbeMinText + (i * 13 + sender) % 56;
                          const std::string text = test::AppendProbeText(sender, 0, i, length);
                          if (!DeliverRecord(root.dataDir(), "BOB.CMM", text).delivered())
                              return false;
                      }
                      return true;
                  }),
              0);

    ASSERT_TRUE(owner.readArrived());
    EXPECT_EQ(owner.count(), 1 + kSenders * kRecords);
    EXPECT_EQ(owner.file().position(), owner.file().size());
    for (int sender = 0; sender < kSenders; ++sender) {
        EXPECT_EQ(owner.lastOf(sender, 0), kRecords - 1) << "sender " << sender;
    }
}

int KillsWanted() {
    const char* wanted = std::getenv("QUORVEL_TORN_KILLS");
    const std::optional<int> kills =
        wanted != nullptr ? test::WholeNumber<int>(wanted) : std::nullopt;
    return kills && *kills > 0 ? *kills : 2000;
}

// Writers are killed at random moments while they deliver records that
// often straddle a page boundary, and started again. The owner must read
// every record whole and in each writer's order, and no record a writer saw
// come back may be missing; only the one a writer was killed in may be.
TEST(TornTail, WritersKilledAtRandomNeverCostAnyoneAWholeRecord) {
    TempChatRoot root;
    const std::string path = root.data("BOB.CMM");
    WriteBytes(path, "");
    ProbeReader owner(path);
    constexpr int kWriters = 8;
    std::vector<std::unique_ptr<KilledWriter>> writers;
    writers.reserve(kWriters);
    for (int i = 0; i < kWriters; ++i) {
        writers.push_back(std::make_unique<KilledWriter>(root.dataDir(), i));
    }

    const int kills = KillsWanted();
    // The same kill pattern on every run; the writers' own timing varies it
    // enough, and a failure is not a different test each time.
    std::mt19937 random(20240611);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    const auto began = std::chrono::steady_clock::now();
    for (int kill = 0; kill < kills; ++kill) {
        int victimTokens = 0;
        const int victim = static_cast<int>(random() % kWriters);
        for (auto& writer : writers) {
            const int tokens = static_cast<int>(random() % 6);
            writer->give(tokens);
            if (writer->index() == victim) victimTokens = tokens;
        }
        KilledWriter& doomed = *writers[static_cast<std::size_t>(victim)];
        ASSERT_TRUE(doomed.awaitReports(static_cast<int>(random()) % (victimTokens + 1)));
        // A moment of random length, so that the kill finds the writer
        // anywhere in its next delivery.
        volatile unsigned spun = 0;
        for (unsigned spin = random() % 20000; spin > 0; --spin) spun = spun + 1;
        doomed.kill();
        ASSERT_TRUE(owner.readArrived());
    }
    for (auto& writer : writers) EXPECT_TRUE(writer->finish());
    ASSERT_TRUE(DeliverRecord(root.dataDir(), "BOB.CMM",
                              test::AppendProbeText(kWriters, 0, 0, test::kProbeMinText))
                    .delivered());
    ASSERT_TRUE(owner.readArrived());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    EXPECT_EQ(owner.lastOf(kWriters, 0), 0);
    EXPECT_EQ(owner.file().position(), owner.file().size());
    for (const auto& writer : writers) {
        for (const auto& [life, sequence] : writer->reported()) {
            EXPECT_GE(owner.lastOf(writer->index(), life), sequence)
                << "writer " << writer->index() << " life " << life;
        }
    }
    std::printf(
        "%d kills of %d writers, %d records read (%d across a page boundary), "
        "%d found cut short and replaced, %lld bytes, %.1f s\n",
        kills, kWriters, owner.count(), owner.crossing(), owner.mended(),
        static_cast<long long>(owner.file().size()), seconds);
}

// A client of a distributed file system whose view of one file is behind
// the server's: until the store looks through a descriptor of its own, the
// file seems to end at staleSize, to fstat, to statx and to reads alike. It
// says it is FUSE, so the store takes the network path.
class StaleClient final : public test::ForwardingSysCalls {
  public:
    StaleClient(ino_t inode, std::int64_t staleSize) : m_inode(inode), m_staleSize(staleSize) {}

    int openAt(int directory, const char* name, int flags, mode_t mode) override {
        // A descriptor of its own, opened through the one the store holds,
        // asks the server afresh.
        if (std::string_view(name).starts_with("/proc/self/fd/")) m_stale = false;
        return next().openAt(directory, name, flags, mode);
    }
    int fstat(int fd, struct stat* status) override {
        const int result = next().fstat(fd, status);
        if (result == 0 && Behind(status->st_ino)) status->st_size = m_staleSize;
        return result;
    }
    ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) override {
        struct stat status {};
        if (next().fstat(fd, &status) == 0 && Behind(status.st_ino)) {
            if (offset >= m_staleSize) return 0;
            count = std::min<std::size_t>(count, static_cast<std::size_t>(m_staleSize - offset));
        }
        return next().pread(fd, buffer, count, offset);
    }
    int fstatfs(int fd, struct statfs* info) override {
        const int result = next().fstatfs(fd, info);
        if (result == 0) info->f_type = 0x65735546;  // FUSE
        return result;
    }
    int statx(int directory, const char* name, int flags, unsigned mask,
              struct statx* status) override {
        const int result = next().statx(directory, name, flags, mask, status);
        if (result == 0 && Behind(status->stx_ino)) {
            status->stx_size = static_cast<std::uint64_t>(m_staleSize);
        }
        return result;
    }

  private:
    bool Behind(std::uint64_t inode) const {
        return m_stale && inode == static_cast<std::uint64_t>(m_inode);
    }

    ino_t m_inode;
    std::int64_t m_staleSize;
    bool m_stale = true;
};

struct NetworkTailCase {
    const char* name;
    std::vector<std::string> texts;  // whole records on the server
    std::string tail;                // bytes after them on the server
    std::int64_t behindBy;           // how many bytes the client has not seen yet
    std::string expected;            // the file after one more delivery

    friend void PrintTo(const NetworkTailCase& c, std::ostream* out) { *out << c.name; }
};

const std::string kLatest = "<Cy> latest";

std::vector<NetworkTailCase> NetworkTailCases() {
    const std::vector<std::string> two = {"<Ann> first", "<Bob> from the other machine"};
    return {
        // The client has not heard of the last 20 bytes of Bob's record: to
        // it the file ends in a torn record, which the server never had.
        {"ViewBehindTheServer", two, "", 20, Records(two) + Record(kLatest)},
        {"ViewBehindAtARecordsStart", two, "", 29, Records(two) + Record(kLatest)},
        // A tear the server has too is cut, as on a local disk.
        {"TornOnTheServer",
         {two[0]},
         Record(two[1]).substr(0, 9),
         0,
         Records({two[0]}) + Record(kLatest)},
        {"NothingTorn", two, "", 0, Records(two) + Record(kLatest)},
    };
}

class NetworkTail : public ::testing::TestWithParam<NetworkTailCase> {};

TEST_P(NetworkTail, ACutRestsOnlyOnWhatTheServerConfirms) {
    const NetworkTailCase& c = GetParam();
    TempChatRoot root;
    const std::string path = root.data("BOB.CMM");
    const std::string bytes = Records(c.texts) + c.tail;
    WriteBytes(path, bytes);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    StaleClient client(status.st_ino, static_cast<std::int64_t>(bytes.size()) - c.behindBy);
    {
        ScopedSysCalls installed(client);
        ASSERT_TRUE(DeliverRecord(root.dataDir(), "BOB.CMM", kLatest).delivered());
    }
    EXPECT_TRUE(ReadBytes(path) == c.expected) << ReadBytes(path).size();
}

INSTANTIATE_TEST_SUITE_P(Views, NetworkTail, ::testing::ValuesIn(NetworkTailCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct NetworkLineCase {
    const char* name;
    std::string server;     // the file of lines as the server holds it
    std::int64_t behindBy;  // how many bytes the client has not seen yet
    std::string expected;   // the file after one more line

    friend void PrintTo(const NetworkLineCase& c, std::ostream* out) { *out << c.name; }
};

class NetworkLineTail : public ::testing::TestWithParam<NetworkLineCase> {};

// The join log's lines on a network mount: a client behind the server sees
// the other machine's last line without its end, which the server has.
TEST_P(NetworkLineTail, ALineIsCutOnlyWhenTheServerHasItTorn) {
    const NetworkLineCase& c = GetParam();
    TempChatRoot root;
    const std::string path = root.data("CHAT.LOG");
    WriteBytes(path, c.server);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    StaleClient client(status.st_ino, static_cast<std::int64_t>(c.server.size()) - c.behindBy);
    {
        ScopedSysCalls installed(client);
        FileHandle log;
        ASSERT_EQ(OpenFile(path, OpenMode::AppendTextExclusive, log), kOk);
        EXPECT_EQ(log.appendLine("Quit at noon by cy, Cy\r\n"), kOk);
    }
    EXPECT_EQ(ReadBytes(path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Views, NetworkLineTail,
    ::testing::Values(
        NetworkLineCase{"ViewBehindTheServer", "Join by ann, Ann\r\nJoin by bob, Bob\r\n", 9,
                        "Join by ann, Ann\r\nJoin by bob, Bob\r\nQuit at noon by cy, Cy\r\n"},
        NetworkLineCase{"TornOnTheServer", "Join by ann, Ann\r\nJoin by b", 0,
                        "Join by ann, Ann\r\nQuit at noon by cy, Cy\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
