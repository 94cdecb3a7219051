#include "tests/support/ceph_mounts.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/mount_bed.h"

namespace quorvel::test {

namespace {

// The script that starts the cluster and runs its clients: the same one a
// developer runs by hand, so the two cannot drift apart.
constexpr const char* kBed = QUORVEL_SOURCE_DIR "/tools/ceph-bed";

// Start-up of the whole cluster on a loaded machine (a parallel test run
// under the sanitizers) takes a few seconds; far past that it is stuck.
constexpr auto kStartLimit = std::chrono::seconds(120);
// A client mounts, or ends when asked, in well under a second.
constexpr auto kMountLimit = std::chrono::seconds(30);

// A client mounts at a point of its own, so its mount is up when the point
// lies on another file system than the directory it was made in.
bool Mounted(const std::string& point) { return test::Mounted(point, point + "/.."); }

// Starts tools/ceph-bed with args as this thread's child, which gets
// deathSignal should this thread end first. Standard input and output (and
// error) are the fds given, or /dev/null.
pid_t StartBed(const std::vector<std::string>& args, int deathSignal, int input, int output) {
    // Made before the fork: the child of a threaded process should do no
    // more than set itself up and exec.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("bash"));
    argv.push_back(const_cast<char*>(kBed));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0) return child;
    prctl(PR_SET_PDEATHSIG, deathSignal);
    if (getppid() != parent) _exit(1);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(input >= 0 ? input : devNull, STDIN_FILENO);
    dup2(output >= 0 ? output : devNull, STDOUT_FILENO);
    dup2(output >= 0 ? output : devNull, STDERR_FILENO);
    execvp("bash", argv.data());
    _exit(127);
}

// All that fd says until it ends or the limit passes; but once a first
// line that starts with stop is whole, just that line.
std::string ReadSaid(int fd, char stop, std::chrono::steady_clock::time_point deadline) {
    std::string said;
    while (!(said.starts_with(stop) && said.find('\n') != std::string::npos)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return said + " (and then nothing for too long)";
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) < 0) continue;
        std::array<char, 512> buffer{};
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got <= 0) return said;
        said.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return said.substr(0, said.find('\n'));
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The one cluster of this process. It starts on first use and ends when
// the process exits; a process that dies takes it along, since the script
// and its daemons end with their parents.
class Cluster {
  public:
    static Cluster& Get() {
        static Cluster cluster;
        return cluster;
    }
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    const std::string& whyNot() const { return m_whyNot; }
    // The directory the cluster keeps its config and logs in.
    const std::string& directory() const { return m_directory; }
    // Where the script's own client shows the file system's root.
    std::string root() const { return m_directory + "/root"; }

  private:
    Cluster() { Start(); }
    ~Cluster() {
        // End of input tells the script to unmount its client and end the
        // daemons; it removes its directory before it exits.
        if (m_input >= 0) close(m_input);
        if (m_bed > 0) waitpid(m_bed, nullptr, 0);
    }

    void Start() {
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            m_whyNot = "FUSE is missing here: /dev/fuse cannot be opened";
            return;
        }
        OwnMountNamespace();
        std::array<int, 2> input{};
        std::array<int, 2> output{};
        // Close-on-exec, so that no client started later holds the script's
        // input open and keeps it from ever seeing its end.
        if (pipe2(input.data(), O_CLOEXEC) != 0 || pipe2(output.data(), O_CLOEXEC) != 0) {
            m_whyNot = "no pipe for the Ceph cluster's script";
            return;
        }
        // SIGTERM, which the script answers by ending what it started.
        m_bed = StartBed({"serve"}, SIGTERM, input[0], output[1]);
        close(input[0]);
        close(output[1]);
        m_input = input[1];
        if (m_bed < 0) {
            close(output[0]);
            m_whyNot = "tools/ceph-bed could not be started";
            return;
        }
        // It says its directory on one line once the file system takes
        // mounts, or why not before it ends.
        std::string said = ReadSaid(output[0], '/', std::chrono::steady_clock::now() + kStartLimit);
        close(output[0]);
        if (said.starts_with('/')) {
            m_directory = said;
            return;
        }
        while (!said.empty() && said.back() == '\n') said.pop_back();
        m_whyNot = "the Ceph cluster did not start: " +
                   (said.empty() ? "tools/ceph-bed said nothing" : said);
        kill(m_bed, SIGTERM);
        waitpid(m_bed, nullptr, 0);
        m_bed = -1;
    }

    std::string m_whyNot;
    std::string m_directory;
    pid_t m_bed = -1;
    int m_input = -1;
};

}  // namespace

CephMounts::CephMounts(int count) {
    const Cluster& cluster = Cluster::Get();
    m_whyNot = cluster.whyNot();
    if (!ready()) return;
    std::string directory = cluster.root() + "/test-XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) {
        m_whyNot = "no directory could be made in the Ceph file system";
        return;
    }
    m_directory = directory;
    m_name = directory.substr(cluster.root().size());
    for (int i = 0; i < count; ++i) {
        m_mounts.emplace_back();
        if (!MountOne(m_mounts.back())) return;
    }
}

CephMounts::~CephMounts() {
    // All the clients are asked at once: an unmounting client waits for its
    // next tick, up to a second, to see its capabilities handed back, and
    // in turn those waits would add up.
    for (const Mount& mount : m_mounts) {
        if (mount.client > 0) kill(mount.client, SIGTERM);
    }
    for (Mount& mount : m_mounts) Unmount(mount);
    // Through the cluster's own client, once this object's clients have
    // ended their sessions and hold nothing in there any more.
    if (!m_directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }
}

std::string CephMounts::path(int number) const {
    return m_mounts.at(static_cast<std::size_t>(number)).point + "/";
}

bool CephMounts::MountOne(Mount& mount) {
    const Cluster& cluster = Cluster::Get();
    std::string point = cluster.directory() + "/mount-XXXXXX";
    if (mkdtemp(point.data()) == nullptr) {
        m_whyNot = "no mount point could be made";
        return false;
    }
    mount.point = point;
    // The client stays in the foreground as this process's child. What it
    // says goes to a file of its own, to tell why should it fail; and it
    // gets SIGKILL should the test die, since a client asked to end may
    // wait on a cluster that is going too.
    const std::string said = point + ".out";
    const int output = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    mount.client = StartBed({"mount", cluster.directory(), point, m_name}, SIGKILL, -1, output);
    if (output >= 0) close(output);
    if (mount.client < 0) {
        m_whyNot = "ceph-fuse could not be started";
        return false;
    }
    m_whyNot = AwaitMount(point, point + "/..", mount.client, kMountLimit, "the CephFS mount",
                          "ceph-fuse");
    if (!m_whyNot.empty()) {
        if (mount.client < 0) m_whyNot += ": " + ReadFile(said);
        return false;
    }
    mount.mounted = true;
    return true;
}

void CephMounts::Unmount(Mount& mount) {
    // Asked to end, the client unmounts, closes its session with the
    // metadata server and so hands back what it holds; a killed one would
    // leave its locks and capabilities to time out. One that is stuck is
    // killed all the same.
    EndChild(mount.client, kMountLimit);
    if (mount.mounted && Mounted(mount.point)) {
        // A lazy unmount never waits for a file still open through it.
        umount2(mount.point.c_str(), MNT_DETACH);
    }
    if (!mount.point.empty()) {
        rmdir(mount.point.c_str());
        unlink((mount.point + ".out").c_str());
    }
    mount = Mount{};
}

}  // namespace quorvel::test
