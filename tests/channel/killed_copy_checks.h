#pragma once

// Ann in a channel and Bob, a copy in a process of its own (chatter_probe),
// killed outright somewhere in his life; and what Ann and the shared files
// must show after it, whatever he was doing when he died: every line of his
// whole and in order, every file he wrote whole, his names free at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "channel/channel_window.h"
#include "tests/channel/channel_fixture.h"
#include "tests/store/append_probe_text.h"
#include "tests/support/child_process.h"

namespace quorvel::test {

// What one life of the killed copy said came back.
struct LifeReport {
    bool joined = false;
    int said = 0;    // lines said
    int topics = 0;  // topics set
    std::optional<bool> beep;
    std::vector<std::string> calls;  // its store calls in order, when it named them
    std::string diedIn;              // the call it was killed instead of, when it was
};

class KilledCopyWorld : public ChatWorld {
  public:
    std::string dir;
    Copy* ann = nullptr;
    ChannelWindow* annWindow = nullptr;
    std::string topic = "First topic";
    // Where Bob's copy is started from.
    std::string programDir = install.root();

    KilledCopyWorld() {
        dir = MakeChannel("General", topic);
        ann = &SignOnAs("Ann", "ann");
        annWindow = &ann->Open(dir);
    }

    // Bob's life number life; extra are the probe's further arguments.
    std::unique_ptr<ChildProcess> StartBob(int life, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{programDir, "bob", "Bob", dir, std::to_string(life)};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<ChildProcess>(BinDir() + "/chatter_probe", args);
    }

    // Takes one line the copy said into report; false for a line it never says.
    static bool TakeReport(const std::string& line, LifeReport& report) {
        if (line == "joined") {
            report.joined = true;
        } else if (line.rfind("said ", 0) == 0) {
            ++report.said;
        } else if (line.rfind("topic ", 0) == 0) {
            ++report.topics;
        } else if (line.rfind("beep ", 0) == 0) {
            report.beep = line == "beep True";
        } else if (line.rfind("call ", 0) == 0) {
            report.calls.push_back(line.substr(5));
        } else if (line.rfind("dies in ", 0) == 0) {
            report.diedIn = line.substr(8);
        } else {
            return line == "bye";
        }
        return true;
    }

    // Everything the copy said before it ended.
    static bool TakeReports(ChildProcess& bob, LifeReport& report) {
        for (std::string line = bob.ReadLine(); !line.empty(); line = bob.ReadLine()) {
            if (!TakeReport(line, report)) {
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
            // Bob coming back after each death is the window's own news.
            if (line.starts_with(kJoinedMark) || line.starts_with(kLeftMark)) continue;
            const std::string prefix = "<Bob> ";
            const std::optional<ProbeRecord> record =
                line.rfind(prefix, 0) == 0 ? ParseProbeText(line.substr(prefix.size()))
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
        if (ReadWholeFile(chat.data("BOB.INI"), settings).ok()) {
            EXPECT_TRUE(settings == "[Settings]\r\nPingSnd=True\r\n" ||
                        settings == "[Settings]\r\nPingSnd=False\r\n" ||
                        (settings.empty() && !m_settingsWritten))
                << "life " << life << ": " << settings;
        }

        ExpectWholeLogLines(life, true);
    }

    // Whole lines only, each a join or a quit. The front of one may stand at
    // the end, from a copy killed in its write, until the next line comes.
    void ExpectWholeLogLines(int life, bool tornTailAllowed) {
        std::string log = DataBytes("CHAT.LOG");
        const std::size_t whole = log.rfind('\n') == std::string::npos ? 0 : log.rfind('\n') + 1;
        const std::string torn = log.substr(whole);
        log.resize(whole);
        EXPECT_TRUE(torn.empty() || tornTailAllowed) << "life " << life << ": " << torn;
        const auto startsAsLogLine = [](const std::string& text) {
            return std::ranges::any_of(
                std::array<std::string_view, 2>{"Join (Win32) at ", "Quit (Win32) at "},
                [&text](std::string_view start) {
                    const std::size_t compared = std::min(start.size(), text.size());
                    return text.compare(0, compared, start, 0, compared) == 0;
                });
        };
        EXPECT_TRUE(startsAsLogLine(torn)) << "life " << life << ": " << torn;
        EXPECT_TRUE(log.empty() || log.ends_with("\r\n")) << "life " << life;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(line.size() > 16 && startsAsLogLine(line))
                << "life " << life << ": " << line;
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

    // A last life that ends as a person ends it: Bob's names are his again,
    // Ann's list drops him, and Ann, the last to leave, takes the channel
    // with her, along with whatever the dead copies left in it.
    void ExpectALastLifeEndsClean(int life) {
        auto bob = StartBob(life);
        ASSERT_EQ(bob->ReadLine(), "joined") << "life " << life << ": the names were not free";
        bob->WriteLine("s");
        bob->CloseInput();
        LifeReport last;
        last.joined = true;
        ASSERT_TRUE(TakeReports(*bob, last));
        EXPECT_EQ(bob->Wait(), 0);
        ExpectLinesOf(life, last);
        ExpectWholeLogLines(life, false);
        static_cast<void>(annWindow->NamesTick());
        EXPECT_EQ(annWindow->members().items().size(), 1U);
        EXPECT_FALSE(FileExists(chat.data("BOB.CMM")));
        EXPECT_FALSE(FileExists(chat.data(dir + "/BOB.CMM")));
        EXPECT_TRUE(ann->program.UnloadMainWindow(true));
        EXPECT_FALSE(DirectoryExists(chat.data(dir)))
            << "left: " << ::testing::PrintToString(ListNames(chat.data(dir), "", true));
    }

    // Starts Bob from program, a directory of its own, set to this world's
    // chat root.
    void StartBobFrom(const TempChatRoot& program) {
        WriteBytes(program.root() + "Quorvel.Ini", "[Access]\r\nDirectory=" + chat.root() + "\r\n");
        programDir = program.root();
    }

  private:
    bool m_settingsWritten = false;
};

}  // namespace quorvel::test
