// What one idle copy costs the file server: the file-system calls per second
// of its scans (channel list, lobby, and the member list and information
// refresh of each open channel window) at their timers' rates, the scans as
// they were (every file opened and read at every tick) against the scans
// that read only what changed. Both run in this process on one chat root,
// counted by the store's counting table. Run by tools/bench.
//
//   quorvel_scans [USERS CHANNELS WINDOWS MEMBERS]    default 50 20 3 20
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_host.h"
#include "bench/literal_scans.h"
#include "channel/channel_window.h"
#include "core/session/signon.h"
#include "lobby/channel_list.h"
#include "lobby/lobby_list.h"
#include "store/store.h"
#include "tests/support/fake_port.h"
#include "tests/support/sys_call_filter.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::Record;
using test::WriteBytes;

// The timers' intervals.
constexpr double kChannelListMs = kChannelListIntervalMs;
constexpr double kLobbyMs = kLobbyIntervalMs;
constexpr double kMemberListMs = 800;
constexpr double kInformationMs = 1000;

// Ticks counted per scan, after the warm-up ticks that let a cache settle.
constexpr int kWarmUpTicks = 3;
constexpr int kCountedTicks = 20;

struct Calls {
    double opens = 0;
    double reads = 0;
    double stats = 0;
    double listings = 0;
    double total = 0;

    Calls& operator+=(const Calls& other) {
        opens += other.opens;
        reads += other.reads;
        stats += other.stats;
        listings += other.listings;
        total += other.total;
        return *this;
    }
};

// Calls per second of tick run every intervalMs, each instance times.
Calls PerSecond(const std::function<void()>& tick, double intervalMs, int instances) {
    for (int i = 0; i < kWarmUpTicks; ++i) tick();
    SysCallFilter counter;
    {
        ScopedSysCalls counting(counter);
        for (int i = 0; i < kCountedTicks; ++i) tick();
    }
    const double scale = 1000.0 / intervalMs * instances / kCountedTicks;
    auto of = [&](std::initializer_list<SysCall> kinds) {
        double sum = 0;
        for (SysCall kind : kinds) sum += static_cast<double>(counter.count(kind));
        return sum * scale;
    };
    Calls calls;
    calls.opens = of({SysCall::OpenAt});
    calls.reads = of({SysCall::Pread});
    calls.stats = of({SysCall::Fstat, SysCall::FstatAt, SysCall::Statx, SysCall::Fstatfs});
    calls.listings = of({SysCall::GetDents});
    calls.total = static_cast<double>(counter.total()) * scale;
    return calls;
}

std::string Number(int value, int width) {
    std::string text = std::to_string(value);
    return std::string(static_cast<std::size_t>(width) - std::min<std::size_t>(text.size(), width),
                       '0') +
           text;
}

void PrintRow(const char* what, double literal, double cached) {
    if (cached > 0) {
        std::printf("%-44s %12.1f %12.1f %7.1fx\n", what, literal, cached, literal / cached);
    } else {
        std::printf("%-44s %12.1f %12.1f %8s\n", what, literal, cached, literal > 0 ? "inf" : "-");
    }
}

// The others, signed on: each holds his personal mailbox open, shared.
// False when one cannot be held.
bool HoldOthers(const test::TempChatRoot& chat, int users, std::vector<FileHandle>& held,
                std::vector<std::string>& names) {
    const std::string dataDir = chat.dataDir();
    for (int i = 1; i < users; ++i) {
        const std::string nick = "User" + Number(i, 2);
        const std::string file = "USER" + Number(i, 2) + ".CMM";
        names.push_back(file);
        WriteBytes(chat.data(file), Record("user" + Number(i, 2) + " (Win32)") + Record(nick));
        held.emplace_back();
        if (OpenFile(DataPath{dataDir, file}, OpenMode::SharedReadWrite, held.back()) != kOk) {
            static_cast<void>(std::fprintf(stderr, "cannot hold %s\n", file.c_str()));
            return false;
        }
    }
    return true;
}

// The channel directories with their information files; false when one
// cannot be made.
bool MakeChannels(const test::TempChatRoot& chat, int channels,
                  std::vector<std::string>& channelDirs) {
    const std::string dataDir = chat.dataDir();
    for (int c = 1; c <= channels; ++c) {
        const std::string dir = "CHAN" + Number(c, 2) + ".CNL";
        channelDirs.push_back(dir);
        if (MakeDirectory(DataPath{dataDir, dir}) != kOk) return false;
        WriteBytes(chat.data(dir + "/LONGNAME.ID"), Record("Channel " + Number(c, 2)));
        WriteBytes(chat.data(dir + "/INFO.ID"),
                   Record("Topic of channel " + Number(c, 2)) + Record("") + std::string(2, '\0'));
    }
    return true;
}

// The members of the channels this copy has open, each holding his
// member mailbox as his window does. False when one cannot be held.
bool HoldMembers(const std::string& dataDir, int windows, int members,
                 const std::vector<std::string>& channelDirs, const std::vector<std::string>& names,
                 std::vector<FileHandle>& held) {
    for (int w = 0; w < windows && w < static_cast<int>(channelDirs.size()); ++w) {
        for (int m = 0; m + 1 < members && m < static_cast<int>(names.size()); ++m) {
            const std::string path = channelDirs[static_cast<std::size_t>(w)] + "\\" +
                                     names[static_cast<std::size_t>(m)];
            held.emplace_back();
            if (OpenFile(DataPath{dataDir, path}, OpenMode::SharedReadWrite, held.back()) != kOk) {
                return false;
            }
        }
    }
    return true;
}

struct Kind {
    const char* name;
    std::function<void()> literal;
    std::function<void()> cached;
    double intervalMs;
    int instances;
};

