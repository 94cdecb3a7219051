// The CephFS bed itself: two mounts that are two clients of one real
// distributed file system, each with its own caches. What one client
// writes and syncs the other reads whole, and a byte-range lock taken
// through one holds against the other, as between two machines.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/ceph_mounts.h"

namespace quorvel {
namespace {

// What statfs calls a FUSE file system.
constexpr long kFuseMagic = 0x65735546;

// Each test's directory is a fresh one: nothing an earlier test left is
// in it.
bool Empty(const std::string& directory) {
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return false;
    int entries = 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") ++entries;
    }
    closedir(listing);
    return entries == 0;
}

class CephMountsTest : public ::testing::Test {
  protected:
    std::unique_ptr<test::CephMounts> mounts;

    void SetUp() override {
        mounts = std::make_unique<test::CephMounts>(2);
        if (mounts->ready()) {
            ASSERT_TRUE(Empty(mounts->path(0))) << mounts->path(0);
            return;
        }
        // CI's machine can run the bed, so there a skip would only hide
        // that it broke.
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") FAIL() << mounts->whyNot();
        GTEST_SKIP() << mounts->whyNot();
    }

    void TearDown() override { mounts.reset(); }
};

// Bytes that differ from place to place, so a piece read from the wrong
// offset or a stale page shows.
std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned value = seed;
    for (char& byte : bytes) {
        value = value * 1103515245U + 12345U;
        byte = static_cast<char>(value >> 16);
    }
    return bytes;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    // In pieces, as a program appends records, not in one call.
    while (done < bytes.size()) {
        const std::size_t piece = std::min<std::size_t>(65536, bytes.size() - done);
        const ssize_t wrote = write(fd, bytes.data() + done, piece);
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

std::string ReadAll(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return "(cannot open " + path + ")";
    std::string bytes;
    std::array<char, 65536> buffer{};
    ssize_t got = 0;
    while ((got = read(fd, buffer.data(), buffer.size())) > 0) {
        bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
    close(fd);
    return bytes;
}

bool WriteFileSynced(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    return close(fd) == 0 && written;
}

flock OneByte(short type, off_t start) {
    flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = 1;
    return lock;
}

// F_OFD_SETLK: 0 if taken, else the errno of the refusal.
int TryLock(int fd, short type, off_t start) {
    flock lock = OneByte(type, start);
    return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

TEST_F(CephMountsTest, TwoMountsAreTwoFuseClientsOfOneDirectory) {
    struct statfs first {};
    struct statfs second {};
    ASSERT_EQ(statfs(mounts->path(0).c_str(), &first), 0);
    ASSERT_EQ(statfs(mounts->path(1).c_str(), &second), 0);
    EXPECT_EQ(first.f_type, kFuseMagic);
    EXPECT_EQ(second.f_type, kFuseMagic);
    struct stat one {};
    struct stat other {};
    ASSERT_EQ(stat(mounts->path(0).c_str(), &one), 0);
    ASSERT_EQ(stat(mounts->path(1).c_str(), &other), 0);
    // Two mounts, not one seen twice; the one directory behind both has
    // the one inode number the file system gave it.
    EXPECT_NE(one.st_dev, other.st_dev);
    EXPECT_EQ(one.st_ino, other.st_ino);
    EXPECT_EQ(mounts->path(0).back(), '/');
}

TEST_F(CephMountsTest, AFileSyncedThroughOneClientIsReadWholeThroughTheOther) {
    const std::string name = "CHAT.DAT";
    // The reader has the file cached as it was before the writer's turn.
    const std::string before = Pattern(4096, 1);
    ASSERT_TRUE(WriteFileSynced(mounts->path(0) + name, before));
    ASSERT_EQ(ReadAll(mounts->path(1) + name), before);

    const std::string after = Pattern(3 * 1024 * 1024 + 123, 2);
    ASSERT_TRUE(WriteFileSynced(mounts->path(0) + name, after));
    const std::string seen = ReadAll(mounts->path(1) + name);
    ASSERT_EQ(seen.size(), after.size());
    EXPECT_TRUE(seen == after) << "the bytes read through mount 1 differ from those written";
}

TEST_F(CephMountsTest, AWriteLockThroughOneClientHoldsAgainstTheOther) {
    const std::string name = "LOCK.DAT";
    ASSERT_TRUE(WriteFileSynced(mounts->path(0) + name, "0123456789"));
    const int first = open((mounts->path(0) + name).c_str(), O_RDWR);
    const int second = open((mounts->path(1) + name).c_str(), O_RDWR);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);

    ASSERT_EQ(TryLock(first, F_WRLCK, 4), 0);
    const int refused = TryLock(second, F_WRLCK, 4);
    EXPECT_TRUE(refused == EAGAIN || refused == EACCES)
        << "the second client's lock: errno " << refused;
    flock asked = OneByte(F_WRLCK, 4);
    ASSERT_EQ(fcntl(second, F_OFD_GETLK, &asked), 0);
    EXPECT_EQ(asked.l_type, F_WRLCK) << "the second client sees no lock in the way";
    // Only that byte is held: the next one is free to the other client.
    EXPECT_EQ(TryLock(second, F_WRLCK, 5), 0);

    // Let go, the byte is the other client's, and then held against the
    // first.
    ASSERT_EQ(TryLock(first, F_UNLCK, 4), 0);
    EXPECT_EQ(TryLock(second, F_WRLCK, 4), 0);
    const int refusedBack = TryLock(first, F_WRLCK, 4);
    EXPECT_TRUE(refusedBack == EAGAIN || refusedBack == EACCES)
        << "the first client's lock: errno " << refusedBack;

    close(second);
    close(first);
}

}  // namespace
}  // namespace quorvel
