// The header of a personal mailbox (user name record, nickname record),
// which every copy reads for its member lists and any copy can write: a
// header of any bytes gives a member whose names are exactly its whole
// records, whose list line holds no control character, and who is left
// out as hidden when his nickname is empty (unless the reader may see
// hidden members). A header rewritten with names a record can carry reads
// back as written, whatever longer header stood there before.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

#include "channel/channel_state.h"
#include "channel/member_table.h"
#include "core/session/signon.h"
#include "fuzz/fuzz_support.h"
#include "store/store.h"

namespace {

using quorvel::fuzz::Fields;
using quorvel::fuzz::WriteFileBytes;

std::optional<std::string> WholeRecord(const std::string& bytes, std::size_t& at) {
    if (at >= bytes.size()) return std::nullopt;
    const std::size_t length = static_cast<unsigned char>(bytes[at]);
    if (at + 1 + length > bytes.size()) return std::nullopt;
    std::string text = bytes.substr(at + 1, length);
    at += 1 + length;
    return text;
}

bool Visible(const std::string& text) {
    return std::ranges::none_of(text, [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code < 32 || code == 127;
    });
}

const std::string& DataDir() {
    static const std::string dir = [] {
        std::string data = quorvel::fuzz::ScratchDirectory() + "DATA/";
        mkdir(data.c_str(), 0700);
        mkdir((data + "CH.CNL").c_str(), 0700);
        WriteFileBytes(data + "CH.CNL/ME.CMM", "");
        WriteFileBytes(data + "CH.CNL/BOB.CMM", "");
        return data;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fields fields(data, size);
    const std::uint8_t seesHidden = fields.Byte();
    const std::string userName = fields.Text();
    std::string nickname = fields.Text();
    if ((seesHidden & 2U) != 0 && nickname.size() == 255) nickname += 'x';
    const std::string header = fields.Rest();

    WriteFileBytes(DataDir() + "BOB.CMM", header);
    quorvel::SignOnState state;
    state.dataDir = DataDir();
    state.nickname = "Me";
    state.userName = "me (Win32)";
    state.rights.advancedBots = (seesHidden & 1U) != 0 ? 1 : 0;
    quorvel::ChannelState channel;
    channel.ChannelDir = "CH.CNL\\";
    channel.MailboxPath = "CH.CNL\\ME.CMM";
    quorvel::MemberTable table(state, channel);
    static_cast<void>(table.Refresh());

    std::size_t at = 0;
    const std::optional<std::string> first = WholeRecord(header, at);
    const std::optional<std::string> second = first ? WholeRecord(header, at) : std::nullopt;
    const std::string nick = second.value_or("");
    // The nickname "ESC" is how a list marks an orphaned member: a header
    // that says so is left out like one.
    const bool listed =
        (!nick.empty() && nick != std::string(1, quorvel::kEsc)) || state.rights.advancedBots > 0;
    FUZZ_CHECK(table.entries().size() == (listed ? 2U : 1U));
    FUZZ_CHECK(table.items().size() == table.entries().size());
    for (const quorvel::MemberListItem& item : table.items()) FUZZ_CHECK(Visible(item.text));
    if (listed) {
        const quorvel::MemberEntry* bob = table.MemberAt("CH.CNL\\BOB.CMM");
        FUZZ_CHECK(bob != nullptr);
        FUZZ_CHECK(bob->UserName == first.value_or(""));
        FUZZ_CHECK(bob->Nick == nick);
        FUZZ_CHECK(Visible(quorvel::RealNameText(*bob)));
    }

    // Bob's own copy rewrites his header over what stands there.
    quorvel::SignOnState bob;
    bob.userName = userName;
    bob.nickname = nickname;
    FUZZ_CHECK(quorvel::OpenFile(DataDir() + "BOB.CMM", quorvel::OpenMode::SharedReadWrite,
                                 bob.personalMailbox) == quorvel::kOk);
    const quorvel::HeaderRewrite rewrite = quorvel::RewriteMailboxHeader(bob);
    if (nickname.size() > quorvel::kMaxRecordText) {
        FUZZ_CHECK(!rewrite.written());
        FUZZ_CHECK(quorvel::fuzz::ReadFileBytes(DataDir() + "BOB.CMM") == header);
        return 0;
    }
    FUZZ_CHECK(rewrite.written());
    state.rights.advancedBots = 1;
    static_cast<void>(table.Refresh());
    const quorvel::MemberEntry* again = table.MemberAt("CH.CNL\\BOB.CMM");
    FUZZ_CHECK(again != nullptr);
    FUZZ_CHECK(again->UserName == userName);
    FUZZ_CHECK(again->Nick == nickname);
    return 0;
}
