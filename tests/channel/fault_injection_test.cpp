// Every store call of the main things a user does, failed in turn: the k-th
// call of sign-on, join, send, receive, leave, sign-off, nickname change and
// topic change fails with each error a file server can give, for every k the
// step makes. Whatever fails, the program must not crash or hang, must not
// report success for what did not happen, must tell the person where it
// shows messages at all, and must lose nothing that was already delivered.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "channel/channel_window.h"
#include "core/channels/channel_store.h"
#include "core/session/signon.h"
#include "store/store.h"
#include "tests/channel/channel_fixture.h"
#include "tests/support/sys_call_filter.h"

namespace quorvel {
namespace {

using test::ChatWorld;
using test::Copy;
using test::Record;
using test::Records;

// The lines Bob has waiting before anything is failed; none may go.
const std::vector<std::string> kWaiting = {"<Carl> first", "<Carl> second"};

// Ann and Bob signed on, both in "General"; Bob has two lines waiting.
struct World : ChatWorld {
    std::string dir;
    std::string second;
    Copy* ann = nullptr;
    Copy* bob = nullptr;
    ChannelWindow* annWindow = nullptr;
    ChannelWindow* bobWindow = nullptr;

    World() {
        dir = MakeChannel("General");
        second = MakeChannel("Second");
        bob = &SignOnAs("Bob", "bob");
        bobWindow = &bob->Open(dir);
        ann = &SignOnAs("Ann", "ann");
        annWindow = &ann->Open(dir);
        for (const std::string& line : kWaiting) {
            EXPECT_TRUE(DeliverRecord(chat.dataDir(), dir + "\\BOB.CMM", line).delivered());
        }
    }
    std::string BobBox() const { return DataBytes(dir + "\\BOB.CMM"); }
    std::string Header(const std::string& mailbox) const { return DataBytes(mailbox); }

