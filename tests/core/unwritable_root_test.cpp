// A chat root on a file system that takes no writes: mounted read-only, or
// full. Every write the program tries is refused cleanly with the user told
// where the program shows a message, and nothing is left half-written: no
// claimed mailbox without its header, no setting or channel file cut short,
// no temporary file of a rewrite lying about.
//
// The file systems are real mounts (a read-only bind mount, a small tmpfs
// filled up), made in a mount namespace of this test process alone, so they
// vanish with it whatever happens. Where mounting is not allowed the cases
// are skipped, saying so.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/channels/channel_store.h"
#include "core/session/signon.h"
#include "core/settings/ini.h"
#include "store/store.h"
#include "tests/support/fake_port.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::ReadBytes;
using test::TempChatRoot;
using test::WriteBytes;

namespace fs = std::filesystem;

// Empty when this process now has mounts of its own; else why not.
const std::string& PrivateMounts() {
    static const std::string refusal = []() -> std::string {
        if (unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return std::string("mount: ") + std::strerror(errno);
        }
        return {};
    }();
    return refusal;
}

enum class Disk { ReadOnly, Full };

enum class Action { SignOn, WriteSetting, ChangeTopic };

struct UnwritableCase {
    const char* name;
    Disk disk;
    Action action;
    // For a sign-on: the message that ends it.
    const char* lastMessage = "";
};

void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << c.name; }

class UnwritableRoot : public ::testing::TestWithParam<UnwritableCase> {
  protected:
    TempChatRoot chat;
    bool m_mounted = false;

    void SetUp() override {
        if (!PrivateMounts().empty()) {
            GTEST_SKIP() << "mounting is not allowed here (" << PrivateMounts()
                         << "); the read-only and full file system cases are skipped";
        }
        const std::string data = chat.dataDir();
        if (GetParam().disk == Disk::Full) {
            ASSERT_EQ(mount("tmpfs", data.c_str(), "tmpfs", 0, "size=64k"), 0)
                << std::strerror(errno);
            m_mounted = true;
        }
        Populate();
        if (GetParam().disk == Disk::Full) {
            Fill();
        } else {
            ASSERT_EQ(mount(data.c_str(), data.c_str(), nullptr, MS_BIND, nullptr), 0)
                << std::strerror(errno);
            m_mounted = true;
            ASSERT_EQ(
                mount(nullptr, data.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0)
                << std::strerror(errno);
        }
    }

    void TearDown() override {
        if (m_mounted) umount2(chat.dataDir().c_str(), MNT_DETACH);
    }

    // What the share held before it stopped taking writes.
    void Populate() const {
        WriteBytes(chat.data("CHAT.LOG"), "earlier line\r\n");
        WriteBytes(chat.data("ANN.INI"), "[Fonts]\r\nChanFont=Arial;10;0;0;0;0;0\r\n");
        // Written past the store: it keeps the directories it has been in
        // open, and one opened before the mount would write beneath it.
        fs::create_directory(chat.data("GENERAL.CNL"));
        WriteBytes(chat.data("GENERAL.CNL/LONGNAME.ID"), std::string("\x07General"));
        WriteBytes(chat.data("GENERAL.CNL/INFO.ID"), std::string("\x03Old\0\0\0", 7));
    }

    // Takes every free page of the small file system.
    void Fill() const {
        std::ofstream filler(chat.data("FILLER"), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
            filler.flush();
        }
    }

    // Every file below the data directory with its bytes.
    std::map<std::string, std::string> Contents() const {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(chat.dataDir())) {
            if (!entry.is_regular_file()) continue;
            const std::string name = fs::relative(entry.path(), chat.dataDir()).string();
            if (name != "FILLER") found[name] = ReadBytes(entry.path().string());
        }
        return found;
    }
};

TEST_P(UnwritableRoot, RefusesCleanlyAndLeavesEverythingAsItWas) {
    const UnwritableCase& c = GetParam();
    const std::map<std::string, std::string> before = Contents();
    FakePort port;
    SignOnState state;

    switch (c.action) {
        case Action::SignOn: {
            const Platform platform{"Win32", [] { return NetUser{"ann", "Default"}; }};
            EXPECT_EQ(SignOn({chat.root(), "John", platform}, port, state), SignOnOutcome::Failed);
            ASSERT_FALSE(port.messages.empty());
            EXPECT_EQ(port.messages.back().text, c.lastMessage);
            EXPECT_FALSE(state.personalMailbox.isOpen());
            break;
        }
        case Action::WriteSetting:
            EXPECT_NE(
                WriteIni("Fonts", "ChanFont", "Courier New;12;1;0;0;0;0", chat.data("ANN.INI")),
                kOk);
            break;
        case Action::ChangeTopic: {
            ChannelInfoChange change;
            change.topic = "New topic";
            EXPECT_NE(SaveChannelInfo(chat.dataDir(), "GENERAL.CNL", change), kOk);
            EXPECT_EQ(ReadChannelInfo(chat.dataDir(), "GENERAL.CNL").info.topic, "Old");
            break;
        }
    }

    // The join log may have taken a join line (its last block had room), but
    // only followed by the quit line that ends it.
    std::map<std::string, std::string> after = Contents();
    const std::string& earlier = before.at("CHAT.LOG");
    std::string log = after["CHAT.LOG"];
    ASSERT_TRUE(log.starts_with(earlier)) << log;
    log.erase(0, earlier.size());
    if (!log.empty()) {
        EXPECT_TRUE(log.starts_with("Join (Win32) at ")) << log;
        EXPECT_NE(log.find("\r\nQuit (Win32) at "), std::string::npos) << log;
        EXPECT_TRUE(log.ends_with(" by ann, John\r\n")) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    }
    after["CHAT.LOG"] = earlier;
    EXPECT_EQ(after, before);
    for (const auto& entry : fs::recursive_directory_iterator(chat.dataDir())) {
        EXPECT_FALSE(IsRewriteTemporary(entry.path().filename().string())) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableRoot,
    ::testing::Values(
        UnwritableCase{"SignOnOnAReadOnlyShare", Disk::ReadOnly, Action::SignOn,
                       "The chat directory cannot be written to, so you cannot sign on. Please "
                       "ask your chat administrator for write access."},
        UnwritableCase{"SignOnOnAFullShare", Disk::Full, Action::SignOn,
                       "The disk of the chat directory is full, so your nickname could not be "
                       "held. Please ask your chat administrator to make room, then start the "
                       "chat again."},
        UnwritableCase{"SettingOnAReadOnlyShare", Disk::ReadOnly, Action::WriteSetting},
        UnwritableCase{"SettingOnAFullShare", Disk::Full, Action::WriteSetting},
        UnwritableCase{"TopicOnAReadOnlyShare", Disk::ReadOnly, Action::ChangeTopic},
        UnwritableCase{"TopicOnAFullShare", Disk::Full, Action::ChangeTopic}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
