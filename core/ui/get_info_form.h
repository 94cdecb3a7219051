#pragma once

// The one-line prompt dialog. Each question gets a fresh dialog, so nothing
// (the password mask above all) carries over from one question to the next.

#include <QDialog>
#include <QString>
#include <optional>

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

    // Shows a fresh dialog modally and gives its answer.
    static std::optional<QString> Ask(const QString& prompt, const QString& title,
                                      const QString& defaultText, std::optional<QChar> passwordChar,
                                      QWidget* parent);

    void done(int result) override;

  private:
    QLabel* m_boxLabel = nullptr;
    QLineEdit* m_boxText = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

}  // namespace quorvel