void PrintCalls(const std::vector<Kind>& kinds, int users, int channels, int windows, int members) {
    std::printf(
        "One idle copy: %d signed-on users, %d channels, %d channel windows of %d members\n", users,
        channels, windows, members);
    std::printf("%-44s %12s %12s %8s\n", "file-system calls per second", "every file", "changed",
                "ratio");
    Calls literalTotal;
    Calls cachedTotal;
    for (const Kind& kind : kinds) {
        const Calls literal = PerSecond(kind.literal, kind.intervalMs, kind.instances);
        const Calls cached = PerSecond(kind.cached, kind.intervalMs, kind.instances);
        literalTotal += literal;
        cachedTotal += cached;
        PrintRow((std::string("  ") + kind.name).c_str(), literal.total, cached.total);
    }
    PrintRow("opens", literalTotal.opens, cachedTotal.opens);
    PrintRow("reads", literalTotal.reads, cachedTotal.reads);
    PrintRow("stats", literalTotal.stats, cachedTotal.stats);
    PrintRow("listings (getdents)", literalTotal.listings, cachedTotal.listings);
    PrintRow("opens and reads", literalTotal.opens + literalTotal.reads,
             cachedTotal.opens + cachedTotal.reads);
    PrintRow("total", literalTotal.total, cachedTotal.total);
}

// Each kind of scan, as the old program made it and as this one does, over
// the data directory of state and its open windows.
std::vector<Kind> KindsOf(const SignOnState& state, test::FakePort& port,
                          const std::vector<std::unique_ptr<ChannelWindow>>& open,
                          ChannelList& channelList, LobbyList& lobby) {
    const std::string dataDir = state.dataDir;
    const bool seesHidden = state.rights.SeesHidden();
    return {
        {"channel list (500 ms)",
         [dataDir] { static_cast<void>(bench::LiteralReadChannels(dataDir)); },
         [dataDir, &channelList, pass = ScanPass{}]() mutable {
             // Each pass at its timer's time, as in a copy left running.
             pass.now += std::chrono::milliseconds(static_cast<int>(kChannelListMs));
             static_cast<void>(channelList.RefreshChannelList(dataDir, 1, pass));
         },
         kChannelListMs, 1},
        {"lobby (1200 ms)",
         [dataDir, seesHidden] { static_cast<void>(bench::LiteralReadLobby(dataDir, seesHidden)); },
         [dataDir, seesHidden, &lobby, pass = ScanPass{}]() mutable {
             pass.now += std::chrono::milliseconds(static_cast<int>(kLobbyMs));
             static_cast<void>(lobby.RefreshLobby(dataDir, seesHidden, -1, pass));
         },
         kLobbyMs, 1},
        {"member list (800 ms, each window)",
         [&state, &open] {
             for (const auto& window : open) {
                 static_cast<void>(bench::LiteralReadMembers(state, window->state()));
             }
         },
         [&open, &port] {
             // The windows' clock moves as the timer does, so that the lock
             // looks fall due as they would in a copy left running.
             port.steadyNow += std::chrono::milliseconds(static_cast<int>(kMemberListMs));
             for (const auto& window : open) static_cast<void>(window->NamesTick());
         },
         kMemberListMs, 1},
        {"information refresh (1000 ms, each window)",
         [dataDir, &open] {
             for (const auto& window : open) {
                 static_cast<void>(
                     bench::LiteralReadInformation(dataDir, window->state().ChannelDir));
             }
         },
         [&open] {
             for (const auto& window : open) static_cast<void>(window->InfoTick());
         },
         kInformationMs, 1},
    };
}

int Run(int users, int channels, int windows, int members) {
    test::TempChatRoot chat;
    const std::string dataDir = chat.dataDir();
    std::vector<FileHandle> held;
    std::vector<std::string> names;
    std::vector<std::string> channelDirs;
    if (!HoldOthers(chat, users, held, names) || !MakeChannels(chat, channels, channelDirs) ||
        !HoldMembers(dataDir, windows, members, channelDirs, names, held)) {
        return 1;
    }

    // This copy, signed on the real way, with its channel windows.
    test::FakePort port;
    SignOnState state;
    Platform platform{"Win32", [] { return NetUser{"ann", "Default"}; }};
    if (SignOn({chat.root(), "Ann", platform}, port, state) != SignOnOutcome::SignedOn) {
        static_cast<void>(std::fprintf(stderr, "cannot sign on\n"));
        return 1;
    }
    bench::BenchHost host;
    std::vector<std::unique_ptr<ChannelWindow>> open;
    for (int w = 0; w < windows && w < channels; ++w) {
        open.push_back(std::make_unique<ChannelWindow>(state, port, host,
                                                       channelDirs[static_cast<std::size_t>(w)]));
        if (open.back()->Join() != JoinOutcome::Joined) {
            static_cast<void>(std::fprintf(stderr, "cannot join\n"));
            return 1;
        }
    }

    ChannelList channelList;
    LobbyList lobby;
    const std::vector<Kind> kinds = KindsOf(state, port, open, channelList, lobby);
    PrintCalls(kinds, users, channels, windows, members);

    open.clear();
    SignOff(state, port);
    return 0;
}

}  // namespace
}  // namespace quorvel

namespace {

int Argument(int argc, char** argv, int index, int fallback) {
    if (argc <= index) return fallback;
    char* end = nullptr;
    const long value = std::strtol(argv[index], &end, 10);
    return end != argv[index] && *end == '\0' && value >= 0 && value < 1000
               ? static_cast<int>(value)
               : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    return quorvel::Run(Argument(argc, argv, 1, 50), Argument(argc, argv, 2, 20),
                        Argument(argc, argv, 3, 3), Argument(argc, argv, 4, 20));
}
