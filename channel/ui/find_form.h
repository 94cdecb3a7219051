#pragma once

// The small Find window of a channel window: a text to look for, Previous
// and Next, and where the match is. The search itself is the engine's; the
// channel window shows a match in its message area, or here when it lies in
// the history of earlier windows.

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class FindForm : public QDialog {
    Q_OBJECT

  public:
    explicit FindForm(QWidget* parent = nullptr);

    // A new search for the text (Enter, or a change of the text).
    std::function<void(const QString&)> onSearch;
    // Previous (older) or Next (newer).
    std::function<void(bool older)> onStep;

    void ShowResult(const QString& result);
    QLineEdit* findText() const { return m_txtFind; }

  private:
    QLineEdit* m_txtFind = nullptr;
    QPushButton* m_cmdPrevious = nullptr;
    QPushButton* m_cmdNext = nullptr;
    QLabel* m_lblFound = nullptr;
};

}  // namespace quorvel
