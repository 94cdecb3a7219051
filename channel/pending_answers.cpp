#include "channel/pending_answers.h"

#include <algorithm>
#include <initializer_list>

#include "core/session/signon.h"
#include "core/text/texts.h"

namespace quorvel {

namespace {

// Some name, then exactly these words at the end.
bool NameThen(std::string_view payload, std::initializer_list<std::string_view> endings) {
    return std::ranges::any_of(endings, [payload](std::string_view ending) {
        return payload.size() > ending.size() && payload.ends_with(ending);
    });
}

}  // namespace

bool IsWellFormedAnswer(AnswerKind kind, std::string_view payload) {
    switch (kind) {
        case AnswerKind::Kick:
            return NameThen(payload, {kKickSucceeded, kCannotBeKicked});
        case AnswerKind::Withhold:
            return payload.size() > 1 &&
                   (payload.front() == '0' || payload.front() == '2' || payload.front() == '3');
        case AnswerKind::Rename: {
            if (NameThen(payload, {kCannotBeRenamed})) return true;
            // Also spelt right, as a later copy might send it.
            return std::ranges::any_of(
                std::initializer_list<std::string_view>{kRenameAnswerWords,
                                                        kRenameAnnouncementWords},
                [payload](std::string_view words) {
                    const std::size_t at = payload.find(words);
                    return at != std::string_view::npos && at > 0 &&
                           at + words.size() < payload.size();
                });
        }
    }
    return false;
}

void PendingAnswers::Expect(AnswerKind kind) { ++m_outstanding[Index(kind)]; }

bool PendingAnswers::Accept(AnswerKind kind, std::string_view payload) {
    int& outstanding = m_outstanding[Index(kind)];
    if (outstanding <= 0 || !IsWellFormedAnswer(kind, payload)) return false;
    // Settled before the box goes up: a tick that runs while the box is up
    // must find no request left for a second answer.
    --outstanding;
    return true;
}

}  // namespace quorvel
