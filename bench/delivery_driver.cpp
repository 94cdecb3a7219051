// Whole-program figures that Google Benchmark cannot take: how long a line
// takes from one process to another, and how soon a running quorv32
// answers a ping. Run by tools/bench, which prints them with the rest.
//
//   quorvel_delivery latency SAMPLES        engine: DeliverRecord to the line shown
//   quorvel_delivery send DATADIR MAILBOX SAMPLES GAP_US
//   quorvel_delivery ping DATADIR MAILBOX REPLY SAMPLES
//
// A sent line carries the moment DeliverRecord returned (CLOCK_MONOTONIC,
// which every process of the machine shares), so the receiver measures the
// whole way without a clock of its own in the sender.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_host.h"
#include "bench/figures.h"
#include "channel/channel_window.h"
#include "channel/control_message.h"
#include "core/channels/channel_store.h"
#include "core/session/signon.h"
#include "store/change_watch.h"
#include "store/store.h"
#include "tests/support/fake_port.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using bench::NowUs;
using bench::Percentile;

// One signed-on copy with one channel window, as the program's engine runs
// it; the timer and the watch are what the channel window's widget owns.
struct Receiver : ChannelWindowOpener {
    test::FakePort port;
    SignOnState state;
    bench::BenchHost host;
    std::unique_ptr<ChannelWindow> window;

    void OpenChannelWindow(const std::string& channelDir) override {
        window = std::make_unique<ChannelWindow>(state, port, host, channelDir);
        if (window->Join() != JoinOutcome::Joined) window.reset();
    }
};

// Latencies in milliseconds of samples lines sent by a child process to a
// receiver that runs TmrRecv's work on its timer, and with watch on a
// change too.
std::vector<double> MeasureDelivery(const test::TempChatRoot& chat, const char* self,
                                    const std::string& nickname, bool watch, int samples,
                                    int gapUs) {
    Receiver copy;
    Platform platform{"Win32", [nickname] { return NetUser{nickname, "Default"}; }};
    if (SignOn({chat.root(), nickname, platform}, copy.port, copy.state) !=
        SignOnOutcome::SignedOn) {
        return {};
    }
    std::string dirName;
    std::string longName = "Bench";
    if (!WindowOpened(JoinChannel(copy.state.dataDir, dirName, longName, copy.port, copy)) ||
        !copy.window) {
        return {};
    }
    ChannelWindow& window = *copy.window;
    std::vector<double> latencies;
    // One change of the message area may bring several lines; every line
    // newer than the last one seen is a sample.
    std::int64_t lastSent = 0;
    window.messageArea().SetListener([&] {
        const std::int64_t shown = NowUs();
        const std::string& text = window.messageArea().text();
        for (std::size_t at = text.find("t="); at != std::string::npos;
             at = text.find("t=", at + 2)) {
            const std::int64_t sent = std::stoll(text.substr(at + 2, 20));
            if (sent <= lastSent) continue;
            lastSent = sent;
            latencies.push_back(static_cast<double>(shown - sent) / 1000.0);
        }
        if (static_cast<int>(latencies.size()) >= samples) QCoreApplication::quit();
    });

    std::unique_ptr<ChangeWatch> changes;
    const auto tick = [&] {
        ChangeWatch::Run run(*changes);
        if (run.entered()) static_cast<void>(window.ReceiveTick());
    };
    changes = std::make_unique<ChangeWatch>(tick, nullptr);
    QTimer tmrRecv;
    tmrRecv.setInterval(kTmrRecvIntervalMs);
    QObject::connect(&tmrRecv, &QTimer::timeout, tick);
    tmrRecv.start();
    if (watch && !changes->Watch(NativePath(copy.state.dataDir + window.state().MailboxPath),
                                 WatchKind::Contents)) {
        static_cast<void>(std::fprintf(stderr, "the mailbox cannot be watched\n"));
    }

    const pid_t sender = fork();
    if (sender == 0) {
        execl(self, self, "send", copy.state.dataDir.c_str(), window.state().MailboxPath.c_str(),
              std::to_string(samples).c_str(), std::to_string(gapUs).c_str(), nullptr);
        _exit(127);
    }
    QTimer::singleShot(samples * (gapUs / 1000 + 1000) + 10000, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    int status = 0;
    waitpid(sender, &status, 0);
    window.messageArea().SetListener(nullptr);
    window.Leave();
    SignOff(copy.state, copy.port);
    return latencies;
}

int Send(const std::string& dataDir, const std::string& mailbox, int samples, int gapUs) {
    // Random gaps put the lines at every phase of the receiver's timer.
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> gap(gapUs / 10, gapUs);
    for (int i = 0; i < samples; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(gap(random)));
        // The moment is taken just after the line's bytes are there: the
        // record that carries it is the one written, in the same call.
        const std::int64_t when = NowUs();
        if (!DeliverRecord(dataDir, mailbox, "<Ann> t=" + std::to_string(when)).error.ok()) {
            return 1;
        }
    }
    return 0;
}

