#pragma once

// Several CephFS mounts of one fresh directory, which stand in for the
// share as separate machines see it on a real distributed file system:
// each mount is a ceph-fuse client process of its own, with its own caches
// and its own session with the metadata server, so what one sees of
// another's writes and locks is what the file system hands over between
// clients, not what one kernel knows.
//
// The cluster behind them is one node of its own (tools/ceph-bed serve:
// monitor, manager, an OSD in memory and a metadata server, all under a
// private temporary directory), started by the first object in a process
// and kept for the ones after it, so a test process pays its start once.
// It ends when the process ends, or dies: its daemons end with the process
// that started them. (Strictly with the thread: make the first object on
// one that lasts as long as the tests do, as the main thread does.)
//
// Where the machine cannot run it (no FUSE, no Ceph, a daemon that will
// not start), ready() is false and whyNot() says why, so a test can skip.
// In a process that may make mount namespaces the mounts live in one of
// its own, so that not even a crash leaves one behind.

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/shared_mounts.h"

namespace quorvel::test {

class CephMounts final : public SharedMounts {
  public:
    // Starts the cluster, or takes the one this process started, makes a
    // fresh directory in its file system and mounts that directory count
    // times, each mount its own client.
    explicit CephMounts(int count);
    // Unmounts and removes the directory. The cluster stays for the next
    // object and ends with the process.
    ~CephMounts() override;
    CephMounts(const CephMounts&) = delete;
    CephMounts& operator=(const CephMounts&) = delete;

    bool ready() const override { return m_whyNot.empty(); }
    const std::string& whyNot() const override { return m_whyNot; }
    // The directory as mount number sees it; ends with '/'.
    std::string path(int number) const override;

  private:
    struct Mount {
        std::string point;
        pid_t client = -1;
        bool mounted = false;
    };
    bool MountOne(Mount& mount);
    static void Unmount(Mount& mount);

    // This object's directory: its name in the file system's root, and
    // where the cluster's own mount of the root shows it.
    std::string m_name;
    std::string m_directory;
    std::vector<Mount> m_mounts;
    std::string m_whyNot;
};

}  // namespace quorvel::test
