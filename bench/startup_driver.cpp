// Start-up of the whole program as a person sees it, for tools/startup_memory.
//
//   quorvel_startup time PROGRAM ARGS...
//       starts PROGRAM and prints the ms from the start to the map of its
//       first top-level window on the X display, then ends it as the
//       system would (SIGTERM) and waits for it to sign off.
//   quorvel_startup crowd ROOT CHANNELS USERS
//       signs USERS copies on to the chat root ROOT, spread over CHANNELS
//       channels with a member each at least, prints "ready" and holds them
//       until SIGTERM: a busy chat root for the copy being timed.
//
// The map is taken from the X server's own notice (SubstructureNotify on the
// root window) rather than by polling for a visible window, so the figure
// has no polling step in it. Under a window manager the notice is about its
// frame; tools/startup_memory runs a bare Xvfb.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_host.h"
#include "channel/channel_window.h"
#include "core/channels/channel_store.h"
#include "core/session/signon.h"
#include "tests/support/fake_port.h"

// Last: Xlib defines words such as None and Success as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;

// The pid a client wrote on its window, or -1.
long WindowPid(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr) {
        if (type == XA_CARDINAL && format == 32 && items == 1) {
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        }
        XFree(data);
    }
    return pid;
}

// Waits for the first mapped top-level window of pid; false when the
// program ended first or nothing came in 30 s.
bool WaitForMap(Display* display, pid_t pid) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display) &&
                event.xmap.override_redirect == False &&
                WindowPid(display, event.xmap.window) == pid) {
                return true;
            }
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
        static_cast<void>(poll(&connection, 1, 100));
    }
    return false;
}

void EndCopy(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(50000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

int TimeStart(char** program) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        static_cast<void>(std::fprintf(stderr, "quorvel_startup: no X display\n"));
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // What the copy prints is not part of the figure.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execv(program[0], program);
        _exit(127);
    }
    if (pid < 0) return 1;
    const bool mapped = WaitForMap(display, pid);
    const auto took = Clock::now() - start;
    EndCopy(pid);
    XCloseDisplay(display);
    if (!mapped) {
        static_cast<void>(
            std::fprintf(stderr, "quorvel_startup: %s mapped no window\n", program[0]));
        return 1;
    }
    static_cast<void>(
        std::printf("%.1f\n", std::chrono::duration<double, std::milli>(took).count()));
    return 0;
}

struct Member : ChannelWindowOpener {
    test::FakePort port;
    SignOnState state;
    bench::BenchHost host;
    std::vector<std::unique_ptr<ChannelWindow>> windows;

    void OpenChannelWindow(const std::string& channelDir) override {
        auto window = std::make_unique<ChannelWindow>(state, port, host, channelDir);
        if (window->Join() == JoinOutcome::Joined) windows.push_back(std::move(window));
    }
};

bool Join(Member& member, const std::string& longName) {
    std::string dirName;
    std::string name = longName;
    return WindowOpened(JoinChannel(member.state.dataDir, dirName, name, member.port, member));
}

// Every channel gets a member; the users left over join the first ones too.
int Crowd(const std::string& root, int channels, int users) {
    std::vector<std::unique_ptr<Member>> crowd;
    for (int i = 0; i < users; ++i) {
        auto member = std::make_unique<Member>();
        const std::string nick = "User" + std::to_string(i);
        Platform platform{"Win32", [nick] { return NetUser{nick, "Default"}; }};
        if (SignOn({root, nick, platform}, member->port, member->state) !=
            SignOnOutcome::SignedOn) {
            static_cast<void>(std::fprintf(stderr, "%s could not sign on\n", nick.c_str()));
            return 1;
        }
        crowd.push_back(std::move(member));
    }
    for (int c = 0; c < std::max(channels, users); ++c) {
        if (users > 0 && !Join(*crowd[static_cast<std::size_t>(c % users)],
                               "Room " + std::to_string(c % channels))) {
            static_cast<void>(std::fprintf(stderr, "could not join Room %d\n", c % channels));
            return 1;
        }
    }
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    static_cast<void>(std::printf("ready\n"));
    static_cast<void>(std::fflush(stdout));
    int signal = 0;
    sigwait(&ending, &signal);
    for (auto& member : crowd) {
        for (auto& window : member->windows) window->Leave();
        member->windows.clear();
        SignOff(member->state, member->port);
    }
    return 0;
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "time" && argc > 2) return quorvel::TimeStart(argv + 2);
    if (mode == "crowd" && argc == 5) {
        return quorvel::Crowd(argv[2], std::stoi(argv[3]), std::stoi(argv[4]));
    }
    static_cast<void>(std::fprintf(
        stderr, "usage: %s time PROGRAM ARGS... | crowd ROOT CHANNELS USERS\n", argv[0]));
    return 2;
}
