/*
 * Lets a test bed start a file system client as a child process and learn whether its mount came
 * up. OwnMountNamespace has to run before the mounts are made, since it moves only what follows
 * out of common view. AwaitMount then polls Mounted while it watches the client, and EndChild
 * stops a client at the end.
 */
#include "tests/support/mount_bed.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <thread>

namespace quorvel::test {

void OwnMountNamespace() {
    static const bool done = [] {
        if (unshare(CLONE_NEWNS) != 0) return false;
        // Without private propagation, mounts made here could still spread to the namespace this
        // one was copied from.
        return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    static_cast<void>(done);
}

// A plain directory shares its device number with its neighbour; a path that cannot be read counts
// as not mounted.
bool Mounted(const std::string& point, const std::string& beside) {
    struct stat inner {};
    struct stat outer {};
    return stat(point.c_str(), &inner) == 0 && stat(beside.c_str(), &outer) == 0 &&
           inner.st_dev != outer.st_dev;
}

std::string AwaitMount(const std::string& point, const std::string& beside, pid_t& client,
                       std::chrono::seconds limit, const std::string& what,
                       const std::string& program) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!Mounted(point, beside)) {
        int status = 0;
        if (waitpid(client, &status, WNOHANG) == client) {
            // The pid is already reaped, so a later EndChild must not signal it.
            client = -1;
            std::string why = what;
            why += " was refused (";
            why += program;
            why += " ended with status ";
            why += std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            why += ")";
            return why;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return what + " did not come up within " + std::to_string(limit.count()) + " s";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

void EndChild(pid_t child, std::chrono::seconds limit) {
    if (child <= 0) return;
    kill(child, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Zero means still running; an error also ends the wait.
    while (waitpid(child, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace quorvel::test
