#pragma once

// A GlusterFS volume of a test's own, mounted several times: each mount is a
// client process of its own with its own caches (the kernel's FUSE caches
// and the volume's client-side translators), as separate machines sharing
// one file server would be. What one mount writes reaches another only
// through the brick, which is what makes this the real thing where two
// bindfs views of one local directory are not.
//
// The volume lives on a brick in a temporary directory and is stopped and
// deleted when the object goes; a glusterd is started for the process when
// none runs, and ends with it. The mounts live in a mount namespace of the
// process's own where it may make one, so not even a crash leaves one
// behind. Where FUSE or glusterd cannot run, ready() is false and whyNot()
// says why.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/shared_mounts.h"

namespace quorvel::test {

class GlusterVolume final : public SharedMounts {
  public:
    using Options = std::vector<std::pair<std::string, std::string>>;

    // The option sets the tests run under: the volume as created, and what
    // the README asks an administrator to set.
    static Options Defaults() { return {}; }
    static Options Recommended();

    GlusterVolume(int mounts, const Options& options);
    ~GlusterVolume() override;
    GlusterVolume(const GlusterVolume&) = delete;
    GlusterVolume& operator=(const GlusterVolume&) = delete;

    bool ready() const override { return m_whyNot.empty(); }
    const std::string& whyNot() const override { return m_whyNot; }
    std::string path(int number) const override;
    // The brick: the files as the server holds them; ends with '/'.
    std::string serverView() const override { return m_base + "/brick/"; }
    const std::string& name() const { return m_name; }

  private:
    struct Mount {
        std::string point;
        pid_t client = -1;
        bool mounted = false;
    };
    bool MakeVolume(const Options& options);
    bool MountOne(Mount& mount);
    static void Unmount(Mount& mount);

    std::string m_base;
    std::string m_name;
    bool m_created = false;
    std::vector<Mount> m_mounts;
    std::string m_whyNot;
};

}  // namespace quorvel::test
