// Deliveries into one mailbox from two machines at once, on a real
// distributed file system: each mount of the volume is a client with caches
// of its own, so what one writer finds at the end of the file may be what
// its client last heard, not what the server holds.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "store/store.h"
#include "tests/store/append_probe_text.h"
#include "tests/store/delivery_text.h"
#include "tests/store/probe_writers.h"
#include "tests/support/shared_mounts.h"
#include "tests/support/stress_size.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::DeliveryReader;
using test::DeliveryText;
using test::KilledWriter;
using test::ProbeReader;
using test::SharedEngine;
using test::SharedMounts;

class CrossMountDelivery : public ::testing::TestWithParam<SharedEngine> {
  protected:
    void SetUp() override {
        m_volume = GetParam().make(2);
        if (m_volume->ready()) {
            ASSERT_TRUE(test::MakeChatRoot(*m_volume));
        }
    }

    std::string dataDir(int mount) const { return m_volume->path(mount) + "DATA/"; }

    std::unique_ptr<SharedMounts> m_volume;
};

// Reads the mailbox through path until every record is there, or until no
// cache could still hide one; false at the first record that is not whole.
template <typename Reader>
bool ReadUntilComplete(const std::string& path, Reader& reader, int expected) {
    FileHandle mailbox;
    EXPECT_EQ(OpenFile(path, OpenMode::SharedRead, mailbox), kOk) << path;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (reader.read() < expected && std::chrono::steady_clock::now() < deadline) {
        if (!reader.Tick(mailbox)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return reader.Tick(mailbox);
}

TEST_P(CrossMountDelivery, EveryRecordWholeOnceAndInEachWritersOrderOnEveryMount) {
    QUORVEL_REQUIRE_BED(*m_volume);
    const int writers = test::StressSize(4, 16);
    const int records = test::StressSize(500, 2000);
    // The owner's member mailbox, made and held through the first mount.
    FileHandle owner;
    ASSERT_EQ(OpenFile(dataDir(0) + "BOB.CMM", OpenMode::WriteEmptyExclusive, owner), kOk);
    ASSERT_EQ(owner.downgradeToShared(), kOk);

    const auto began = std::chrono::steady_clock::now();
    const int failed = test::RaceInChildren(writers, [&](int writer) {
        // Half the writers on each machine.
        const std::string data = dataDir(writer % 2);
        for (int sequence = 0; sequence < records; ++sequence) {
            if (!DeliverRecord(data, "BOB.CMM", DeliveryText(writer, sequence)).delivered())
                return false;
        }
        return true;
    });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_EQ(failed, 0) << "a delivery was reported failed";

    const int expected = writers * records;
    std::vector<std::pair<std::string, std::string>> views = {{"mount 0", dataDir(0) + "BOB.CMM"},
                                                              {"mount 1", dataDir(1) + "BOB.CMM"}};
    if (!m_volume->serverView().empty()) {
        views.emplace_back("the server", m_volume->serverView() + "DATA/BOB.CMM");
    }
    for (const auto& [view, path] : views) {
        SCOPED_TRACE(view);
        DeliveryReader reader(writers, records);
        ASSERT_TRUE(ReadUntilComplete(path, reader, expected));
        reader.ExpectEverything();
        EXPECT_EQ(reader.read(), expected);
    }
    std::printf("%s: %d writers on 2 mounts x %d records, all read whole in %.2f s\n",
                GetParam().name, writers, records, seconds);
}

// A reader that follows its mailbox, as a channel window does, reads a
// record from the other machine as soon as its delivery came back there,
// whatever its own client last heard of the file's end.
TEST_P(CrossMountDelivery, AFollowingReaderReadsTheOtherMountsRecordAtOnce) {
    QUORVEL_REQUIRE_BED(*m_volume);
    FileHandle owner;
    ASSERT_EQ(OpenFile(dataDir(0) + "BOB.CMM", OpenMode::WriteEmptyExclusive, owner), kOk);
    ASSERT_EQ(owner.downgradeToShared(), kOk);
    // A read past the client's end has to start below it, so none can be
    // made while the client holds the file as empty: a first record comes
    // through the reader's own mount, and its client knows of it.
    ASSERT_TRUE(DeliverRecord(dataDir(0), "BOB.CMM", "<Cy> first").delivered());
    ASSERT_EQ(ReadNextRecord(owner), "<Cy> first");
    owner.followAppends();
    ASSERT_TRUE(owner.followsAppends()) << "the file system refuses reads past its client";
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Reading at the end just before makes the client hold that end.
        ASSERT_EQ(ReadNextRecord(owner), std::nullopt);
        const std::int64_t before = owner.serverSize();
        const std::string text = "<Ann> line " + std::to_string(round);
        ASSERT_TRUE(DeliverRecord(dataDir(1), "BOB.CMM", text).delivered());
        EXPECT_EQ(owner.serverSize(), before + static_cast<std::int64_t>(text.size()) + 1);
        EXPECT_EQ(ReadNextRecord(owner), text);
    }
}

// Writers on both machines are killed at random in their deliveries and
// started again; nothing either machine reads may be garbage, and every
// record a writer saw come back must be there.
TEST_P(CrossMountDelivery, WritersKilledOnBothMountsLeaveNoGarbage) {
    QUORVEL_REQUIRE_BED(*m_volume);
    if (std::string_view(GetParam().name) == "CephFS") {
        // Measured here with ceph-fuse 16.2: after some hundred kills an
        // append lock is left granted to a writer that is gone, and every
        // later deliverer waits for it for good. Nothing of the program's
        // can release a lock the client keeps for a dead process.
        GTEST_SKIP() << "ceph-fuse keeps a lock of a writer killed at the wrong moment";
    }
    constexpr int kWriters = 4;
    const int kills = test::StressSize(60, 600);
    test::WriteBytes(dataDir(0) + "BOB.CMM", "");
    std::vector<std::unique_ptr<KilledWriter>> writers;
    writers.reserve(kWriters);
    for (int i = 0; i < kWriters; ++i) {
        writers.push_back(std::make_unique<KilledWriter>(dataDir(i % 2), i));
    }
    ProbeReader owner(dataDir(0) + "BOB.CMM");
    std::mt19937 random(20261225);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    for (int kill = 0; kill < kills; ++kill) {
        int victimTokens = 0;
        const int victim = static_cast<int>(random() % kWriters);
        for (auto& writer : writers) {
            const int tokens = static_cast<int>(random() % 4);
            writer->give(tokens);
            if (writer->index() == victim) victimTokens = tokens;
        }
        KilledWriter& doomed = *writers[static_cast<std::size_t>(victim)];
        ASSERT_TRUE(doomed.awaitReports(static_cast<int>(random()) % (victimTokens + 1)));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        doomed.kill();
        ASSERT_TRUE(owner.readArrived());
    }
    for (auto& writer : writers) EXPECT_TRUE(writer->finish());

    for (int mount = 0; mount < 2; ++mount) {
        SCOPED_TRACE("mount " + std::to_string(mount));
        ProbeReader reader(dataDir(mount) + "BOB.CMM");
        // What a cache held back arrives on a later look; garbage never may.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool complete = false;
        while (!complete && std::chrono::steady_clock::now() < deadline) {
            ASSERT_TRUE(reader.readArrived());
            complete = true;
            for (const auto& writer : writers) {
                for (const auto& [life, sequence] : writer->reported()) {
                    if (reader.lastOf(writer->index(), life) < sequence) complete = false;
                }
            }
            if (!complete) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(complete) << "a record a writer saw delivered is missing";
        if (mount == 0) {
            std::printf("%s: %d kills of %d writers on 2 mounts, %d records read whole\n",
                        GetParam().name, kills, kWriters, reader.count());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CrossMountDelivery, ::testing::ValuesIn(test::SharedEngines()),
                         test::EngineName());

}  // namespace
}  // namespace quorvel
