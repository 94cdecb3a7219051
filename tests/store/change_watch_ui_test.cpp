#include "store/change_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/qt_app.h"

namespace quorvel {
namespace {

class ChangeWatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = "/tmp/quorvel-watch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_file = m_dir + "/BOX.CMM";
        Append("");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void Append(const std::string& bytes) const {
        const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

    // Lets the event loop deliver what the kernel has queued already: every
    // write of a test is made before this, so nothing arrives later.
    static void Drain() {
        for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
    }

    // Processes events until done() or a generous bound; true when done.
    static bool ProcessUntil(const std::function<bool()>& done) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done() && elapsed.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return done();
    }

    std::string m_dir;
    std::string m_file;
};

TEST_F(ChangeWatchTest, ABurstOfAppendsRunsTheTickOnce) {
    QObject owner;
    int runs = 0;
    ChangeWatch* watch = nullptr;
    watch = new ChangeWatch(
        [&] {
            ChangeWatch::Run run(*watch);
            if (run.entered()) ++runs;
        },
        &owner);
    ASSERT_TRUE(watch->Watch(m_file, WatchKind::Contents));

    for (int i = 0; i < 50; ++i) Append("x");
    ASSERT_TRUE(ProcessUntil([&] { return runs > 0; }));
    Drain();
    EXPECT_EQ(runs, 1);

    // A later change runs it again.
    Append("y");
    ASSERT_TRUE(ProcessUntil([&] { return runs > 1; }));
    Drain();
    EXPECT_EQ(runs, 2);
}

TEST_F(ChangeWatchTest, AChangeDuringARunIsRunAfterItNotInsideIt) {
    QObject owner;
    int depth = 0;
    int deepest = 0;
    int runs = 0;
    ChangeWatch* watch = nullptr;
    std::function<void()> duringFirstRun;
    watch = new ChangeWatch(
        [&] {
            ChangeWatch::Run run(*watch);
            if (!run.entered()) return;
            ++runs;
            ++depth;
            deepest = std::max(deepest, depth);
            // A modal of the tick: a nested event loop while the tick is on
            // the stack, in which the file changes again.
            if (auto nested = std::exchange(duringFirstRun, nullptr)) nested();
            --depth;
        },
        &owner);
    ASSERT_TRUE(watch->Watch(m_file, WatchKind::Contents));
    duringFirstRun = [&] {
        Append("inside");
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(runs, 1);
    };

    Append("first");
    ASSERT_TRUE(ProcessUntil([&] { return runs >= 2; }));
    Drain();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(deepest, 1);
}

TEST_F(ChangeWatchTest, ADirectoryWatchSeesNamesButNotReadsOrOpens) {
    QObject owner;
    int runs = 0;
    ChangeWatch* watch = nullptr;
    watch = new ChangeWatch(
        [&] {
            ChangeWatch::Run run(*watch);
            if (run.entered()) ++runs;
        },
        &owner);
    ASSERT_TRUE(watch->Watch(m_dir, WatchKind::Names));

    // The ticks themselves open the files they read for writing and close
    // them; that must not set off another run, or a tick would feed itself.
    const int fd = ::open(m_file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::close(fd);
    Append("record");
    Drain();
    EXPECT_EQ(runs, 0);

    const std::string made = m_dir + "/ANN.CMM";
    ::close(::open(made.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(ProcessUntil([&] { return runs == 1; }));
    std::filesystem::rename(made, m_dir + "/BOB.CMM");
    ASSERT_TRUE(ProcessUntil([&] { return runs == 2; }));
}

TEST_F(ChangeWatchTest, AnOverflowedQueueRunsTheTickAndTheWatchGoesOn) {
    QObject owner;
    int runs = 0;
    ChangeWatch* watch = nullptr;
    watch = new ChangeWatch(
        [&] {
            ChangeWatch::Run run(*watch);
            if (run.entered()) ++runs;
        },
        &owner);
    ASSERT_TRUE(watch->Watch(m_dir, WatchKind::Names));

    // More distinct names than the kernel queues by default (16384): the
    // queue overflows and the changes it dropped must still be looked at.
    for (int i = 0; i < 17000; ++i) {
        const std::string name = m_dir + "/F" + std::to_string(i);
        ::close(::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    }
    ASSERT_TRUE(ProcessUntil([&] { return runs > 0; }));
    Drain();
    EXPECT_EQ(runs, 1);

    std::filesystem::remove(m_dir + "/F0");
    ASSERT_TRUE(ProcessUntil([&] { return runs > 1; }));
}

TEST_F(ChangeWatchTest, APathThatCannotBeWatchedSaysSoAndNeverRuns) {
    QObject owner;
    int runs = 0;
    ChangeWatch watch([&] { ++runs; }, &owner);
    EXPECT_FALSE(watch.Watch(m_dir + "/GONE.CMM", WatchKind::Contents));
    EXPECT_FALSE(watch.watching());
    Append("x");
    Drain();
    EXPECT_EQ(runs, 0);
}

TEST_F(ChangeWatchTest, AStoppedWatchNoLongerRuns) {
    QObject owner;
    int runs = 0;
    ChangeWatch watch([&] { ++runs; }, &owner);
    ASSERT_TRUE(watch.Watch(m_file, WatchKind::Contents));
    Append("x");
    watch.Stop();
    Drain();
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace quorvel
