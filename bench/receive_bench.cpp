// What a burst of waiting records costs a channel window: one receive tick
// over a thousand records, and a hundred thousand read in as many runs as
// it takes, with the longest run (how long the window does not answer). The
// message area is drawn into a real text box, as the window draws it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <memory>

#include "channel/ui/recv_text_box.h"
#include "core/ui/codec.h"
#include "tests/channel/channel_fixture.h"

namespace {

using quorvel::ChannelWindow;
using quorvel::test::TempChatRoot;

QApplication& Application() {
    static int argc = 1;
    static std::array<char, 14> name{"quorvel_bench"};
    static std::array<char*, 2> argv{name.data(), nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv.data());
    return app;
}

// The fake port of the tests, but on the real clock, so the loop's time
// bound bites as it does in the program.
struct RealClockPort : quorvel::test::ScriptedPort {
    std::chrono::steady_clock::time_point SteadyNow() override {
        return std::chrono::steady_clock::now();
    }
};

// One signed-on copy with one channel window, as the tests' copies are.
struct RealClockCopy : quorvel::ChannelWindowOpener {
    RealClockPort port;
    quorvel::SignOnState state;
    quorvel::ProgramUnload program{state, port};
    quorvel::test::ScriptedDialogs dialogs;
    quorvel::ChannelRegistry host{state, port, *this, program, dialogs};
    std::unique_ptr<ChannelWindow> window;

    ~RealClockCopy() override {
        if (window) program.Remove(*window);
    }
    ChannelWindow& Open(const std::string& channelDir) {
        window = std::make_unique<ChannelWindow>(state, port, host, channelDir);
        program.Add(*window);
        static_cast<void>(window->Join());
        return *window;
    }
    void OpenChannelWindow(const std::string& /*channelDir*/) override {}
};

// Ann alone in a channel, her message area drawn into a text box.
class Burst {
  public:
    Burst() {
        quorvel::test::WriteBytes(m_install.root() + "Quorvel.Ini",
                                  "[Access]\r\nDirectory=" + m_chat.root() + "\r\n");
        quorvel::SignOnInputs inputs{
            m_install.root(), "Ann",
            quorvel::Platform{"Win32", [] {
                                  return quorvel::NetUser{"ann", "Default"};
                              }}};
        if (quorvel::SignOn(inputs, m_ann.port, m_ann.state) != quorvel::SignOnOutcome::SignedOn) {
            return;
        }
        std::string dir;
        std::string name = "General";
        struct NoWindow : quorvel::ChannelWindowOpener {
            void OpenChannelWindow(const std::string& /*channelDir*/) override {}
        } opener;
        quorvel::test::FakePort port;
        if (!quorvel::WindowOpened(
                quorvel::JoinChannel(m_chat.dataDir(), dir, name, port, opener))) {
            return;
        }
        m_window = &m_ann.Open(dir);
        std::string path = m_window->state().MailboxPath;
        std::replace(path.begin(), path.end(), '\\', '/');
        m_mailbox = m_chat.data(path);
        m_window->messageArea().SetListener([this] { Draw(); });
    }

    bool ready() const { return m_window != nullptr && m_window->joined(); }
    ChannelWindow& window() { return *m_window; }

    void Pile(int records) {
        std::string bytes;
        for (int i = 0; i < records; ++i) {
            bytes += quorvel::test::Record("<Bob> line " + std::to_string(i) + " " +
                                           std::string(20 + i % 60, 'x'));
        }
        std::ofstream(m_mailbox, std::ios::binary | std::ios::app) << bytes;
    }

  private:
    // What the channel window does when its message area changes.
    void Draw() {
        const quorvel::MessageArea& area = m_window->messageArea();
        const quorvel::MessageAreaChange change = area.ChangesSince(m_drawn);
        if (change.replaced) {
            m_box.ReplaceAll(quorvel::FromBytes(area.text()));
        } else {
            m_box.AppendAtEnd(quorvel::FromBytes(change.appended));
        }
        m_drawn = area.revision();
    }

    // The text box needs the application first.
    QApplication& m_application = Application();
    TempChatRoot m_chat;
    TempChatRoot m_install;
    RealClockCopy m_ann;
    ChannelWindow* m_window = nullptr;
    std::string m_mailbox;
    quorvel::RecvTextBox m_box;
    std::uint64_t m_drawn = 0;
};

void BM_ReceiveTickThousandWaiting(benchmark::State& state) {
    Burst burst;
    if (!burst.ready()) {
        state.SkipWithError("Ann cannot join");
        return;
    }
    int slicedTicks = 0;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        burst.Pile(1000);
        state.ResumeTiming();
        benchmark::DoNotOptimize(burst.window().ReceiveTick());
        if (burst.window().recordsWaiting()) ++slicedTicks;
        state.PauseTiming();
        // Whatever one tick left is read outside the figure.
        while (burst.window().recordsWaiting()) {
            benchmark::DoNotOptimize(burst.window().ReceiveTick());
        }
        state.ResumeTiming();
    }
    state.counters["ticks_not_done"] = slicedTicks;
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReceiveTickThousandWaiting)->Unit(benchmark::kMillisecond);

// The whole burst: total time, the longest single run, and the runs needed.
void BM_ReceiveHundredThousandWaiting(benchmark::State& state) {
    Burst burst;
    if (!burst.ready()) {
        state.SkipWithError("Ann cannot join");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double longestMs = 0;
    double runs = 0;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        burst.Pile(100000);
        state.ResumeTiming();
        do {
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(burst.window().ReceiveTick());
            const std::chrono::duration<double, std::milli> took = Clock::now() - start;
            longestMs = std::max(longestMs, took.count());
            ++runs;
        } while (burst.window().recordsWaiting());
    }
    state.counters["longest_run_ms"] = longestMs;
    state.counters["runs"] = benchmark::Counter(runs, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ReceiveHundredThousandWaiting)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
