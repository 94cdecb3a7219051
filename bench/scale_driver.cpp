// How Quorvel's ticks grow with the number of copies on one chat root.
// Every copy is signed on in this one process, with its channel list and
// lobby and three channel windows, and every tick runs on a simulated clock
// at its window timer's interval: what the copies would do in that many
// seconds (after five seconds of start that are not counted), run back to
// back. Run by tools/bench.
//
//   quorvel_scale [SECONDS [COPIES...]]     defaults: 4 seconds, 10 50 200 copies
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_host.h"
#include "channel/channel_window.h"
#include "core/channels/channel_store.h"
#include "core/session/signon.h"
#include "lobby/channel_list.h"
#include "lobby/lobby_list.h"
#include "store/sys_calls.h"
#include "tests/support/fake_port.h"
#include "tests/support/sys_call_filter.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;

enum class Tick { ChannelList, Lobby, Receive, Members, Info, Say };
constexpr std::size_t kTickKinds = 5;  // Say is traffic, not a tick
constexpr std::array<const char*, kTickKinds> kTickNames = {
    "TmrChanl channel list", "TmrNames lobby", "TmrRecv receive", "TmrNames members",
    "TmrInfo information"};
constexpr std::array<int, kTickKinds> kIntervalsMs = {kChannelListIntervalMs, kLobbyIntervalMs,
                                                      kTmrRecvIntervalMs, kTmrNamesIntervalMs,
                                                      kTmrInfoIntervalMs};
constexpr int kChannelsJoined = 3;
// The first simulated seconds are run but not counted: every copy's scans
// read everything once when they start, and what is measured is the copies
// left running.
constexpr std::int64_t kWarmUpUs = 5000000;
// Each copy says a line now and then, at random, about every this many ms.
constexpr int kSayEveryMs = 20000;

// One copy of the program as its engine runs it, without widgets.
struct SimCopy : ChannelWindowOpener {
    test::FakePort port;
    SignOnState state;
    bench::BenchHost host;
    ChannelList channels;
    LobbyList lobby;
    std::vector<std::unique_ptr<ChannelWindow>> windows;

    void OpenChannelWindow(const std::string& channelDir) override {
        auto window = std::make_unique<ChannelWindow>(state, port, host, channelDir);
        if (window->Join() == JoinOutcome::Joined) windows.push_back(std::move(window));
    }
};

struct Event {
    std::int64_t atUs;
    std::size_t copy;
    std::size_t window;  // which channel window; unused by the lobby's ticks
    Tick tick;
    bool operator>(const Event& other) const { return atUs > other.atUs; }
};

