#include "channel/attention.h"

#include "core/text/letter_case.h"
#include "core/text/texts.h"

namespace quorvel {

namespace {

bool IsWordByte(char c, TextEncoding encoding) {
    const auto byte = static_cast<unsigned char>(c);
    // Every byte of a UTF-8 character beyond ASCII belongs to a letter or a
    // mark that a nickname runs on through, so "bobé" does not name bob there
    // either.
    if (encoding == TextEncoding::kUtf8 && byte >= 0x80) return true;
    // Letters of Windows-1252 beyond ASCII are part of words too, so "bobé"
    // does not name bob.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           byte >= 0xC0 || byte == 0x8A || byte == 0x8C || byte == 0x8E || byte == 0x9A ||
           byte == 0x9C || byte == 0x9E || byte == 0x9F;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix, TextEncoding encoding) {
    return text.size() >= prefix.size() &&
           EqualsNoCase(text.substr(0, prefix.size()), prefix, encoding);
}

// The user's own action read back: the nickname, then a space.
bool IsOwnAction(std::string_view line, std::string_view nickname, TextEncoding encoding) {
    return StartsWithNoCase(line, nickname, encoding) && line.size() > nickname.size() &&
           line[nickname.size()] == ' ';
}

}  // namespace

bool ContainsWord(std::string_view text, std::string_view word, TextEncoding encoding) {
    if (word.empty()) return false;
    const std::string upperText = FoldCase(text, encoding);
    const std::string upperWord = FoldCase(word, encoding);
    for (std::size_t at = upperText.find(upperWord); at != std::string::npos;
         at = upperText.find(upperWord, at + 1)) {
        const bool freeBefore = at == 0 || !IsWordByte(upperText[at - 1], encoding);
        const std::size_t end = at + upperWord.size();
        const bool freeAfter = end == upperText.size() || !IsWordByte(upperText[end], encoding);
        if (freeBefore && freeAfter) return true;
    }
    return false;
}

Attention ClassifyArrivedLine(std::string_view line, std::string_view nickname,
                              TextEncoding encoding) {
    // The receive loop's own lines for a ping that reached this user.
    if (line == kPinged || StartsWith(line, kPingedBy)) return Attention::Ping;
    // "*sender* text": a private line, whoever sent it.
    if (line.size() > 2 && line.front() == '*') {
        const std::size_t close = line.find("* ", 1);
        if (close != std::string_view::npos && close > 1) return Attention::Private;
    }
    if (nickname.empty() || IsOwnAction(line, nickname, encoding)) return Attention::None;
    // A public line "<sender> text" of the user himself (another copy under
    // the same nickname cannot exist, but a renamed one might) names nobody.
    if (line.front() == '<') {
        const std::size_t close = line.find("> ");
        if (close != std::string_view::npos &&
            EqualsNoCase(line.substr(1, close - 1), nickname, encoding)) {
            return Attention::None;
        }
        if (close != std::string_view::npos) {
            return ContainsWord(line.substr(close + 2), nickname, encoding) ? Attention::Named
                                                                            : Attention::None;
        }
    }
    return ContainsWord(line, nickname, encoding) ? Attention::Named : Attention::None;
}

AttentionDecision UnreadMark::Arrived(Attention attention, bool windowActive,
                                      bool notificationsOn) {
    AttentionDecision decision;
    if (attention == Attention::None || windowActive) return decision;
    decision.notify = notificationsOn;
    decision.mark = true;
    m_unread = true;
    return decision;
}

bool UnreadMark::Viewed() {
    const bool wasUnread = m_unread;
    m_unread = false;
    return wasUnread;
}

std::string MarkedCaption(const std::string& caption, bool unread) {
    return unread ? kUnreadMark + caption : caption;
}

std::string AttentionTitle(Attention attention, const std::string& channelName) {
    switch (attention) {
        case Attention::Private:
            return "Private line in " + channelName;
        case Attention::Ping:
            return "Ping in " + channelName;
        case Attention::Named:
            return "You were named in " + channelName;
        case Attention::None:
            break;
    }
    return channelName;
}

void ChannelAttention::NoteArrival(Attention attention, const std::string& line) {
    if (attention != Attention::None) m_arrivals.emplace_back(attention, line);
}

std::optional<AttentionNotice> ChannelAttention::Take(bool windowActive, bool notificationsOn,
                                                      const std::string& channelName) {
    std::optional<AttentionNotice> notice;
    for (const auto& [attention, line] : m_arrivals) {
        const AttentionDecision decision =
            m_unread.Arrived(attention, windowActive, notificationsOn);
        // A burst gives one notice, for its newest line: a desktop full of
        // notices helps nobody.
        if (decision.notify) notice = AttentionNotice{AttentionTitle(attention, channelName), line};
    }
    m_arrivals.clear();
    return notice;
}

}  // namespace quorvel
