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

#include "store/store.h"
#include "tests/store/delivery_text.h"
#include "tests/support/stress_size.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::DeliveryReader;
using test::DeliveryText;
using test::TempChatRoot;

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
