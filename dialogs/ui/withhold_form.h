#pragma once

// The withhold dialog: check, withhold or release the member.

#include <QDialog>
#include <array>
#include <optional>

#include "dialogs/withhold_dialog.h"

class QRadioButton;

namespace quorvel {

class WithholdForm : public QDialog {
    Q_OBJECT

  public:
    explicit WithholdForm(const QString& caption, QWidget* parent = nullptr);

    // What OK gave; no value after Cancel or Escape.
    const std::optional<WithholdMode>& choice() const { return m_choice; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    WithholdDialog m_dialog;
    std::optional<WithholdMode> m_choice;
};

}  // namespace quorvel
