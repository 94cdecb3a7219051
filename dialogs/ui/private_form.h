#pragma once

// The private channel dialog: a new password, or the channel private or
// public again. What OK gives is the engine's (PrivateDialog); this window
// shows the options and asks its prompts through the user port.

#include <QDialog>
#include <array>
#include <optional>

#include "dialogs/private_dialog.h"

class QRadioButton;

namespace quorvel {

class PrivateForm : public QDialog {
    Q_OBJECT

  public:
    // encoding is the root's: the password's capitals depend on it.
    explicit PrivateForm(UserPort& port, TextEncoding encoding = TextEncoding::kWindows1252,
                         QWidget* parent = nullptr);

    // What OK gave; no value after Cancel, Escape, a cancelled prompt or
    // passwords that did not match.
    const std::optional<PrivateChoice>& choice() const { return m_choice; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    UserPort& m_port;
    TextEncoding m_encoding;
    PrivateDialog m_dialog;
    std::optional<PrivateChoice> m_choice;
};

}  // namespace quorvel
