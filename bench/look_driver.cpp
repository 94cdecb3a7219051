// How soon a look through one mount of a share sees a file grown through
// another, for each way a window could look at its held mailbox. Run by
// tools/bench on its two-mount beds; it measures the file system, so that a
// cheaper or quicker look can be told from one that only asks the client's
// cache, and the program's own look beside those.
//
//   quorvel_look FILE_A FILE_B SAMPLES
//
// FILE_A and FILE_B are one file through mounts A and B. The looks take
// turns, a third of the samples each. A look is made through a descriptor
// held open on A every 20 ms, as a talking window makes it, so that the
// client's caches are in the state such looks keep them in; at a random
// moment a record is appended through B (O_APPEND | O_DSYNC, as a delivery
// does), and from then on the look is made every millisecond until it
// shows the file longer than before:
//   statx     the size by a forced statx (AT_STATX_FORCE_SYNC)
//   seek      lseek(SEEK_HOLE) from the old end, which a FUSE client passes
//             to its file system and, on GlusterFS, to the brick
//   pread     a read of one byte at the old end
//   fresh-pread   the same through a descriptor opened for the look
//   direct-pread  the block of the old end, read with O_DIRECT
//   follow    the program's own look: the size a handle that follows
//             appends gives from the old end (FileHandle::serverSize)
// Prints one line per look: "NAME p50 p90 seen tried", the times in ms,
// with how many of its samples it saw within five seconds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/figures.h"
#include "store/store.h"

namespace quorvel {
namespace {

using bench::NowUs;
using bench::Percentile;

struct Look {
    const char* name;
    // True when the look shows the file longer than size.
    std::function<bool(int fd, std::int64_t size)> grown;
    std::vector<double> seen;
    int tried = 0;
};

bool StatxGrown(int fd, std::int64_t size) {
    struct statx status {};
    if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &status) != 0) return false;
    return static_cast<std::int64_t>(status.stx_size) > size;
}

bool SeekGrown(int fd, std::int64_t size) {
    // Past the end there is nothing, not even a hole: ENXIO until it grew.
    return lseek(fd, static_cast<off_t>(size), SEEK_HOLE) > size;
}

bool PreadGrown(int fd, std::int64_t size) {
    char byte = 0;
    return pread(fd, &byte, 1, static_cast<off_t>(size)) == 1;
}

// A read of one byte at the old end through a descriptor opened for it.
bool FreshPreadGrown(const std::string& file, std::int64_t size) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool grown = PreadGrown(fd, size);
    close(fd);
    return grown;
}

// A read around the old end that bypasses the client's page cache: the
// block holding the old end, read through a descriptor opened O_DIRECT.
bool DirectPreadGrown(int direct, std::int64_t size) {
    constexpr std::int64_t kBlock = 4096;
    alignas(kBlock) static std::array<char, 2 * kBlock> buffer{};
    const std::int64_t from = size / kBlock * kBlock;
    const ssize_t got = pread(direct, buffer.data(), buffer.size(), static_cast<off_t>(from));
    return got > 0 && from + got > size;
}

// One sample of look: looked at the window's pace until a record is
// appended through writer at a random moment, then every millisecond
// until it shows the file grown past size, which then counts the record.
bool Sample(Look& look, int reader, int writer, std::int64_t& size, std::mt19937& random) {
    std::uniform_int_distribution<int> gap(200, 1500);
    const std::array<char, 32> record{31, 'p', 'i', 'n', 'g'};
    const std::int64_t sendAt = NowUs() + 1000LL * gap(random);
    while (NowUs() < sendAt) {
        static_cast<void>(look.grown(reader, size));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (write(writer, record.data(), record.size()) != static_cast<ssize_t>(record.size())) {
        return false;
    }
    const std::int64_t sent = NowUs();
    ++look.tried;
    while (NowUs() - sent < 5000000) {
        if (look.grown(reader, size)) {
            look.seen.push_back(static_cast<double>(NowUs() - sent) / 1000.0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    size += static_cast<std::int64_t>(record.size());
    return true;
}

int Run(const std::string& fileA, const std::string& fileB, int samples) {
    const int reader = open(fileA.c_str(), O_RDONLY | O_CLOEXEC);
    const int direct = open(fileA.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
    const int writer = open(fileB.c_str(), O_WRONLY | O_APPEND | O_DSYNC | O_CLOEXEC);
    if (reader < 0 || writer < 0) return 1;
    FileHandle follower;
    if (OpenFile(fileA, OpenMode::ReadText, follower) != kOk) return 1;
    follower.followAppends();
    std::vector<Look> looks{
        {"statx", StatxGrown, {}, 0},
        {"seek", SeekGrown, {}, 0},
        {"pread", PreadGrown, {}, 0},
        {"fresh-pread",
         [&fileA](int, std::int64_t size) { return FreshPreadGrown(fileA, size); },
         {},
         0},
        {"direct-pread",
         [direct](int, std::int64_t size) { return direct >= 0 && DirectPreadGrown(direct, size); },
         {},
         0},
        {"follow",
         [&follower](int, std::int64_t size) {
             follower.seek(size);
             return follower.serverSize() > size;
         },
         {},
         0}};
    // Kept here rather than asked of mount B, whose client may still have
    // an older size than the server.
    struct stat start {};
    if (fstat(writer, &start) != 0) return 1;
    std::int64_t size = start.st_size;
    std::mt19937 random(std::random_device{}());
    for (int i = 0; i < samples; ++i) {
        Look& look = looks[static_cast<std::size_t>(i * static_cast<int>(looks.size()) / samples)];
        if (!Sample(look, reader, writer, size, random)) return 1;
    }
    for (const Look& look : looks) {
        std::printf("%s %.1f %.1f %zu %d\n", look.name, Percentile(look.seen, 0.5),
                    Percentile(look.seen, 0.9), look.seen.size(), look.tried);
    }
    close(reader);
    if (direct >= 0) close(direct);
    close(writer);
    return 0;
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    if (argc != 4) {
        static_cast<void>(std::fprintf(stderr, "usage: %s FILE_A FILE_B SAMPLES\n", argv[0]));
        return 2;
    }
    return quorvel::Run(argv[1], argv[2], std::stoi(argv[3]));
}