// Pings a running copy through its member mailbox and waits for the answer
// to land in the reply mailbox; prints the median in milliseconds.
int Ping(const std::string& dataDir, const std::string& mailbox, const std::string& reply,
         int samples) {
    const std::string replyFile = NativePath(dataDir + reply);
    const int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, replyFile.c_str(), IN_MODIFY) < 0) return 1;
    // The answer is looked for as a channel window looks for a line: on a
    // network file system past this client's cache, which may go on giving
    // the size it last heard for a second or so.
    FileHandle replyBox;
    if (OpenFile(replyFile, OpenMode::ReadText, replyBox) != kOk) return 1;
    replyBox.followAppends();
    std::vector<double> answered;
    // Waiting a random part of a whole receive interval after each answer
    // keeps the next ping from arriving at the same phase of the timer.
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> gap(1000, kTmrRecvIntervalMs * 1000);
    for (int i = 0; i < samples; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(gap(random)));
        // One look sees a few kilobytes past where it starts: the end is
        // where a look from it finds nothing more.
        std::int64_t before = replyBox.position();
        std::int64_t seen = replyBox.serverSize();
        for (; seen > before; seen = replyBox.serverSize()) {
            before = seen;
            replyBox.seek(before);
        }
        if (seen < 0) return 1;
        const std::int64_t start = NowUs();
        if (!DeliverRecord(dataDir, mailbox, PingRecord(reply, "Bench")).error.ok()) return 1;
        // The answer may come through another mount of the share, which
        // raises no notification here: the size is then asked of the server
        // every few milliseconds as well.
        for (;;) {
            pollfd wait{fd, POLLIN, 0};
            if (poll(&wait, 1, 2) > 0) {
                std::array<char, 4096> events{};
                // Only drained: the size below says whether the answer came.
                [[maybe_unused]] const ssize_t drained = read(fd, events.data(), events.size());
            }
            if (replyBox.serverSize() > before) break;
            if (NowUs() - start > 5000000) return 2;
        }
        answered.push_back(static_cast<double>(NowUs() - start) / 1000.0);
    }
    std::printf("%.2f %.2f\n", Percentile(answered, 0.5), Percentile(answered, 0.9));
    close(fd);
    return 0;
}

int Latency(const char* self, int samples) {
    test::TempChatRoot chat;
    const std::vector<double> watched = MeasureDelivery(chat, self, "Bob", true, samples, 20000);
    const std::vector<double> timed =
        MeasureDelivery(chat, self, "Cid", false, std::max(10, samples / 5), 700000);
    if (watched.empty() || timed.empty()) return 1;
    const double p50w = Percentile(watched, 0.5);
    const double p99w = Percentile(watched, 0.99);
    const double p50t = Percentile(timed, 0.5);
    const double p99t = Percentile(timed, 0.99);
    std::printf("%-44s %12s %12s %8s\n", "line delivered -> shown (ms)", "timer alone", "notified",
                "ratio");
    std::printf("%-44s %12.2f %12.3f %7.0fx\n", "  p50", p50t, p50w, p50t / p50w);
    std::printf("%-44s %12.2f %12.3f %7.0fx\n", "  p99", p99t, p99w, p99t / p99w);
    std::printf("%-44s %12zu %12zu\n", "  samples", timed.size(), watched.size());
    return 0;
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "latency";
    if (mode == "send" && argc == 6) {
        return quorvel::Send(argv[2], argv[3], std::stoi(argv[4]), std::stoi(argv[5]));
    }
    if (mode == "ping" && argc == 6) {
        return quorvel::Ping(argv[2], argv[3], argv[4], std::stoi(argv[5]));
    }
    if (mode == "latency") {
        QCoreApplication application(argc, argv);
        return quorvel::Latency(argv[0], argc > 2 ? std::stoi(argv[2]) : 200);
    }
    static_cast<void>(
        std::fprintf(stderr, "usage: %s latency [SAMPLES] | send ... | ping ...\n", argv[0]));
    return 2;
}
