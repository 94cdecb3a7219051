// Deliveries behind a record that a deliverer killed in its write left torn.

#include <gtest/gtest.h>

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
#include <utility>
#include <vector>

#include "core/store.h"
#include "tests/core/append_probe_text.h"
#include "tests/support/child_process.h"
#include "tests/support/number_text.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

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
    owner.revalidate();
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

// The owner reads a mailbox that is written by many deliverers in turn and
// checks every record: whole, from a known writer, and in each writer's
// order. Within one life of a writer the sequence numbers have no gap: a
// writer delivers the next record only after the last one came back.
class ProbeReader {
  public:
    explicit ProbeReader(const std::string& path) {
        EXPECT_EQ(OpenFile(path, OpenMode::SharedReadWrite, m_file), kOk);
    }

    // Reads what has arrived; false at the first record that is not whole
    // or out of order.
    bool readArrived() {
        m_file.revalidate();
        for (;;) {
            const std::int64_t start = m_file.position();
            const std::string text = ReadRecord(m_file);
            if (m_file.position() == start) {
                noteWaitingAt(start);
                return true;
            }
            if (start == m_waitedAt && Record(text).compare(0, m_waitedFor.size(), m_waitedFor))
                ++m_mended;
            m_waitedAt = -1;
            const std::optional<test::ProbeRecord> record = test::ParseProbeText(text);
            if (!record) {
                ADD_FAILURE() << "garbage record at " << start << ": " << text.substr(0, 40);
                return false;
            }
            if (!accept(*record)) return false;
            if (start / 4096 != (m_file.position() - 1) / 4096) ++m_crossing;
            ++m_count;
        }
    }

    // The highest sequence number read of one life of a writer, or -1.
    int lastOf(int writer, int life) const {
        auto found = m_last.find({writer, life});
        return found == m_last.end() ? -1 : found->second;
    }
    int count() const { return m_count; }
    int crossing() const { return m_crossing; }
    // Records the owner found cut short and later replaced by another one.
    int mended() const { return m_mended; }
    FileHandle& file() { return m_file; }

  private:
    // Keeps the front of a record the owner waits for, to tell later whether
    // it was completed or replaced.
    void noteWaitingAt(std::int64_t start) {
        m_waitedAt = -1;
        const std::int64_t size = m_file.size();
        if (size <= start) return;
        m_waitedFor.assign(static_cast<std::size_t>(size - start), '\0');
        const long got =
            m_file.readBytes(m_waitedFor.data(), static_cast<long>(m_waitedFor.size()));
        m_file.seek(start);
        if (got <= 0) return;
        m_waitedFor.resize(static_cast<std::size_t>(got));
        m_waitedAt = start;
    }

    bool accept(const test::ProbeRecord& record) {
        auto [latest, added] = m_latest.try_emplace(record.writer, -1, -1);
        auto& [life, sequence] = latest->second;
        const bool next = (record.life == life && record.sequence == sequence + 1) ||
                          (record.life > life && record.sequence == 0);
        if (!next) {
            ADD_FAILURE() << "writer " << record.writer << " life " << record.life << " sequence "
                          << record.sequence << " after life " << life << " sequence " << sequence;
            return false;
        }
        life = record.life;
        sequence = record.sequence;
        m_last[{record.writer, record.life}] = record.sequence;
        return true;
    }

    FileHandle m_file;
    std::map<int, std::pair<int, int>> m_latest;  // writer: life and sequence
    std::map<std::pair<int, int>, int> m_last;
    int m_count = 0;
    int m_crossing = 0;
    std::int64_t m_waitedAt = -1;
    std::string m_waitedFor;
    int m_mended = 0;
};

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

// One append_probe process, killed and started again as a new life.
class KilledWriter {
  public:
    KilledWriter(std::string dataDir, int index) : m_dataDir(std::move(dataDir)), m_index(index) {
        start();
    }

    // Lets the writer deliver tokens + 1 more records.
    void give(int tokens) {
        m_child->WriteLine(std::string(static_cast<std::size_t>(tokens), '.'));
    }

    // Waits until the writer said count more records came back.
    bool awaitReports(int count) {
        for (int i = 0; i < count; ++i) {
            if (!takeReport(m_child->ReadLine())) return false;
        }
        return true;
    }

    void kill() {
        m_child->Kill(SIGKILL);
        m_child->Wait();
        ++m_life;
        start();
    }

    // Lets the writer use up what it was given and end; false when it failed.
    bool finish() {
        m_child->CloseInput();
        for (std::string line = m_child->ReadLine(); !line.empty(); line = m_child->ReadLine()) {
            if (!takeReport(line)) return false;
        }
        return m_child->Wait() == 0;
    }

    // Life: the highest sequence number the writer said came back in it.
    const std::map<int, int>& reported() const { return m_reported; }
    int index() const { return m_index; }

  private:
    void start() {
        m_child = std::make_unique<test::ChildProcess>(
            test::BinDir() + "/append_probe",
            std::vector<std::string>{m_dataDir, "BOB.CMM", std::to_string(m_index),
                                     std::to_string(m_life)});
    }

    bool takeReport(const std::string& line) {
        if (line.empty() || line.front() < '0' || line.front() > '9') {
            ADD_FAILURE() << "writer " << m_index << " said \"" << line << "\"";
            return false;
        }
        m_reported[m_life] = std::stoi(line);
        return true;
    }

    std::string m_dataDir;
    int m_index;
    int m_life = 0;
    std::unique_ptr<test::ChildProcess> m_child;
    std::map<int, int> m_reported;
};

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

}  // namespace
}  // namespace quorvel
