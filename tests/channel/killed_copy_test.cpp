// A copy in a channel killed outright at any moment of its life: signing on,
// joining, talking, changing the topic or its settings. Whatever it was
// doing, the others read no torn line, its names are free for the next
// copy at once, and every shared file it wrote reads whole.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "channel/channel_window.h"
#include "tests/channel/channel_fixture.h"
#include "tests/core/append_probe_text.h"
#include "tests/support/child_process.h"
#include "tests/support/stress_size.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::ChildProcess;
using test::Copy;
using test::Record;

// What one life of the killed copy said came back.
struct LifeReport {
    bool joined = false;
    int said = 0;    // lines said
    int topics = 0;  // topics set
    std::optional<bool> beep;
};

class KilledCopyTest : public ChannelTest {
  protected:
    std::string dir;
    Copy* ann = nullptr;
    ChannelWindow* annWindow = nullptr;
    std::string topic = "First topic";
    bool m_settingsWritten = false;

    void SetUp() override {
        ChannelTest::SetUp();
        dir = MakeChannel("General", topic);
        ann = &SignOnAs("Ann", "ann");
        annWindow = &ann->Open(dir);
    }

    std::unique_ptr<ChildProcess> StartBob(int life) {
        return std::make_unique<ChildProcess>(
            test::BinDir() + "/chatter_probe",
            std::vector<std::string>{install.root(), "bob", "Bob", dir, std::to_string(life)});
    }

    // Everything the copy said before it ended.
    static bool TakeReports(ChildProcess& bob, LifeReport& report) {
        for (std::string line = bob.ReadLine(); !line.empty(); line = bob.ReadLine()) {
            if (line == "joined") {
                report.joined = true;
            } else if (line.rfind("said ", 0) == 0) {
                ++report.said;
            } else if (line.rfind("topic ", 0) == 0) {
                ++report.topics;
            } else if (line.rfind("beep ", 0) == 0) {
                report.beep = line == "beep True";
            } else if (line != "bye") {
                ADD_FAILURE() << "the copy said \"" << line << "\"";
                return false;
            }
        }
        return true;
    }

    // Ann's lines from Bob's life: every one whole and in order, none he
    // said missing; only the one he was killed in may be.
    void ExpectLinesOf(int life, const LifeReport& report) {
        while (true) {
            static_cast<void>(annWindow->ReceiveTick());
            if (!annWindow->recordsWaiting()) break;
        }
        std::istringstream shown(annWindow->messageArea().text());
        annWindow->ClearMessages();
        int next = 0;
        for (std::string line; std::getline(shown, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string prefix = "<Bob> ";
            const std::optional<test::ProbeRecord> record =
                line.rfind(prefix, 0) == 0 ? test::ParseProbeText(line.substr(prefix.size()))
                                           : std::nullopt;
            ASSERT_TRUE(record) << "life " << life << ": Ann was shown \"" << line << "\"";
            EXPECT_EQ(record->life, life);
            EXPECT_EQ(record->sequence, next) << "life " << life;
            next = record->sequence + 1;
        }
        EXPECT_GE(next, report.said) << "life " << life;
        EXPECT_LE(next, report.said + 1) << "life " << life;
    }

    // The files Bob writes read whole, with his last change or the one he
    // was killed in.
    void ExpectWholeFiles(int life, const LifeReport& report) {
        const std::string info = DataBytes(dir + "\\INFO.ID");
        const std::string inFlight =
            "Topic L" + std::to_string(life) + " S" + std::to_string(report.topics);
        const std::string done = report.topics == 0 ? topic
                                                    : "Topic L" + std::to_string(life) + " S" +
                                                          std::to_string(report.topics - 1);
        const std::string flag("\0\0", 2);
        if (info == Record(inFlight) + Record("") + flag) {
            topic = inFlight;
        } else {
            EXPECT_EQ(info, Record(done) + Record("") + flag) << "life " << life;
            topic = done;
        }
        EXPECT_EQ(DataBytes(dir + "\\LONGNAME.ID"), Record("General"));

        // Until the first write came through, the file may stand empty:
        // as good as missing, every key reads its default.
        std::string settings;
        m_settingsWritten = m_settingsWritten || report.beep.has_value();
        if (ReadWholeFile(chat.data("BOB.INI"), settings)) {
            EXPECT_TRUE(settings == "[Settings]\r\nPingSnd=True\r\n" ||
                        settings == "[Settings]\r\nPingSnd=False\r\n" ||
                        (settings.empty() && !m_settingsWritten))
                << "life " << life << ": " << settings;
        }

        // Whole lines only, each a join or a quit.
        const std::string log = DataBytes("CHAT.LOG");
        EXPECT_TRUE(log.empty() || log.ends_with("\r\n")) << "life " << life;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(line.rfind("Join (Win32) at ", 0) == 0 ||
                        line.rfind("Quit (Win32) at ", 0) == 0)
                << line;
        }
    }

