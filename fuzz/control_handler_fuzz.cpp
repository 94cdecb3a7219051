// Control messages arriving in a channel window's mailbox from anybody on
// the share, obeyed by the real handler over a real chat root: one genuine
// member (signed on, owning his mailbox, with every right) beside a forged
// one (header of an account that does not own the file), one that is not
// signed on, one in another channel, and links planted towards a file
// outside the data directory. Whatever arrives: only the genuine member is
// ever obeyed, nothing outside the data directory changes, an answer is
// shown only when one was asked for, and every text shown is visible.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "channel/control_handler.h"
#include "channel/message_area.h"
#include "channel/sender_check.h"
#include "core/session/platform.h"
#include "core/session/signon.h"
#include "fuzz/fuzz_support.h"
#include "store/store.h"

namespace {

using quorvel::fuzz::Fields;
using quorvel::fuzz::WriteFileBytes;

const char* const kGenuine = "GENERAL.CNL\\ANNA.CMM";

struct Port : quorvel::UserPort {
    std::vector<std::string> shown;
    std::vector<std::string> titles;
    std::optional<std::string> AskText(const std::string& /*prompt*/, const std::string& /*title*/,
                                       const std::string& /*defaultText*/,
                                       std::optional<char> /*passwordChar*/) override {
        return std::nullopt;
    }
    quorvel::MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                                       quorvel::MessageIcon /*icon*/,
                                       quorvel::MessageButtons /*buttons*/) override {
        shown.push_back(text);
        titles.push_back(title);
        return quorvel::MessageAnswer::Ok;
    }
    void Beep() override {}
    void ShowKickNotice(const std::string& kickText) override { shown.push_back(kickText); }
    void SetClipboardText(const std::string& /*text*/) override {}
    std::tm LocalTime() override { return {}; }
    std::chrono::steady_clock::time_point SteadyNow() override { return {}; }
    void Pause(std::chrono::milliseconds /*pause*/) override {}
};

std::string Record(const std::string& text) {
    return std::string(1, static_cast<char>(static_cast<unsigned char>(text.size()))) + text;
}

// The chat root, made once: the mailboxes other copies hold are held by
// this process for the whole run, as their copies would hold them.
struct Root {
    std::string root = quorvel::fuzz::ScratchDirectory() + "ROOT/";
    std::string data = root + "DATA/";
    std::string victim = root + "OUTSIDE/VICTIM.CMM";
    std::string login = quorvel::ProcessLoginName();
    quorvel::FileHandle anna;
    quorvel::FileHandle mallory;
    quorvel::SignOnState state;
    std::vector<std::pair<std::string, std::size_t>> boxes;  // path and its size to go back to

    Root() {
        for (const char* dir : {"", "DATA", "DATA/GENERAL.CNL", "DATA/OTHER.CNL", "OUTSIDE"}) {
            mkdir((root + dir).c_str(), 0700);
        }
        const std::string rights = "0;5;0;0;0;0;0;1;0;1;0";
        WriteFileBytes(root + "QUORVEL.INI",
                       "[Users]\r\n" + login + "=" + rights + "\r\nmallory=SUP\r\n");
        WriteFileBytes(victim, "");
        Personal("ANNA.CMM", login + " (Win32)", "Anna", &anna);
        Personal("MAL.CMM", "mallory (Win32)", "Mallory", &mallory);
        Personal("BOB.CMM", login + " (Win32)", "Bob", nullptr);
        for (const char* box :
             {"GENERAL.CNL/ANNA.CMM", "GENERAL.CNL/MAL.CMM", "GENERAL.CNL/BOB.CMM",
              "GENERAL.CNL/ME.CMM", "OTHER.CNL/ANNA.CMM"}) {
            WriteFileBytes(data + box, "");
            boxes.emplace_back(data + box, 0);
        }
        // Links planted by somebody on the share, towards a file of ours.
        // A fixture without them would fuzz nothing of what they are for.
        for (const auto& [target, link] :
             {std::pair{"../../OUTSIDE/VICTIM.CMM", "GENERAL.CNL/LINK.CMM"},
              std::pair{"../OUTSIDE/VICTIM.CMM", "LINK.CMM"}, std::pair{"../OUTSIDE", "OUT.CNL"}}) {
            if (symlink(target, (data + link).c_str()) != 0) std::abort();
        }

        state.dataDir = data;
        state.adminFile = root + "QUORVEL.INI";
        state.userName = login + " (Win32)";
        state.loginName = login;
        state.nickname = "Me";
        state.personalMailboxName = "ME.CMM";
        WriteFileBytes(data + "ME.CMM", "");
        FUZZ_CHECK(quorvel::OpenFile(data + "ME.CMM", quorvel::OpenMode::SharedReadWrite,
                                     state.personalMailbox) == quorvel::kOk);
        state.signedOn = true;
    }

    void Personal(const std::string& name, const std::string& userName, const std::string& nickname,
                  quorvel::FileHandle* hold) {
        const std::string header = Record(userName) + Record(nickname);
        WriteFileBytes(data + name, header);
        boxes.emplace_back(data + name, header.size());
        if (hold != nullptr) {
            FUZZ_CHECK(quorvel::OpenFile(data + name, quorvel::OpenMode::SharedReadWrite, *hold) ==
                       quorvel::kOk);
        }
    }

