#include "tests/support/fuse_mounts.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace quorvel::test {

namespace {

// A mount namespace of this thread's own, once per process, where the
// process may make one (root): mounts made there vanish with the last
// process in it, whatever happens to the test. Elsewhere fusermount mounts
// in the common namespace and the destructor alone undoes them.
void OwnMountNamespace() {
    static const bool done = [] {
        if (unshare(CLONE_NEWNS) != 0) return false;
        return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    static_cast<void>(done);
}

bool Mounted(const std::string& directory, const std::string& point) {
    struct stat inner {};
    struct stat outer {};
    return stat(point.c_str(), &inner) == 0 && stat(directory.c_str(), &outer) == 0 &&
           inner.st_dev != outer.st_dev;
}

int RunAndWait(const char* program, const std::vector<const char*>& args) {
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program));
        for (const char* arg : args) argv.push_back(const_cast<char*>(arg));
        argv.push_back(nullptr);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execvp(program, argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

FuseMounts::FuseMounts(const std::string& directory, int count) {
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        m_whyNot = "FUSE is missing here: /dev/fuse cannot be opened";
        return;
    }
    if (RunAndWait("bindfs", {"--version"}) != 0) {
        m_whyNot = "bindfs is not installed (tools/deps.sh installs it)";
        return;
    }
    OwnMountNamespace();
    for (int i = 0; i < count; ++i) {
        m_mounts.emplace_back();
        if (!MountOne(directory, m_mounts.back())) return;
    }
}

FuseMounts::~FuseMounts() {
    for (Mount& mount : m_mounts) Unmount(mount);
}

std::string FuseMounts::path(int number) const {
    return m_mounts.at(static_cast<std::size_t>(number)).point + "/";
}

bool FuseMounts::MountOne(const std::string& directory, Mount& mount) {
    std::string point = "/tmp/quorvel-mount-XXXXXX";
    if (mkdtemp(point.data()) == nullptr) {
        m_whyNot = "no mount point could be made";
        return false;
    }
    mount.point = point;
    // The daemon stays in the foreground as this process's child, and ends
    // with it.
    const pid_t parent = getpid();
    mount.daemon = fork();
    if (mount.daemon == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execlp("bindfs", "bindfs", "-f", directory.c_str(), point.c_str(), nullptr);
        _exit(127);
    }
    if (mount.daemon < 0) {
        m_whyNot = "bindfs could not be started";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Mounted(directory, point)) {
        int status = 0;
        if (waitpid(mount.daemon, &status, WNOHANG) == mount.daemon) {
            mount.daemon = -1;
            m_whyNot = "the FUSE mount was refused (bindfs ended with status " +
                       std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            m_whyNot = "the FUSE mount did not come up within 10 s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    mount.mounted = true;
    return true;
}

void FuseMounts::Unmount(Mount& mount) {
    if (!mount.point.empty() && (mount.mounted || mount.daemon > 0)) {
        // A lazy unmount never waits for a file still open through it.
        if (umount2(mount.point.c_str(), MNT_DETACH) != 0) {
            static_cast<void>(RunAndWait("fusermount3", {"-u", "-z", mount.point.c_str()}));
        }
    }
    if (mount.daemon > 0) {
        kill(mount.daemon, SIGTERM);
        waitpid(mount.daemon, nullptr, 0);
    }
    if (!mount.point.empty()) rmdir(mount.point.c_str());
    mount = Mount{};
}

}  // namespace quorvel::test
