#pragma once

// What the test beds of shared file systems (bindfs, GlusterFS, CephFS)
// have in common: a mount namespace of the process's own, telling that a
// mount is up, waiting for a client to bring it up, ending a client.

#include <sys/types.h>

#include <chrono>
#include <string>

namespace quorvel::test {

// A mount namespace of this thread's own, once per process, where the
// process may make one (root): mounts made there vanish with the last
// process in it, whatever happens to the test. Elsewhere the mounts are
// made in the common namespace and only the beds' destructors undo them.
void OwnMountNamespace();

// True when point is the top of another file system than beside.
bool Mounted(const std::string& point, const std::string& beside);

// Waits until point is mounted (beside it), while client runs. Empty when
// it is; otherwise why not, naming the mount as what and the client as
// program. A client that ended is reaped and client set to -1.
std::string AwaitMount(const std::string& point, const std::string& beside, pid_t& client,
                       std::chrono::seconds limit, const std::string& what,
                       const std::string& program);

// Asks child to end (SIGTERM) and waits for it; kills it when it has not
// ended within the limit. Nothing for a child of -1.
void EndChild(pid_t child, std::chrono::seconds limit);

}  // namespace quorvel::test