    // Every mailbox back to what it held before the answers of one input.
    void Reset() {
        for (const auto& [path, length] : boxes) {
            FUZZ_CHECK(truncate(path.c_str(), static_cast<off_t>(length)) == 0);
        }
        state.nickname = "Me";
        FUZZ_CHECK(truncate((data + "ME.CMM").c_str(), 0) == 0);
        FUZZ_CHECK(quorvel::RewriteMailboxHeader(state).written());
    }
};

bool Visible(const std::string& text) {
    return std::ranges::none_of(text, [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code < 32 || code == 127;
    });
}

std::int64_t SizeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// The window of the handler: a member mailbox in GENERAL.CNL.
struct Window : quorvel::ControlledWindow {
    std::string channel = "GENERAL.CNL\\";
    std::string mailbox = "GENERAL.CNL\\ME.CMM";
    quorvel::MessageArea messages;
    quorvel::PendingAnswers pending;
    bool windowLeft = false;

    const std::string& channelDir() const override { return channel; }
    const std::string& mailboxPath() const override { return mailbox; }
    bool left() const override { return windowLeft; }
    void ShowLine(std::string_view line) override { messages.ShowLine(line); }
    bool AcceptAnswer(quorvel::AnswerKind kind, std::string_view payload) override {
        return pending.Accept(kind, payload);
    }
};

// The orders: obeyed only when the genuine member gave them.
void CheckOrders(const quorvel::ControlMessage& message, const quorvel::ControlHandler& handler,
                 const Window& window, const Root& root, quorvel::ReceiveOutcome outcome) {
    const std::string& payload = message.payload;
    const std::string sub(1, quorvel::kSub);
    const bool obeyed = handler.highestKick() != quorvel::KickSeverity::None ||
                        handler.withheld() || root.state.nickname != "Me" ||
                        outcome != quorvel::ReceiveOutcome::None;
    if (obeyed) {
        // Only a well-formed order is ever obeyed.
        FUZZ_CHECK(!payload.empty());
        std::string path;
        if (message.code == "KICK") path = payload.substr(1, payload.find(sub) - 1);
        if (message.code == "HOLD") path = payload.substr(1);
        if (message.code == "NICK") path = payload.substr(0, payload.find(sub));
        FUZZ_CHECK(path == kGenuine);
    }
    const bool order = message.code == "KICK" || message.code == "HOLD" || message.code == "NICK";
    if (order && !payload.empty()) {
        const std::size_t from = message.code == "NICK" ? 0 : 1;
        const std::size_t stop = payload.find(sub, from);
        const std::string path =
            payload.substr(from, stop == std::string::npos ? std::string::npos : stop - from);
        for (auto asked : {quorvel::AskedObedience::Kick, quorvel::AskedObedience::Withhold,
                           quorvel::AskedObedience::Rename}) {
            const quorvel::SenderCheckPlace place{root.data, root.state.adminFile, "GENERAL.CNL\\",
                                                  window.mailbox};
            if (quorvel::SenderMayAsk(place, path, asked, quorvel::KickSeverity::OffChat))
                FUZZ_CHECK(path == kGenuine);
        }
    }
}

// The answers: shown only when this window asked, and each settles one.
void CheckAnswers(const Port& port, const quorvel::PendingAnswers& pending, std::uint8_t expected,
                  const std::array<quorvel::AnswerKind, 3>& kinds) {
    const std::array<const char*, 3> answerTitles = {"Quorvel - Kicked", "Quorvel - Withhold",
                                                     "Quorvel - Nick change"};
    for (unsigned i = 0; i < 3; ++i) {
        for (const std::string& title : port.titles) {
            if (title == answerTitles[i]) {
                FUZZ_CHECK((expected & (1U << i)) != 0);
                FUZZ_CHECK(pending.outstanding(kinds[i]) == 0);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Root root;
    root.Reset();
    Fields fields(data, size);
    const std::uint8_t expected = fields.Byte();
    const std::string record = fields.Rest();

    Port port;
    Window window;
    quorvel::PendingAnswers& pending = window.pending;
    const std::array<quorvel::AnswerKind, 3> kinds = {
        quorvel::AnswerKind::Kick, quorvel::AnswerKind::Withhold, quorvel::AnswerKind::Rename};
    for (unsigned i = 0; i < 3; ++i) {
        if ((expected & (1U << i)) != 0) pending.Expect(kinds[i]);
    }
    window.windowLeft = (expected & 8U) != 0;
    quorvel::ControlHandler handler(root.state, port, window);

    const auto message = quorvel::SplitControlMessage(record);
    if (!message) return 0;
    quorvel::ReceiveOutcome outcome = quorvel::ReceiveOutcome::None;
    static_cast<void>(handler.Handle(*message, outcome));

    FUZZ_CHECK(SizeOf(root.victim) == 0);
    for (const std::string& text : port.shown) FUZZ_CHECK(Visible(text));
    CheckOrders(*message, handler, window, root, outcome);
    CheckAnswers(port, pending, expected, kinds);
    return 0;
}
