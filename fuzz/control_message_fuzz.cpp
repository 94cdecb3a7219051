// Control records and the names in them, as any copy on the share may form
// them: a split record gives back exactly its code and payload; a reply
// path passes only when it names a mailbox directly in the data directory
// or in one channel directory of it, so nothing it names can climb out,
// start from the root or follow some other separator; the texts shown of
// another copy hold no control character; and the records this copy forms
// split back into what went in.

#include <algorithm>
#include <string>
#include <string_view>

#include "channel/channel_state.h"
#include "channel/control_message.h"
#include "fuzz/fuzz_support.h"

namespace {

using quorvel::fuzz::Fields;

bool NamePart(std::string_view part, std::string_view extension) {
    if (!part.ends_with(extension)) return false;
    const std::string_view name = part.substr(0, part.size() - extension.size());
    if (name.empty() || name.size() > 8) return false;
    return std::ranges::all_of(
        name, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

bool StaysInside(std::string_view path) {
    const std::size_t slash = path.find('\\');
    if (slash == std::string_view::npos) return NamePart(path, ".CMM");
    return NamePart(path.substr(0, slash), ".CNL") && NamePart(path.substr(slash + 1), ".CMM");
}

bool Visible(std::string_view text) {
    return std::ranges::none_of(text, [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code < 32 || code == 127;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fields fields(data, size);
    const std::string path = fields.Text();
    const std::string text = fields.Text();
    // Severities and hold modes are one digit.
    const char digit = static_cast<char>('0' + fields.Byte() % 10);
    const std::string record = fields.Rest();

    if (const auto message = quorvel::SplitControlMessage(record)) {
        FUZZ_CHECK(message->code.size() == 4);
        FUZZ_CHECK(record == std::string(1, quorvel::kEsc) + message->code + message->payload);
    } else {
        FUZZ_CHECK(record.size() < 5 || record.front() != quorvel::kEsc);
    }

    for (const std::string& candidate : {path, record, text}) {
        const bool valid = quorvel::IsValidReplyPath(candidate);
        FUZZ_CHECK(valid == StaysInside(candidate));
        if (!valid) continue;
        FUZZ_CHECK(candidate.find("..") == std::string::npos);
        FUZZ_CHECK(candidate.find('/') == std::string::npos);
        FUZZ_CHECK(candidate.front() != '\\');
        const std::string personal = quorvel::PersonalMailboxOf(candidate);
        FUZZ_CHECK(quorvel::IsValidReplyPath(personal));
        FUZZ_CHECK(personal.find('\\') == std::string::npos);
        FUZZ_CHECK(candidate.ends_with(personal));
    }

    const std::string shown = quorvel::VisibleText(record);
    FUZZ_CHECK(Visible(shown));
    FUZZ_CHECK(shown.size() >= record.size());
    if (Visible(record)) FUZZ_CHECK(shown == record);
    const std::string network = quorvel::NetworkNameOfUserName(record);
    FUZZ_CHECK(record.starts_with(network));
    const std::string login = quorvel::LoginNameOfUserName(record);
    FUZZ_CHECK(network.starts_with(login));
    FUZZ_CHECK(login.find('.') == std::string::npos);

    // What this copy sends comes apart into what went in, whenever the
    // reply path is one this copy would send.
    if (quorvel::IsValidReplyPath(path)) {
        const std::string sub(1, quorvel::kSub);
        const auto ping = quorvel::SplitControlMessage(quorvel::PingRecord(path, text));
        FUZZ_CHECK(ping && ping->code == "PING" && ping->payload == path + sub + text);
        const quorvel::KickSeverity severity =
            quorvel::SeverityFromDigit(digit).value_or(quorvel::kMildestKick);
        const auto kick = quorvel::SplitControlMessage(quorvel::KickRecord(severity, path, text));
        FUZZ_CHECK(kick && kick->code == "KICK" &&
                   kick->payload == quorvel::SeverityDigit(severity) + path + sub + text);
        FUZZ_CHECK(kick->payload.substr(1, kick->payload.find(quorvel::kSub) - 1) == path);
        const auto hold = quorvel::SplitControlMessage(quorvel::HoldRecord(digit, path));
        FUZZ_CHECK(hold && hold->code == "HOLD" && hold->payload.substr(1) == path);
        const auto nick = quorvel::SplitControlMessage(quorvel::NickRecord(path, text));
        FUZZ_CHECK(nick && nick->code == "NICK" &&
                   nick->payload.substr(0, nick->payload.find(quorvel::kSub)) == path);
    }
    return 0;
}
