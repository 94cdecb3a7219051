// A mailbox read as it grows, on a client of a distributed file system
// that goes on giving what it heard last of the file for a while: its
// size, to fstat and a forced statx alike, and its end, to reads. A handle
// that follows appends must read what the server already has.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "store/store.h"
#include "store/sys_calls.h"
#include "tests/support/forwarding_sys_calls.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::Record;

// What the file system makes of a read that bypasses the client's caches.
enum class Direct : std::uint8_t {
    Served,        // goes to the server
    BlocksOnly,    // as Served, but refused (EINVAL) unless on block boundaries
    OpenRefused,   // the open with O_DIRECT fails
    ReadsRefused,  // the open succeeds, every read through it fails
};

// The client: of the one file (by inode), every descriptor but one opened
// O_DIRECT sees only the first heard bytes. An O_DIRECT read goes to the
// server, unless it starts at or past those bytes: the kernel answers that
// one as the end of the file. The O_DIRECT opens are made without the flag
// underneath, so the test runs on any local file system, and are told
// apart by their descriptors.
class CachingClient final : public test::ForwardingSysCalls {
  public:
    CachingClient(ino_t inode, std::int64_t heard, Direct direct)
        : m_inode(inode), m_heard(heard), m_direct(direct) {}

    // From now on a read through an O_DIRECT descriptor fails with error
    // (0: they work again).
    void FailDirectReads(int error) { m_directReadError = error; }
    // What the reads through O_DIRECT descriptors brought, since the last call.
    std::size_t TakeDirectBytes() { return std::exchange(m_directBytes, 0); }

    int openAt(int directory, const char* name, int flags, mode_t mode) override {
        if ((flags & O_DIRECT) == 0) return next().openAt(directory, name, flags, mode);
        if (m_direct == Direct::OpenRefused) {
            errno = EINVAL;
            return -1;
        }
        const int fd = next().openAt(directory, name, flags & ~O_DIRECT, mode);
        if (fd >= 0) {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_directFds.insert(fd);
        }
        return fd;
    }
    int close(int fd) override {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_directFds.erase(fd);
        }
        return next().close(fd);
    }
    int fstat(int fd, struct stat* status) override {
        const int result = next().fstat(fd, status);
        if (result == 0 && status->st_ino == m_inode && !IsDirect(fd)) {
            status->st_size = std::min<off_t>(status->st_size, m_heard);
        }
        return result;
    }
    int statx(int directory, const char* name, int flags, unsigned mask,
              struct statx* status) override {
        const int result = next().statx(directory, name, flags, mask, status);
        if (result == 0 && status->stx_ino == m_inode && !IsDirect(directory)) {
            status->stx_size =
                std::min<std::uint64_t>(status->stx_size, static_cast<std::uint64_t>(m_heard));
        }
        return result;
    }
    ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) override {
        if (IsDirect(fd)) {
            constexpr std::uintptr_t kBlock = 4096;
            const bool unaligned = (reinterpret_cast<std::uintptr_t>(buffer) | count |
                                    static_cast<std::uintptr_t>(offset)) %
                                       kBlock !=
                                   0;
            int error = m_direct == Direct::ReadsRefused ? EINVAL : m_directReadError;
            if (m_direct == Direct::BlocksOnly && unaligned) error = EINVAL;
            if (error != 0) {
                errno = error;
                return -1;
            }
            if (offset >= m_heard) return 0;
            const ssize_t got = next().pread(fd, buffer, count, offset);
            if (got > 0) m_directBytes += static_cast<std::size_t>(got);
            return got;
        }
        struct stat status {};
        if (next().fstat(fd, &status) == 0 && status.st_ino == m_inode) {
            if (offset >= m_heard) return 0;
            count = std::min<std::size_t>(count, static_cast<std::size_t>(m_heard - offset));
        }
        return next().pread(fd, buffer, count, offset);
    }
    int fstatfs(int fd, struct statfs* info) override {
        const int result = next().fstatfs(fd, info);
        if (result == 0) info->f_type = 0x65735546;  // FUSE
        return result;
    }

  private:
    bool IsDirect(int fd) {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_directFds.contains(fd);
    }

    ino_t m_inode;
    std::int64_t m_heard;
    Direct m_direct;
    int m_directReadError = 0;
    std::size_t m_directBytes = 0;
    std::mutex m_mutex;
    std::set<int> m_directFds;
};

int OpenDescriptors() {
    int count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds) != nullptr) ++count;
        closedir(fds);
    }
    return count;
}

std::string Records(const std::vector<std::string>& texts) {
    std::string bytes;
    for (const std::string& text : texts) bytes += Record(text);
    return bytes;
}

std::vector<std::string> Numbered(int count, std::size_t length) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        std::string text = "<Bob> " + std::to_string(i) + " ";
        text.resize(length, 'x');
        texts.push_back(text);
    }
    return texts;
}

struct FollowCase {
    const char* name;
    std::vector<std::string> texts;  // the records on the server
    int heardRecords;                // how many of them the client has heard of
    std::int64_t heardMore;          // and how many bytes of the next
    bool follow;
    Direct direct;
    bool following;   // what followsAppends() says after followAppends()
    bool seesServer;  // serverSize() gives the server's size, not what the client heard
    int read;         // records the handle reads

