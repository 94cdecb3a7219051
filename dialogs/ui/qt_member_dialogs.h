#pragma once

// The kick, withhold and private channel dialogs as the channel windows ask
// for them: each call loads the dialog afresh, shows it modally over the
// main window and unloads it again.

#include "channel/member_dialogs.h"

class QWidget;

namespace quorvel {

class QtMemberDialogs : public MemberDialogs {
  public:
    // encoding is the chat root's: the captions name members, and a kick
    // reason goes into a record.
    QtMemberDialogs(QWidget& parent, TextEncoding encoding)
        : m_parent(parent), m_encoding(encoding) {}

    std::optional<KickChoice> AskKick(const std::string& caption, int kickLevel) override;
    std::optional<WithholdMode> AskWithhold(const std::string& caption) override;
    std::optional<PrivateChoice> AskPrivate(UserPort& port, TextEncoding encoding) override;

  private:
    QWidget& m_parent;
    TextEncoding m_encoding;
};

}  // namespace quorvel