struct SizeFigures {
    int copies = 0;
    int channels = 0;
    double membersPerChannel = 0;
    int lobbyEntries = 0;  // what one lobby tick reads: the list holds at most 100
    std::array<double, kTickKinds> medianUs{};
    std::array<double, kTickKinds> ticksPerSecond{};
    double busyMsPerSecond = 0;  // engine time of every copy, per simulated second
    std::array<double, kTickKinds> callsPerTick{};
    // What the file server would see from every copy, per simulated second.
    double callsPerSecond = 0;
    double opensPerSecond = 0;
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

// Runs one tick of a copy, or says its line.
void RunTick(SimCopy& copy, const Event& event) {
    // The copy's clock is the simulated one, for what its scans keep and
    // for its windows' paces.
    copy.port.steadyNow = Clock::time_point{} + std::chrono::microseconds(event.atUs);
    const ScanPass pass{copy.port.steadyNow, false};
    switch (event.tick) {
        case Tick::ChannelList:
            static_cast<void>(copy.channels.RefreshChannelList(copy.state.dataDir, 1, pass));
            return;
        case Tick::Lobby:
            static_cast<void>(copy.lobby.RefreshLobby(copy.state.dataDir,
                                                      copy.state.rights.SeesHidden(), -1, pass));
            return;
        case Tick::Receive:
            static_cast<void>(copy.windows[event.window]->ReceiveTick());
            return;
        case Tick::Members:
            static_cast<void>(copy.windows[event.window]->NamesTick());
            return;
        case Tick::Info:
            static_cast<void>(copy.windows[event.window]->InfoTick());
            return;
        case Tick::Say:
            static_cast<void>(
                copy.windows[event.window]->PressEnter("a line from " + copy.state.nickname));
            return;
    }
}

using Copies = std::vector<std::unique_ptr<SimCopy>>;
using Timeline = std::priority_queue<Event, std::vector<Event>, std::greater<>>;

// Signs size copies on, each joining joined of the channels; false when one
// could not sign on.
bool SignOnCopies(const test::TempChatRoot& chat, int size, int channels, int joined,
                  Copies& copies) {
    for (int i = 0; i < size; ++i) {
        auto copy = std::make_unique<SimCopy>();
        const std::string nick = "User" + std::to_string(i);
        Platform platform{"Win32", [nick] { return NetUser{nick, "Default"}; }};
        if (SignOn({chat.root(), nick, platform}, copy->port, copy->state) !=
            SignOnOutcome::SignedOn) {
            static_cast<void>(std::fprintf(stderr, "%s could not sign on\n", nick.c_str()));
            return false;
        }
        // Copies spread over the channels, each in joined different ones.
        for (int j = 0; j < joined; ++j) {
            std::string dirName;
            std::string longName = "Room " + std::to_string((i + j * 7) % channels);
            if (!WindowOpened(
                    JoinChannel(copy->state.dataDir, dirName, longName, copy->port, *copy))) {
                static_cast<void>(
                    std::fprintf(stderr, "%s could not join %s\n", nick.c_str(), longName.c_str()));
                return false;
            }
        }
        copies.push_back(std::move(copy));
    }

    return true;
}

// Every timer starts at its own phase, as windows opened one after another
// do. Gives the number of channel windows.
int StartTimers(const Copies& copies, std::mt19937& random, Timeline& timeline) {
    int windows = 0;
    for (std::size_t c = 0; c < copies.size(); ++c) {
        const auto phase = [&](int intervalMs) {
            return std::uniform_int_distribution<std::int64_t>(0, intervalMs * 1000LL)(random);
        };
        timeline.push({phase(kChannelListIntervalMs), c, 0, Tick::ChannelList});
        timeline.push({phase(kLobbyIntervalMs), c, 0, Tick::Lobby});
        for (std::size_t w = 0; w < copies[c]->windows.size(); ++w) {
            ++windows;
            timeline.push({phase(kTmrRecvIntervalMs), c, w, Tick::Receive});
            timeline.push({phase(kTmrNamesIntervalMs), c, w, Tick::Members});
            timeline.push({phase(kTmrInfoIntervalMs), c, w, Tick::Info});
            timeline.push({phase(kSayEveryMs * kChannelsJoined), c, w, Tick::Say});
        }
    }
    return windows;
}

struct TickTimes {
    std::array<std::vector<double>, kTickKinds> took;
    std::array<std::uint64_t, kTickKinds> calls{};
    Clock::duration busy{};
};

void SumUp(const TickTimes& times, const SysCallFilter& counted, double seconds,
           const Copies& copies, SizeFigures& figures) {
    const auto& took = times.took;
    const auto& calls = times.calls;
    for (std::size_t k = 0; k < kTickKinds; ++k) {
        figures.medianUs[k] = Median(took[k]);
        figures.ticksPerSecond[k] = static_cast<double>(took[k].size()) / seconds;
        figures.callsPerTick[k] =
            took[k].empty() ? 0
                            : static_cast<double>(calls[k]) / static_cast<double>(took[k].size());
    }
    figures.busyMsPerSecond =
        std::chrono::duration<double, std::milli>(times.busy).count() / seconds;
    figures.callsPerSecond = static_cast<double>(counted.total()) / seconds;
    figures.opensPerSecond = static_cast<double>(counted.count(SysCall::OpenAt)) / seconds;
    for (const auto& copy : copies) {
        figures.lobbyEntries = std::max(figures.lobbyEntries, copy->lobby.LobbyCount());
    }
}

SizeFigures Simulate(int size, double seconds) {
    SizeFigures figures;
    figures.copies = size;
    // Enough channels for every copy to have its three windows open.
    figures.channels = std::clamp(size / 5, kChannelsJoined, kMaxChannelEntries - 1);
    const int joined = std::min(kChannelsJoined, figures.channels);
    test::TempChatRoot chat;
    Copies copies;
    if (!SignOnCopies(chat, size, figures.channels, joined, copies)) return figures;

    std::mt19937 random(std::random_device{}());
    Timeline timeline;
    const int windows = StartTimers(copies, random, timeline);
    figures.membersPerChannel = static_cast<double>(windows) / figures.channels;

    TickTimes times;
    auto& took = times.took;
    auto& calls = times.calls;
    Clock::duration& busy = times.busy;
    // Every system call of the store from here on is counted, and passed on.
    SysCallFilter counted;
    const ScopedSysCalls counting(counted);
    const auto endUs = kWarmUpUs + static_cast<std::int64_t>(seconds * 1e6);
    bool warm = false;
    while (!timeline.empty() && timeline.top().atUs < endUs) {
        Event event = timeline.top();
        timeline.pop();
        SimCopy& copy = *copies[event.copy];
        if (!warm && event.atUs >= kWarmUpUs) {
            warm = true;
            counted.reset();
            times = TickTimes{};
        }
        const std::uint64_t callsBefore = counted.total();
        const Clock::time_point start = Clock::now();
        RunTick(copy, event);
        const Clock::duration spent = Clock::now() - start;
        const std::uint64_t tickCalls = counted.total() - callsBefore;
        busy += spent;
        if (event.tick == Tick::Say) {
            event.atUs += std::uniform_int_distribution<std::int64_t>(
                1000, 2000LL * kSayEveryMs * kChannelsJoined)(random);
        } else {
            const auto kind = static_cast<std::size_t>(event.tick);
            took[kind].push_back(std::chrono::duration<double, std::micro>(spent).count());
            calls[kind] += tickCalls;
            event.atUs += kIntervalsMs[kind] * 1000LL;
        }
        timeline.push(event);
    }
    SumUp(times, counted, seconds, copies, figures);

    for (auto& copy : copies) {
        for (auto& window : copy->windows) window->Leave();
        SignOff(copy->state, copy->port);
    }
    return figures;
}

void PrintRow(const char* label, const std::vector<SizeFigures>& sizes,
              double (*value)(const SizeFigures&), const char* format) {
    std::printf("%-44s", label);
    for (const SizeFigures& size : sizes) std::printf(format, value(size));
    std::printf("\n");
}

void Print(const std::vector<SizeFigures>& sizes, double seconds) {
    std::printf("%-44s", "copies on one chat root");
    for (const SizeFigures& size : sizes) std::printf(" %12d", size.copies);
    std::printf("\n");
    PrintRow(
        "  channels", sizes, [](const SizeFigures& s) { return double(s.channels); }, " %12.0f");
    PrintRow(
        "  members per channel", sizes, [](const SizeFigures& s) { return s.membersPerChannel; },
        " %12.1f");
    std::printf("%-44s\n", "one tick, median (us)");
    for (std::size_t k = 0; k < kTickKinds; ++k) {
        std::printf("  %-42s", kTickNames[k]);
        for (const SizeFigures& size : sizes) std::printf(" %12.1f", size.medianUs[k]);
        std::printf("\n");
    }
    // A scan's cost over what it read: flat when a scan grows only with
    // what there is to list.
    PrintRow(
        "  channel list, per channel", sizes,
        [](const SizeFigures& s) { return s.medianUs[0] / s.channels; }, " %12.1f");
    PrintRow(
        "  lobby, per entry read", sizes,
        [](const SizeFigures& s) { return s.medianUs[1] / std::max(1, s.lobbyEntries); },
        " %12.1f");
    PrintRow(
        "  members, per member", sizes,
        [](const SizeFigures& s) { return s.medianUs[3] / s.membersPerChannel; }, " %12.1f");
    PrintRow(
        "engine busy, all copies (ms per second)", sizes,
        [](const SizeFigures& s) { return s.busyMsPerSecond; }, " %12.1f");
    PrintRow(
        "  per copy", sizes, [](const SizeFigures& s) { return s.busyMsPerSecond / s.copies; },
        " %12.2f");
    std::printf("%-44s\n", "system calls of one tick, mean");
    for (std::size_t k = 0; k < kTickKinds; ++k) {
        std::printf("  %-42s", kTickNames[k]);
        for (const SizeFigures& size : sizes) std::printf(" %12.1f", size.callsPerTick[k]);
        std::printf("\n");
    }
    PrintRow(
        "system calls per second, all copies", sizes,
        [](const SizeFigures& s) { return s.callsPerSecond; }, " %12.0f");
    PrintRow(
        "  per copy", sizes, [](const SizeFigures& s) { return s.callsPerSecond / s.copies; },
        " %12.0f");
    PrintRow(
        "  opens per second per copy", sizes,
        [](const SizeFigures& s) { return s.opensPerSecond / s.copies; }, " %12.0f");
    std::printf("%-44s %12.0f simulated seconds per size\n", "", seconds);
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    // Every copy holds its personal mailbox and a mailbox per channel open.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        static_cast<void>(setrlimit(RLIMIT_NOFILE, &files));
    }
    const double seconds = argc > 1 ? std::stod(argv[1]) : 4.0;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::stoi(argv[i]));
    if (sizes.empty()) sizes = {10, 50, 200};
    std::vector<quorvel::SizeFigures> figures;
    for (const int size : sizes) {
        figures.push_back(quorvel::Simulate(size, seconds));
        if (figures.back().medianUs[0] == 0) return 1;
    }
    quorvel::Print(figures, seconds);
    return 0;
}