    // Nobody holds what the killed copy held, and Ann lists him at most
    // once, under his own name: both his mailboxes stay until a copy claims
    // the name again.
    void ExpectNothingHeld(int life) {
        EXPECT_FALSE(FileHeld(chat.data("BOB.CMM"))) << "life " << life;
        EXPECT_FALSE(FileHeld(chat.data(dir + "/BOB.CMM"))) << "life " << life;
        static_cast<void>(annWindow->NamesTick());
        const auto& items = annWindow->members().items();
        ASSERT_LE(items.size(), 2U) << "life " << life;
        if (items.size() == 2) {
            EXPECT_EQ(items[1].text, "Bob") << "life " << life;
        }
    }
};

TEST_F(KilledCopyTest, KilledAnywhereItLeavesNothingTornAndItsNamesFree) {
    const int kills = test::StressSize(50, 1000);
    // The same pattern on every run; the copy's own timing varies it.
    std::mt19937 random(20261224);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    const std::string actions = "sssssstb";
    int joins = 0;
    for (int life = 0; life < kills; ++life) {
        auto bob = StartBob(life);
        LifeReport report;
        // One life in four is killed while it signs on or joins.
        if (random() % 4 != 0) {
            ASSERT_EQ(bob->ReadLine(), "joined") << "life " << life << ": the names were not free";
            report.joined = true;
            ++joins;
            std::string todo;
            for (unsigned n = random() % 8; n > 0; --n) todo += actions[random() % actions.size()];
            bob->WriteLine(todo);
            for (unsigned wait = random() % (todo.size() + 1); wait > 0; --wait) {
                const std::string line = bob->ReadLine();
                ASSERT_FALSE(line.empty()) << "life " << life;
                if (line.rfind("said ", 0) == 0) ++report.said;
                if (line.rfind("topic ", 0) == 0) ++report.topics;
                if (line.rfind("beep ", 0) == 0) report.beep = line == "beep True";
            }
        }
        // A moment of random length, so that the kill finds the copy anywhere
        // in what it does next.
        volatile unsigned spun = 0;
        for (unsigned spin = random() % 200000; spin > 0; --spin) spun = spun + 1;
        bob->Kill(SIGKILL);
        ASSERT_TRUE(TakeReports(*bob, report));
        EXPECT_EQ(bob->Wait(), 128 + SIGKILL) << "life " << life;

        ExpectLinesOf(life, report);
        ExpectWholeFiles(life, report);
        ExpectNothingHeld(life);
        if (HasFatalFailure()) return;
    }

    // A last life that ends as a person ends it: Ann's list drops Bob, and
    // Ann, the last to leave, takes the channel with her.
    auto bob = StartBob(kills);
    ASSERT_EQ(bob->ReadLine(), "joined");
    bob->WriteLine("s");
    bob->CloseInput();
    LifeReport last;
    ASSERT_TRUE(TakeReports(*bob, last));
    EXPECT_EQ(bob->Wait(), 0);
    ExpectLinesOf(kills, last);
    static_cast<void>(annWindow->NamesTick());
    EXPECT_EQ(annWindow->members().items().size(), 1U);
    EXPECT_FALSE(FileExists(chat.data("BOB.CMM")));
    EXPECT_FALSE(FileExists(chat.data(dir + "/BOB.CMM")));
    EXPECT_TRUE(ann->program.UnloadMainWindow(true));
    EXPECT_FALSE(DirectoryExists(chat.data(dir)))
        << "left: " << ::testing::PrintToString(ListNames(chat.data(dir), "", true));
    std::printf("%d copies killed, %d of them in the channel\n", kills, joins);
}

}  // namespace
}  // namespace quorvel
