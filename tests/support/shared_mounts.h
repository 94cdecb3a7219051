#pragma once

// The mounts of one share that stand for separate machines, whichever
// distributed file system a test bed runs: each mount a client of its own,
// with caches of its own. The cross-mount tests run on every engine, so a
// mend for one file system cannot quietly break another.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel::test {

class SharedMounts {
  public:
    SharedMounts() = default;
    virtual ~SharedMounts() = default;
    SharedMounts(const SharedMounts&) = delete;
    SharedMounts& operator=(const SharedMounts&) = delete;

    virtual bool ready() const = 0;
    virtual const std::string& whyNot() const = 0;
    // The share's top as mount number sees it; ends with '/'.
    virtual std::string path(int number) const = 0;
    // The files as the server itself holds them, where the bed can show
    // them (a GlusterFS brick); empty where it cannot.
    virtual std::string serverView() const { return {}; }
};

// Lays out a chat root (DATA/ and an administration file) at the share's
// top, through mount 0.
bool MakeChatRoot(const SharedMounts& mounts);

// One way of standing up the share: an engine, and the options it runs with.
struct SharedEngine {
    const char* name;
    std::function<std::unique_ptr<SharedMounts>(int mounts)> make;

    friend void PrintTo(const SharedEngine& engine, std::ostream* out) { *out << engine.name; }
};

// Every engine and option set the cross-mount tests run under.
std::vector<SharedEngine> SharedEngines();

// The name of a test instance made from an engine.
struct EngineName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return info.param.name;
    }
};

// Skips the running test with whyNot, or fails it under CI, where the
// machine is known to run every engine and a skip would hide a broken bed.
void SkipOrFail(const std::string& whyNot);

}  // namespace quorvel::test

// In a test body: skips (fails under CI) when the bed is not ready.
#define QUORVEL_REQUIRE_BED(bed)                         \
    do {                                                 \
        if (!(bed).ready()) {                            \
            ::quorvel::test::SkipOrFail((bed).whyNot()); \
            return;                                      \
        }                                                \
    } while (false)
