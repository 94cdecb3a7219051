#pragma once

// The one-line prompt dialog. Each question gets a fresh dialog, so nothing
// (the password mask above all) carries over from one question to the next.

#include <QDialog>
#include <QString>
#include <optional>

#include "core/user_port.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class GetInfoForm : public QDialog {
    Q_OBJECT

  public:
    // passwordChar, when set, is shown in place of every character typed.
    GetInfoForm(const QString& prompt, const QString& title, const QString& defaultText,
                std::optional<QChar> passwordChar, QWidget* parent = nullptr);

    // What the person answered once the dialog has closed: no value when it was
    // cancelled, by the button, by Esc or by the close box.
    std::optional<QString> Answer() const;

    // Adds a "Browse..." button beside the box, for a question whose answer is
    // a directory: it opens a directory chooser, and the directory chosen
    // there takes the place of whatever the box held.
    void OfferBrowse();

    // Shows a fresh dialog modally and gives its answer; a Directory question
    // gets the Browse button.
    static std::optional<QString> Ask(const QString& prompt, const QString& title,
                                      const QString& defaultText, std::optional<QChar> passwordChar,
                                      QWidget* parent, QuestionKind kind = QuestionKind::Text);

    void done(int result) override;

  private:
    void Browse();

    QLabel* m_boxLabel = nullptr;
    QLineEdit* m_boxText = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_browseButton = nullptr;
};

}  // namespace quorvel