    // Signs a fresh copy on under nickname with nothing failed; the claim of
    // a copy that failed or left must not stand in its way.
    bool CanSignOnAgain(const std::string& nickname) {
        copies.push_back(std::make_unique<Copy>());
        Copy& copy = *copies.back();
        SignOnInputs inputs{install.root(), nickname,
                            Platform{"Win32", [] {
                                         return NetUser{"dave", "Default"};
                                     }}};
        return SignOn(inputs, copy.port, copy.state) == SignOnOutcome::SignedOn &&
               copy.state.nickname == nickname;
    }
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// True when bytes are whole records from start to end.
bool WholeRecords(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) at += 1 + static_cast<unsigned char>(bytes[at]);
    return at == bytes.size();
}

// One step a user takes, run with faults; check sees what it left behind.
// reportedOk is what the program told (or showed) the person.
struct Step {
    const char* name;
    std::function<bool(World&)> act;
    std::function<void(World&, bool reportedOk)> check;
};

Step SignOnStep() {
    return {"SignOn",
            [](World& w) {
                w.copies.push_back(std::make_unique<Copy>());
                Copy& copy = *w.copies.back();
                SignOnInputs inputs{w.install.root(), "Eve",
                                    Platform{"Win32", [] {
                                                 return NetUser{"eve", "Default"};
                                             }}};
                return SignOn(inputs, copy.port, copy.state) == SignOnOutcome::SignedOn;
            },
            [](World& w, bool ok) {
                Copy& copy = *w.copies.back();
                if (ok) {
                    EXPECT_TRUE(copy.state.signedOn);
                    // An unreadable local settings file is taken for a missing
                    // one, and the chat root beside the program may be the one
                    // found then: what counts is the root it says it signed on to.
                    EXPECT_TRUE(FileHeld(DataPath{copy.state.dataDir, "EVE.CMM"}));
                    EXPECT_EQ(test::ReadBytes(copy.state.dataDir + "EVE.CMM"),
                              Records({"eve (Win32)", "Eve"}));
                } else {
                    EXPECT_FALSE(copy.state.signedOn);
                    EXPECT_FALSE(copy.port.messages.empty() && copy.port.asked.empty())
                        << "a failed sign-on ended without a word";
                    EXPECT_TRUE(w.CanSignOnAgain("Eve")) << "the failed claim still holds the name";
                }
            }};
}

Step JoinStep() {
    return {"Join",
            [](World& w) {
                JoinOutcome outcome = JoinOutcome::MailboxFailed;
                w.ann->Open(w.second, &outcome);
                return outcome == JoinOutcome::Joined;
            },
            [](World& w, bool ok) {
                ChannelWindow& window = *w.ann->windows.back();
                const std::string& box = window.state().MailboxPath;
                if (ok) {
                    EXPECT_TRUE(window.joined());
                    EXPECT_TRUE(FileExists(DataPath{w.chat.dataDir(), box}));
                } else {
                    EXPECT_FALSE(window.joined());
                    EXPECT_FALSE(w.ann->port.messages.empty())
                        << "a failed join ended without a word";
                }
            }};
}

Step SendStep() {
    return {"Send",
            [](World& w) {
                w.annWindow->PressEnter("hello there");
                const std::string& shown = w.annWindow->messageArea().text();
                return shown.find("> hello there") != std::string::npos &&
                       shown.find("could not be delivered to Bob") == std::string::npos;
            },
            [](World& w, bool ok) {
                const std::string box = w.BobBox();
                EXPECT_TRUE(WholeRecords(box));
                const std::size_t arrived = Occurrences(box, Record("<Ann> hello there"));
                EXPECT_LE(arrived, 1U);
                if (ok) {
                    EXPECT_EQ(arrived, 1U) << "the line was echoed but reached nobody";
                }
                if (arrived == 0) {
                    EXPECT_NE(w.annWindow->messageArea().text().find(
                                  "Your line could not be delivered to Bob."),
                              std::string::npos)
                        << "a line that reached nobody went without a word";
                }
            }};
}

Step ReceiveStep() {
    return {"Receive",
            [](World& w) {
                static_cast<void>(w.bobWindow->ReceiveTick());
                return true;
            },
            [](World& w, bool /*ok*/) {
                // The next tick, with nothing failing, shows what the failed one
                // could not: each waiting line exactly once, in order.
                static_cast<void>(w.bobWindow->ReceiveTick());
                const std::string shown = w.bobWindow->messageArea().text();
                std::size_t last = 0;
                for (const std::string& line : kWaiting) {
                    EXPECT_EQ(Occurrences(shown, line), 1U) << line << " in\n" << shown;
                    std::size_t at = shown.find(line);
                    EXPECT_GE(at, last);
                    last = at == std::string::npos ? last : at;
                }
            }};
}

Step LeaveStep() {
    return {"Leave",
            [](World& w) {
                w.annWindow->Leave();
                return true;
            },
            [](World& w, bool /*ok*/) {
                EXPECT_TRUE(w.annWindow->left());
                // Bob's list never keeps a member whose mailbox has gone, and
                // keeps Ann while hers stands: both follow the file.
                static_cast<void>(w.bobWindow->NamesTick());
                const bool stays = FileExists(DataPath{w.chat.dataDir(), w.dir + "\\ANN.CMM"});
                const auto& items = w.bobWindow->members().items();
                const bool listed = std::any_of(items.begin(), items.end(), [](const auto& item) {
                    return item.text == "Ann";
                });
                EXPECT_EQ(listed, stays);
            }};
}

Step SignOffStep() {
    return {"SignOff",
            [](World& w) {
                w.annWindow->Leave();
                SignOff(w.ann->state, w.ann->port);
                return true;
            },
            [](World& w, bool /*ok*/) {
                EXPECT_FALSE(w.ann->state.signedOn);
                EXPECT_FALSE(FileHeld(DataPath{w.chat.dataDir(), "ANN.CMM"}));
                EXPECT_TRUE(w.CanSignOnAgain("Ann")) << "a signed-off copy still holds its name";
                EXPECT_TRUE(WholeRecords(w.BobBox()));
            }};
}

Step NicknameChangeStep() {
    return {"NicknameChange",
            [](World& w) { return ChangeNick(w.ann->state, w.ann->port, "Zed", {}); },
            [](World& w, bool ok) {
                const std::string header = w.Header("ANN.CMM");
                if (ok) {
                    EXPECT_EQ(w.ann->state.nickname, "Zed");
                    EXPECT_EQ(header, Records({"ann (Win32)", "Zed"}));
                } else {
                    EXPECT_EQ(w.ann->state.nickname, "Ann");
                    EXPECT_FALSE(w.ann->port.messages.empty()) << "a failed rename said nothing";
                    // What others read is the old name, or nothing they can take for a name.
                    EXPECT_NE(header.find(Record("Ann")), std::string::npos) << header;
                }
            }};
}

Step TopicChangeStep() {
    return {"TopicChange",
            [](World& w) {
                w.ann->port.textAnswers.emplace_back("fresh topic");
                w.annWindow->ChannelMenuTopic();
                return w.annWindow->state().Topic == "fresh topic";
            },
            [](World& w, bool ok) {
                const ChannelInfo info = ReadChannelInfo(w.chat.dataDir(), w.dir).info;
                if (ok) {
                    EXPECT_EQ(info.topic, "fresh topic");
                } else {
                    EXPECT_NE(info.topic, "fresh topic");
                    EXPECT_FALSE(w.ann->port.messages.empty())
                        << "a failed topic change said nothing";
                }
                EXPECT_EQ(info.longName, "General");
            }};
}

std::vector<Step> Steps() {
    return {SignOnStep(), JoinStep(),    SendStep(),           ReceiveStep(),
            LeaveStep(),  SignOffStep(), NicknameChangeStep(), TopicChangeStep()};
}

struct Fault {
    const char* name;
    int error;            // 0: a short transfer instead
    bool mayFailTheStep;  // a write cut short is gone on with, never a failure
};

const std::array<Fault, 5> kFaults = {{
    {"EIO", EIO, true},
    {"ENOSPC", ENOSPC, true},
    {"EACCES", EACCES, true},
    {"EINTR", EINTR, true},
    {"ShortWrite", 0, false},
}};

struct Case {
    std::size_t step;
    Fault fault;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << Steps()[c.step].name << "_" << c.fault.name;
}

class FaultInjectionTest : public ::testing::TestWithParam<Case> {};

// How many calls (of kind, or of every kind) the step makes when nothing fails.
std::uint64_t CallsOf(const Step& step, std::optional<SysCall> kind) {
    World world;
    SysCallFilter counter;
    {
        ScopedSysCalls installed(counter);
        EXPECT_TRUE(step.act(world)) << step.name << " fails with nothing failed";
    }
    return kind ? counter.count(*kind) : counter.total();
}

TEST_P(FaultInjectionTest, EveryCallOfTheStepFailsInTurn) {
    const Step step = Steps()[GetParam().step];
    const Fault fault = GetParam().fault;
    const std::optional<SysCall> kind =
        fault.error == 0 ? std::optional<SysCall>(SysCall::Pwrite) : std::nullopt;
    const std::uint64_t calls = CallsOf(step, kind);
    for (std::uint64_t k = 1; k <= calls; ++k) {
        SCOPED_TRACE(testing::Message() << "call " << k << " of " << calls);
        World world;
        SysCallDecision decide =
            fault.error == 0 ? ShortTransfer(SysCall::Pwrite, k, 1) : FailCall(k, fault.error);
        std::string failedCall;
        SysCallFilter filter([&](const SysCallEvent& event) {
            std::optional<SysCallFault> made = decide(event);
            if (made) failedCall = std::string(SysCallName(event.kind));
            return made;
        });
        bool ok = false;
        {
            ScopedSysCalls installed(filter);
            ok = step.act(world);
        }
        SCOPED_TRACE(testing::Message() << "failed: " << failedCall);
        step.check(world, ok);
        if (!fault.mayFailTheStep) {
            EXPECT_TRUE(ok) << "a short write failed the step";
        }
        const std::string bobBox = world.BobBox();
        EXPECT_EQ(bobBox.substr(0, Records(kWaiting).size()), Records(kWaiting))
            << "a delivered line was lost";
        if (HasFatalFailure() || HasNonfatalFailure()) break;
    }
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (std::size_t step = 0; step < Steps().size(); ++step) {
        for (const Fault& fault : kFaults) cases.push_back({step, fault});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Steps, FaultInjectionTest, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << info.param;
                             return name.str();
                         });

}  // namespace
}  // namespace quorvel
