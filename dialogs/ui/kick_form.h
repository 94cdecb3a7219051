#pragma once

// The kick dialog: how severe, and why. The choices and the arrow-key rule
// are the engine's (KickDialog); this window shows them and keeps the focus
// in the reason box.

#include <QDialog>
#include <array>
#include <optional>

#include "core/text/text_encoding.h"
#include "dialogs/kick_dialog.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quorvel {

class KickForm : public QDialog {
    Q_OBJECT

  public:
    // encoding is the chat root's, which decides what a reason can carry.
    KickForm(const QString& caption, int kickLevel,
             TextEncoding encoding = TextEncoding::kWindows1252, QWidget* parent = nullptr);

    // What OK gave; no value after Cancel, Escape or OK without a reason.
    const std::optional<KickChoice>& choice() const { return m_choice; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void ShowSelection();
    void PressOk();

    KickDialog m_dialog;
    std::array<QRadioButton*, KickDialog::kOptions> m_severeOption{};
    QLineEdit* m_kickText = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::optional<KickChoice> m_choice;
    TextEncoding m_encoding;
};

}  // namespace quorvel