    friend void PrintTo(const FollowCase& c, std::ostream* out) { *out << c.name; }
};

const std::vector<std::string> kTwo = {"<Ann> heard here", "<Bob> from the other machine"};

class FollowAppends : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowAppends, ReadsWhatTheServerHasWhereItCan) {
    const FollowCase& c = GetParam();
    test::TempChatRoot chat;
    const std::string path = chat.data("BOB.CMM");
    const std::string server = Records(c.texts);
    test::WriteBytes(path, server);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    const std::int64_t heard =
        static_cast<std::int64_t>(
            Records({c.texts.begin(), c.texts.begin() + c.heardRecords}).size()) +
        c.heardMore;
    const int descriptorsBefore = OpenDescriptors();
    CachingClient client(status.st_ino, heard, c.direct);
    ScopedSysCalls use(client);

    FileHandle box;
    ASSERT_EQ(OpenFile(path, OpenMode::SharedRead, box), kOk);
    if (c.follow) box.followAppends();
    EXPECT_EQ(box.followsAppends(), c.following);
    const auto serverSize = static_cast<std::int64_t>(server.size());
    // A look that sees past the client says bytes wait; more than a look's
    // worth may lie beyond, so it need not say how many.
    if (c.seesServer) {
        EXPECT_GT(box.serverSize(), heard);
    } else {
        EXPECT_EQ(box.serverSize(), heard);
    }

    int read = 0;
    while (std::optional<std::string> text = ReadNextRecord(box)) {
        ASSERT_LT(read, static_cast<int>(c.texts.size()));
        EXPECT_EQ(*text, c.texts[static_cast<std::size_t>(read)]);
        ++read;
    }
    EXPECT_EQ(read, c.read);
    if (c.seesServer) {
        EXPECT_EQ(box.position(), serverSize);
        // A look reads from just below what the client heard, not from
        // the start of the file.
        static_cast<void>(client.TakeDirectBytes());
        EXPECT_EQ(box.serverSize(), serverSize);
        if (c.direct == Direct::Served) {
            EXPECT_LE(client.TakeDirectBytes(), static_cast<std::size_t>(serverSize - heard + 1));
        }
    }
    box.close();
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FollowAppends,
    ::testing::Values(
        // What the fault was: a reader that only asks its client waits for it.
        FollowCase{"NotFollowingReadsWhatTheClientHeard", kTwo, 1, 0, false, Direct::Served, false,
                   false, 1},
        FollowCase{"FollowingReadsWhatTheServerHas", kTwo, 1, 0, true, Direct::Served, true, true,
                   2},
        FollowCase{"ClientHeardPartOfARecord", kTwo, 1, 7, true, Direct::Served, true, true, 2},
        // No read can start below an empty file: the timer brings the
        // records once the client has heard of them.
        FollowCase{"ClientHeardNothing", kTwo, 0, 0, true, Direct::Served, true, false, 0},
        // Records across block boundaries, and more than one look's worth
        // beyond the position.
        FollowCase{"SeveralBlocksBeyond", Numbered(60, 250), 3, 100, true, Direct::Served, true,
                   true, 60},
        // A file system that wants whole blocks is read in whole blocks.
        FollowCase{"BlocksOnly", Numbered(60, 250), 3, 100, true, Direct::BlocksOnly, true, true,
                   60},
        FollowCase{"BlocksOnlyPartOfARecord", kTwo, 1, 7, true, Direct::BlocksOnly, true, true, 2},
        // Where the file system will not read past its client, the handle
        // reads as any other does, and the timer brings the rest later.
        FollowCase{"DirectOpenRefused", kTwo, 1, 0, true, Direct::OpenRefused, false, false, 1},
        FollowCase{"DirectReadsRefused", kTwo, 1, 0, true, Direct::ReadsRefused, false, false, 1}),
    [](const ::testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

TEST(FollowAppendsFaults, AFailedReadPastTheClientLeavesTheRecordForTheNextRead) {
    test::TempChatRoot chat;
    const std::string path = chat.data("BOB.CMM");
    test::WriteBytes(path, Records(kTwo));
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    const auto heard = static_cast<std::int64_t>(Record(kTwo[0]).size());
    CachingClient client(status.st_ino, heard, Direct::Served);
    ScopedSysCalls use(client);
    FileHandle box;
    ASSERT_EQ(OpenFile(path, OpenMode::SharedRead, box), kOk);
    box.followAppends();
    ASSERT_TRUE(box.followsAppends());

    client.FailDirectReads(EIO);
    EXPECT_EQ(ReadNextRecord(box), kTwo[0]);
    EXPECT_EQ(ReadNextRecord(box), std::nullopt);
    EXPECT_EQ(box.position(), heard);
    // The look falls back to asking the size.
    EXPECT_EQ(box.serverSize(), heard);

    client.FailDirectReads(0);
    EXPECT_EQ(ReadNextRecord(box), kTwo[1]);
    EXPECT_EQ(ReadNextRecord(box), std::nullopt);
}

}  // namespace
}  // namespace quorvel
