/*
 * Lists the distributed file systems the cross-mount tests run on, and prepares a share for them.
 * Each engine is a factory, so no volume is built until a test calls make with its number of
 * mounts.
 */
#include "tests/support/shared_mounts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "tests/support/ceph_mounts.h"
#include "tests/support/gluster_volume.h"

namespace quorvel::test {

bool MakeChatRoot(const SharedMounts& mounts) {
    if (!mounts.ready()) return false;
    const std::string root = mounts.path(0);
    // A DATA directory that is already there is fine, so a root can be laid out again; the
    // administration file is then written afresh.
    if (mkdir((root + "DATA").c_str(), 0777) != 0 && errno != EEXIST) return false;
    std::ofstream admin(root + "QUORVEL.INI");
    admin << "[Users]\r\n";
    return static_cast<bool>(admin);
}

std::vector<SharedEngine> SharedEngines() {
    return {
        {"GlusterDefaults",
         [](int mounts) {
             return std::make_unique<GlusterVolume>(mounts, GlusterVolume::Defaults());
         }},
        {"GlusterRecommended",
         [](int mounts) {
             return std::make_unique<GlusterVolume>(mounts, GlusterVolume::Recommended());
         }},
        {"CephFS", [](int mounts) { return std::make_unique<CephMounts>(mounts); }},
    };
}

void SkipOrFail(const std::string& whyNot) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") {
        ADD_FAILURE() << "the distributed test bed must run under CI: " << whyNot;
        return;
    }
    // The skip returns from this function only, which is why QUORVEL_REQUIRE_BED has its own
    // return.
    GTEST_SKIP() << whyNot;
}

}  // namespace quorvel::test
