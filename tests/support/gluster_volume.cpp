#include "tests/support/gluster_volume.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/mount_bed.h"

namespace quorvel::test {

namespace {

using Clock = std::chrono::steady_clock;

// The argument vector of command, for execvp; made before a fork, since the
// child of a threaded process should do no more than set itself up and exec.
std::vector<char*> Argv(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// In a forked child: runs argv with its standard output on output (or
// thrown away, for -1) and nothing on its input or error output.
[[noreturn]] void ExecQuietly(std::vector<char*>& argv, int output) {
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(output >= 0 ? output : devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Runs command, its output thrown away; gives its exit status, or -1 when
// it could not be run or did not end within the limit.
int RunAndWait(const std::vector<std::string>& command, std::chrono::seconds limit) {
    std::vector<char*> argv = Argv(command);
    const pid_t child = fork();
    if (child == 0) ExecQuietly(argv, -1);
    if (child < 0) return -1;
    const auto deadline = Clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0) return -1;
        if (Clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<std::string> GlusterCommand(const std::vector<std::string>& words) {
    std::vector<std::string> command = {"gluster", "--mode=script"};
    command.insert(command.end(), words.begin(), words.end());
    return command;
}

int Gluster(const std::vector<std::string>& words) {
    return RunAndWait(GlusterCommand(words), std::chrono::seconds(60));
}

// The same, with what it printed in output.
int GlusterOutput(const std::vector<std::string>& words, std::string& output) {
    const std::vector<std::string> command = GlusterCommand(words);
    std::vector<char*> argv = Argv(command);
    std::array<int, 2> pipe{};
    if (pipe2(pipe.data(), O_CLOEXEC) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) ExecQuietly(argv, pipe[1]);
    close(pipe[1]);
    std::array<char, 4096> chunk{};
    for (ssize_t got = 0; (got = read(pipe[0], chunk.data(), chunk.size())) > 0;) {
        output.append(chunk.data(), static_cast<std::size_t>(got));
    }
    close(pipe[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A daemon this process started, ended with it: at exit by the destructor,
// and by the kernel through the death signal should the process be killed.
pid_t StartChild(const std::vector<std::string>& command) {
    std::vector<char*> argv = Argv(command);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        ExecQuietly(argv, -1);
    }
    return child;
}

// The management daemon: the one that runs, or one of this process's own.
class Glusterd {
  public:
    ~Glusterd() { EndChild(m_daemon, std::chrono::seconds(10)); }
    Glusterd(const Glusterd&) = delete;
    Glusterd& operator=(const Glusterd&) = delete;

    static Glusterd& Instance() {
        static Glusterd daemon;
        return daemon;
    }

    // Empty when a daemon answers.
    std::string Ensure() {
        // Test processes run side by side, and two of them must not each
        // start a daemon, nor one end the daemon another still uses: the
        // first to come holds the bed until it ends, the others wait their
        // turn. The lock goes with the process, however it ends.
        if (m_turn < 0) {
            m_turn = open("/tmp/quorvel-gluster-bed.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (m_turn < 0 || flock(m_turn, LOCK_EX) != 0)
                return "the test bed's lock cannot be had";
        }
        if (Gluster({"volume", "list"}) == 0) return RemoveLeftovers();
        if (m_daemon > 0) return "glusterd was started but does not answer";
        if (RunAndWait({"glusterd", "--version"}, std::chrono::seconds(10)) != 0) {
            return "GlusterFS is not installed (tools/deps.sh installs glusterfs-server)";
        }
        // In the foreground, so that it stays this process's child and ends with it.
        m_daemon = StartChild({"glusterd", "-N", "--log-file=/dev/null"});
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            if (Gluster({"volume", "list"}) == 0) return RemoveLeftovers();
            if (waitpid(m_daemon, nullptr, WNOHANG) == m_daemon) {
                m_daemon = -1;
                return "glusterd could not start";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "glusterd did not answer within 30 s";
    }

  private:
    Glusterd() = default;

    // A test process killed outright leaves its volumes behind; whoever
    // holds the bed next stops and deletes those of processes that are gone.
    static std::string RemoveLeftovers() {
        std::string names;
        if (GlusterOutput({"volume", "list"}, names) != 0) return {};
        std::istringstream lines(names);
        for (std::string name; std::getline(lines, name);) {
            unsigned long owner = 0;
            char separator = 0;
            std::istringstream parts(name.substr(std::min<std::size_t>(name.size(), 7)));
            if (!name.starts_with("quorvel") || !(parts >> owner >> separator) ||
                separator != 'x') {
                continue;
            }
            if (kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
            static_cast<void>(Gluster({"volume", "stop", name, "force"}));
            static_cast<void>(Gluster({"volume", "delete", name}));
        }
        return {};
    }

    pid_t m_daemon = -1;
    int m_turn = -1;
};

std::string HostName() {
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "localhost";
    return name.data();
}

}  // namespace

GlusterVolume::Options GlusterVolume::Recommended() {
    // With these the servers tell each client which of its cached attributes
    // went stale, so a size asked for with a forced sync is the server's.
    return {{"features.cache-invalidation", "on"}, {"performance.cache-invalidation", "on"}};
}

GlusterVolume::GlusterVolume(int mounts, const Options& options) {
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        m_whyNot = "FUSE is missing here: /dev/fuse cannot be opened";
        return;
    }
    if (RunAndWait({"glusterfs", "--version"}, std::chrono::seconds(10)) != 0) {
        m_whyNot =
            "the GlusterFS client is not installed (tools/deps.sh installs glusterfs-client)";
        return;
    }
    m_whyNot = Glusterd::Instance().Ensure();
    if (!m_whyNot.empty()) return;
    std::string base = "/tmp/quorvel-gluster-XXXXXX";
    if (mkdtemp(base.data()) == nullptr) {
        m_whyNot = "no temporary directory could be made";
        return;
    }
    m_base = base;
    static std::atomic<int> made{0};
    m_name = "quorvel" + std::to_string(getpid()) + "x" + std::to_string(made++);
    if (!MakeVolume(options)) return;
    OwnMountNamespace();
    for (int i = 0; i < mounts; ++i) {
        m_mounts.emplace_back();
        m_mounts.back().point = m_base + "/m" + std::to_string(i);
        if (!MountOne(m_mounts.back())) return;
    }
}

GlusterVolume::~GlusterVolume() {
    for (Mount& mount : m_mounts) Unmount(mount);
    if (m_created) {
        static_cast<void>(Gluster({"volume", "stop", m_name, "force"}));
        static_cast<void>(Gluster({"volume", "delete", m_name}));
    }
    if (!m_base.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_base, ignored);
    }
}

std::string GlusterVolume::path(int number) const {
    return m_mounts.at(static_cast<std::size_t>(number)).point + "/";
}

bool GlusterVolume::MakeVolume(const Options& options) {
    const std::string brickDir = m_base + "/brick";
    if (mkdir(brickDir.c_str(), 0755) != 0) {
        m_whyNot = "no brick directory could be made";
        return false;
    }
    // "force": the brick sits on the root file system, which a real server
    // would not do.
    if (Gluster({"volume", "create", m_name, HostName() + ":" + brickDir, "force"}) != 0) {
        m_whyNot = "the volume could not be created";
        return false;
    }
    m_created = true;
    for (const auto& [key, value] : options) {
        if (Gluster({"volume", "set", m_name, key, value}) != 0) {
            m_whyNot = "the volume option " + key + " could not be set";
            return false;
        }
    }
    // A start right after another volume's stop is now and then refused
    // while glusterd still settles the other one; it goes through a moment
    // later.
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::seconds(1));
        started = Gluster({"volume", "start", m_name}) == 0 ||
                  Gluster({"volume", "start", m_name, "force"}) == 0;
    }
    if (!started) {
        m_whyNot = "the volume could not be started";
        return false;
    }
    return true;
}

bool GlusterVolume::MountOne(Mount& mount) {
    if (mkdir(mount.point.c_str(), 0755) != 0) {
        m_whyNot = "no mount point could be made";
        return false;
    }
    mount.client = StartChild({"glusterfs", "-N", "--volfile-server=localhost",
                               "--volfile-id=" + m_name, "--log-file=/dev/null", mount.point});
    if (mount.client < 0) {
        m_whyNot = "the GlusterFS client could not be started";
        return false;
    }
    m_whyNot = AwaitMount(mount.point, m_base, mount.client, std::chrono::seconds(20),
                          "the GlusterFS mount", "the GlusterFS client");
    if (!m_whyNot.empty()) return false;
    mount.mounted = true;
    return true;
}

void GlusterVolume::Unmount(Mount& mount) {
    if (mount.mounted || mount.client > 0) {
        // A lazy unmount never waits for a file still open through it.
        if (umount2(mount.point.c_str(), MNT_DETACH) != 0) {
            static_cast<void>(
                RunAndWait({"fusermount3", "-u", "-z", mount.point}, std::chrono::seconds(10)));
        }
    }
    EndChild(mount.client, std::chrono::seconds(10));
    mount = Mount{};
}

}  // namespace quorvel::test
