#pragma once

// Several FUSE mounts (bindfs) of one directory, which stand in for the
// share as two machines see it: the kernel learns of a write only through
// the mount it was made on, so a change notification set on one mount is
// blind to writes through another, as it is to another machine's writes to
// a file server.
//
// Where the machine has no FUSE (no /dev/fuse, no bindfs, the mount
// refused), ready() is false and whyNot() says why, so a test can skip.
// Every mount made is undone when the object goes, and in a process that
// may make mount namespaces the mounts live in a namespace of its own, so
// that not even a crash leaves one behind.

#include <sys/types.h>
#include <string>
#include <vector>

namespace quorvel::test {

class FuseMounts {
  public:
    FuseMounts(const std::string& directory, int count);
    ~FuseMounts();
    FuseMounts(const FuseMounts&) = delete;
    FuseMounts& operator=(const FuseMounts&) = delete;

    bool ready() const { return m_whyNot.empty(); }
    const std::string& whyNot() const { return m_whyNot; }
    // The directory as mount number seen through it; ends with '/'.
    std::string path(int number) const;

  private:
    struct Mount {
        std::string point;
        pid_t daemon = -1;
        bool mounted = false;
    };
    bool MountOne(const std::string& directory, Mount& mount);
    static void Unmount(Mount& mount);

    std::vector<Mount> m_mounts;
    std::string m_whyNot;
};

}  // namespace quorvel::test
