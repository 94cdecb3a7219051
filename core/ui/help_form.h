#pragma once

// The help viewer: the help file beside the program, shown in a window of
// its own that stays open beside the chat. There is one per main window; asking
// again brings it forward at the contents.

#include <QString>
#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace quorvel {

class HelpForm : public QWidget {
    Q_OBJECT

  public:
    explicit HelpForm(QWidget* parent = nullptr);

    // Shows the file from its beginning; a file that is not there is said so
    // in the viewer itself.
    void ShowContents(const QString& path);

    QTextBrowser* Browser() const { return m_browser; }

  private:
    QTextBrowser* m_browser = nullptr;
    QPushButton* m_contents = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_close = nullptr;
    QString m_path;
    QUrl m_shown;  // the file the browser holds; empty while it holds none
};

// Opens (or brings forward) the help viewer on the given help file.
void ShowHelpFile(QWidget* parent, const QString& path);

// Opens the help viewer on the help file beside the program.
void ShowHelpContents(QWidget* parent);

}  // namespace quorvel
