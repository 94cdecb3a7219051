/*
 * Shows one directory through several bindfs processes, each mounted on its own temporary
 * directory. The constructor first checks that FUSE and bindfs are there, then mounts one at a
 * time and stops at the first failure, whose reason makes ready() false. The destructor undoes
 * whatever was set up, including a mount that got only part of the way.
 */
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

#include "tests/support/mount_bed.h"

namespace quorvel::test {

namespace {

// Gives the exit status, or -1 when the fork failed or a signal ended the program. A program that
// cannot be run gives 127, so callers need only compare with 0.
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
        // The entry goes in before the mount is tried, so the destructor also finds the directory
        // and child of a failed attempt.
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
        // Had the parent died before prctl took effect, no signal would ever come; a changed
        // parent id shows that case.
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
    m_whyNot = AwaitMount(point, directory, mount.daemon, std::chrono::seconds(10),
                          "the FUSE mount", "bindfs");
    if (!m_whyNot.empty()) return false;
    mount.mounted = true;
    return true;
}

void FuseMounts::Unmount(Mount& mount) {
    // A daemon not seen mounted within the limit may have mounted since, so a running one is
    // enough reason to try.
    if (!mount.point.empty() && (mount.mounted || mount.daemon > 0)) {
        // A lazy unmount never waits for a file still open through it.
        if (umount2(mount.point.c_str(), MNT_DETACH) != 0) {
            // umount2 needs a privilege that an ordinary user lacks; fusermount3 is FUSE's own
            // helper for such users, and -z makes it lazy too.
            static_cast<void>(RunAndWait("fusermount3", {"-u", "-z", mount.point.c_str()}));
        }
    }
    EndChild(mount.daemon, std::chrono::seconds(10));
    // This comes after the unmount because a directory still serving as a mount point cannot be
    // removed.
    if (!mount.point.empty()) rmdir(mount.point.c_str());
    mount = Mount{};
}

}  // namespace quorvel::test
