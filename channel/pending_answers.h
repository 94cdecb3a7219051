#pragma once

// The answers a channel window is waiting for. A KREP, HELD or NREP is shown
// only when this window sent the request it answers and that request has
// had no answer yet: otherwise any member could fill this copy's mailbox
// with answers and stop its receive loop under one message box after
// another.

#include <array>
#include <cstddef>
#include <string_view>

namespace quorvel {

enum class AnswerKind { Kick, Withhold, Rename };

class PendingAnswers {
  public:
    // A request of that kind went out.
    void Expect(AnswerKind kind);

    // Whether an arriving answer of that kind (its payload after the code)
    // may be shown. A well-formed one that answers an outstanding request
    // settles it and is shown; anything else is dropped.
    [[nodiscard]] bool Accept(AnswerKind kind, std::string_view payload);

    int outstanding(AnswerKind kind) const { return m_outstanding[Index(kind)]; }

  private:
    static std::size_t Index(AnswerKind kind) { return static_cast<std::size_t>(kind); }

    std::array<int, 3> m_outstanding{};
};

// Whether a payload has the form its code's answers have: a name followed by
// the answer's words (KREP, NREP), or a status digit and a name (HELD).
bool IsWellFormedAnswer(AnswerKind kind, std::string_view payload);

}  // namespace quorvel
