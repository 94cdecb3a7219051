// Many copies deliver into one member mailbox at once while its owner reads
// it on its own tick, as a busy channel does.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/store.h"
#include "tests/support/stress_size.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::TempChatRoot;

// The text writer sends as its record number sequence. Its length is
// chosen per record, with the two ends of the range, 0 and 255, among
// them; every record that has a first byte names its writer there, and the
// rest are bytes of every value (NUL, ESC and SUB included), so a record
// made of pieces of others, or one read in the wrong order, never matches.
std::string DeliveryText(int writer, int sequence) {
    std::mt19937 random(static_cast<unsigned>(writer * 1000003 + sequence));
    std::size_t length = 0;
    switch (sequence % 50) {
        case 0:
            length = 0;
            break;
        case 1:
            length = kMaxRecordText;
            break;
        case 2:
            length = 1;
            break;
        default:
            length = 1 + random() % kMaxRecordText;
            break;
    }
    std::string text(length, '\0');
    if (length == 0) return text;
    text[0] = static_cast<char>(writer);
    for (std::size_t i = 1; i < length; ++i) text[i] = static_cast<char>(random() & 0xFF);
    return text;
}

// The owner's side: reads what has arrived and checks each record against
// what its writer sent next. A zero-length record carries no writer, so
// those are only counted: every writer's zero-length records must all
// arrive, somewhere.
class DeliveryReader {
  public:
    DeliveryReader(int writers, int records) : m_next(writers, 0), m_records(records) {}

    // One tick of the owner; false at the first record that is not whole,
    // from nobody, or out of its writer's order.
    bool Tick(FileHandle& mailbox) {
        mailbox.revalidate();
        while (std::optional<std::string> record = ReadNextRecord(mailbox)) {
            if (record->empty()) {
                ++m_zeroLength;
                continue;
            }
            const auto writer = static_cast<unsigned char>(record->front());
            if (writer >= m_next.size()) {
                ADD_FAILURE() << "record of " << record->size() << " bytes from nobody";
                return false;
            }
            int& next = m_next[writer];
            SkipZeroLength(writer, next);
            if (next >= m_records || *record != DeliveryText(writer, next)) {
                ADD_FAILURE() << "writer " << static_cast<int>(writer) << ": a record of "
                              << record->size() << " bytes where record " << next << " was due";
                return false;
            }
            ++next;
            ++m_read;
        }
        return true;
    }

    // After the last tick: every writer's records all read.
    void ExpectEverything() {
        for (std::size_t writer = 0; writer < m_next.size(); ++writer) {
            SkipZeroLength(static_cast<int>(writer), m_next[writer]);
            EXPECT_EQ(m_next[writer], m_records) << "writer " << writer;
        }
        EXPECT_EQ(m_zeroLength, m_skipped) << "zero-length records";
    }

    int read() const { return m_read + m_zeroLength; }

  private:
    // The zero-length records a writer sent before its next one with a
    // text were counted where they arrived.
    void SkipZeroLength(int writer, int& next) {
        while (next < m_records && DeliveryText(writer, next).empty()) {
            ++next;
            ++m_skipped;
        }
    }

    std::vector<int> m_next;
    int m_records;
    int m_read = 0;
    int m_zeroLength = 0;
    int m_skipped = 0;
};

TEST(ConcurrentDelivery, OwnerReadsEveryRecordOnceWholeAndInEachWritersOrder) {
    const int writers = test::StressSize(8, 16);
    const int records = test::StressSize(2000, 10000);
    TempChatRoot root;
    const std::string path = root.data("TALK.CNL/BOB.CMM");
    ASSERT_EQ(MakeDirectory(root.data("TALK.CNL")), kOk);
    // The owner holds its mailbox as a channel window does.
    FileHandle mailbox;
    ASSERT_EQ(OpenFile(path, OpenMode::WriteEmptyExclusive, mailbox), kOk);
    ASSERT_EQ(mailbox.downgradeToShared(), kOk);

    // The writers start together when the gate closes; the owner knows they
    // are all through when the last of them closes its end of the other pipe.
    std::array<int, 2> gate{};
    std::array<int, 2> running{};
    ASSERT_EQ(pipe(gate.data()), 0);
    ASSERT_EQ(pipe(running.data()), 0);
    std::vector<pid_t> children;
    for (int writer = 0; writer < writers; ++writer) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(gate[1]);
            close(running[0]);
            char c = 0;
            while (read(gate[0], &c, 1) > 0) {
            }
            for (int sequence = 0; sequence < records; ++sequence) {
                if (!DeliverRecord(root.dataDir(), "TALK.CNL\\BOB.CMM",
                                   DeliveryText(writer, sequence))
                         .delivered()) {
                    _exit(1);
                }
            }
            _exit(0);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    close(gate[0]);
    close(running[1]);
    const auto began = std::chrono::steady_clock::now();
    close(gate[1]);

    DeliveryReader owner(writers, records);
    bool whole = true;
    for (bool through = false; whole && !through;) {
        // The owner's tick: short, so that it reads while they write.
        pollfd done{running[0], POLLIN, 0};
        through = poll(&done, 1, 1) > 0;
        whole = owner.Tick(mailbox);
    }
    close(running[0]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a delivery failed";
    }
    ASSERT_TRUE(whole);
    ASSERT_TRUE(owner.Tick(mailbox));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    owner.ExpectEverything();
    EXPECT_EQ(owner.read(), writers * records);
    EXPECT_EQ(mailbox.position(), mailbox.size());
    std::printf("%d writers x %d records: %d read in %.2f s, %.0f records/s\n", writers, records,
                owner.read(), seconds, owner.read() / seconds);
}

}  // namespace
}  // namespace quorvel
