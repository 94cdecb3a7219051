#pragma once

// The message area of a channel window. It can be read and selected, never
// typed into: a key pressed here belongs to the input line, and a selection
// made with the mouse is copied out the moment the button comes up.

#include <QPlainTextEdit>
#include <functional>

class QKeyEvent;
class QTextCursor;

namespace quorvel {

class RecvTextBox : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit RecvTextBox(QWidget* parent = nullptr);

    // Every key press, instead of the box's own handling.
    std::function<void(QKeyEvent*)> onKeyPress;
    // The left button released, after the box has finished its selection.
    std::function<void()> onLeftRelease;
    // The left button released with nothing selected: a click at that place
    // of the text, which may be on a web address.
    std::function<void(const QTextCursor&)> onClickAt;
    // The right button released, or a double click: the Channel pop-up.
    std::function<void()> onPopup;

    // Appends bytes already turned into text at the very end, leaving the
    // caret there so the newest line is in view.
    void AppendAtEnd(const QString& text);
    void ReplaceAll(const QString& text);
    void ScrollToEnd();
    // Draws the first count lines dimmed: the history shown again, set
    // apart from the conversation that follows.
    void DimFirstLines(int count);

    // The selection with its line breaks as the clipboard of this platform
    // expects them.
    QString SelectionForClipboard() const;
    void DropSelection();

  private:
    // Draws the web addresses of the blocks from firstBlock on as links.
    void ShowLinksFrom(int firstBlock);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace quorvel
