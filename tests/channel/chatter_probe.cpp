// A signed-on copy in a channel, in a process of its own, to be killed at any
// moment of its life.
// Usage: chatter_probe <program dir> <login> <nickname> <channel dir> <life>
//                      [<store call to die at> [torn]]
// Signs on, joins the channel and says "joined" (or "refused" when either
// failed). Then every character of every line on stdin is one thing to do,
// each told on stdout once it came back:
//   s  says the next line in the channel: "said <sequence>"
//   t  sets the topic to "Topic L<life> S<sequence>": "topic <sequence>"
//   b  flips the beep-on-ping setting: "beep True" or "beep False"
// When stdin closes it leaves, signs off, says "bye" and ends.
//
// Given a store call to die at, it counts every store call of its life from
// the first of its sign-on on. At 0 it lives on and names each call as it
// makes it: "call <name>"; at k it says "dies in <name>" and kills itself
// with SIGKILL in place of its k-th call, that is right after the one before.
// With "torn", a k-th call that is a write writes a few bytes and the copy
// dies in the call after it, with the write cut short.
//
// The lines said are the ones the record probes write (AppendProbeText), so
// a reader tells a whole line from a torn one by its checksum.

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/beep_setting.h"
#include "tests/channel/channel_fixture.h"
#include "tests/store/append_probe_text.h"
#include "tests/support/number_text.h"
#include "tests/support/sys_call_filter.h"

namespace {

// Dies in place of the dieAt-th call; at 0 names every call. Torn, a write
// at the dieAt-th call gets a few bytes through before the copy dies, as a
// copy killed inside a long write leaves it.
constexpr std::size_t kTornBytes = 5;

quorvel::SysCallDecision DieAt(std::uint64_t dieAt, bool torn) {
    return [dieAt, torn, dying = false](
               const quorvel::SysCallEvent& call) mutable -> std::optional<quorvel::SysCallFault> {
        if (dying || (call.ordinal == dieAt && !(torn && call.kind == quorvel::SysCall::Pwrite))) {
            std::cout << "dies in " << quorvel::SysCallName(call.kind) << std::endl;
            static_cast<void>(std::raise(SIGKILL));
        }
        std::cout << "call " << quorvel::SysCallName(call.kind) << std::endl;
        if (call.ordinal != dieAt) return std::nullopt;
        dying = true;
        return quorvel::SysCallFault{0, kTornBytes};
    };
}

// Takes the actions read from the input, one character each: s says a line,
// t sets a topic, b toggles the beep on a ping. False when one went wrong.
bool Chatter(quorvel::test::Copy& copy, quorvel::ChannelWindow& window, int life,
             const std::string& nickname) {
    // The longest line that still fits one record behind "<nickname> ".
    const std::size_t lineLength = quorvel::kMaxRecordText - nickname.size() - 3;
    int said = 0;
    int topics = 0;
    bool beep = quorvel::ReadBeepOnPing(copy.state.personalSettingsFile);
    for (std::string line; std::getline(std::cin, line);) {
        for (char action : line) {
            if (action == 's') {
                // Everybody the last member list pass saw gets it.
                static_cast<void>(window.NamesTick());
                const std::string text =
                    quorvel::test::AppendProbeText(0, life, said, lineLength - said % 50);
                if (!window.PressEnter(text).empty()) return false;
                std::cout << "said " << said++ << std::endl;
            } else if (action == 't') {
                copy.port.textAnswers = {"Topic L" + std::to_string(life) + " S" +
                                         std::to_string(topics)};
                window.ChannelMenuTopic();
                if (!copy.port.messages.empty()) return false;
                std::cout << "topic " << topics++ << std::endl;
            } else if (action == 'b') {
                beep = quorvel::ToggleBeepOnPing(beep, copy.state.personalSettingsFile);
                std::cout << "beep " << (beep ? "True" : "False") << std::endl;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<int> life =
        argc >= 6 && argc <= 8 ? quorvel::test::WholeNumber<int>(argv[5]) : std::nullopt;
    const std::optional<std::uint64_t> dieAt =
        argc >= 7 ? quorvel::test::WholeNumber<std::uint64_t>(argv[6]) : std::nullopt;
    const bool torn = argc == 8 && std::string_view(argv[7]) == "torn";
    if (!life || (argc >= 7 && !dieAt) || (argc == 8 && !torn)) {
        std::cerr << "usage: chatter_probe <program dir> <login> <nickname> <channel dir> <life> "
                     "[<store call to die at> [torn]]\n";
        return 2;
    }
    // Without a call to die at, the table passes everything straight on.
    quorvel::SysCallFilter filter(dieAt ? DieAt(*dieAt, torn) : quorvel::SysCallDecision{});
    const quorvel::ScopedSysCalls counted(filter);
    const std::string login = argv[2];
    const std::string nickname = argv[3];
    quorvel::test::Copy copy;
    const quorvel::SignOnInputs inputs{
        argv[1], nickname, quorvel::Platform{"Win32", [login] {
                                                 return quorvel::NetUser{login, "Default"};
                                             }}};
    // A refused name is not asked for again.
    copy.port.textAnswers = {std::nullopt};
    if (quorvel::SignOn(inputs, copy.port, copy.state) != quorvel::SignOnOutcome::SignedOn) {
        std::cout << "refused" << std::endl;
        // Not signed on: there is nothing to sign off.
        std::_Exit(1);
    }
    quorvel::ChannelWindow& window = copy.Open(argv[4]);
    if (!window.joined()) {
        std::cout << "refused" << std::endl;
        return 1;
    }
    std::cout << "joined" << std::endl;

    if (!Chatter(copy, window, *life, nickname)) return 1;
    if (!copy.program.UnloadMainWindow(true)) return 1;
    std::cout << "bye" << std::endl;
    return 0;
}
