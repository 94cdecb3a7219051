#include "channel/ui/recv_text_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>

namespace quorvel {

RecvTextBox::RecvTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Read-only boxes still give the text cursor for selecting; here the
    // ordinary pointer says that nothing can be typed.
    viewport()->setCursor(Qt::ArrowCursor);
    // The box's own Copy/Select All menu would only compete with the copy
    // that every mouse selection already makes.
    setContextMenuPolicy(Qt::NoContextMenu);
    // The text keeps far more than a document's undo stack is worth.
    setUndoRedoEnabled(false);
}

void RecvTextBox::AppendAtEnd(const QString& text) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    ScrollToEnd();
}

void RecvTextBox::ReplaceAll(const QString& text) {
    setPlainText(text);
    ScrollToEnd();
}

void RecvTextBox::ScrollToEnd() {
    DropSelection();
    ensureCursorVisible();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QString RecvTextBox::SelectionForClipboard() const {
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void RecvTextBox::DropSelection() {
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

void RecvTextBox::keyPressEvent(QKeyEvent* event) {
    if (onKeyPress) onKeyPress(event);
    event->accept();
}

void RecvTextBox::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && !textCursor().hasSelection() && onClickAt) {
        onClickAt(cursorForPosition(event->position().toPoint()));
    }
    if (event->button() == Qt::LeftButton && onLeftRelease) onLeftRelease();
    // Whatever the box did on the release, the pointer stays the arrow.
    viewport()->setCursor(Qt::ArrowCursor);
    if (event->button() == Qt::RightButton && onPopup) onPopup();
}

void RecvTextBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click would select a word; here it only opens the pop-up.
    event->accept();
    if (onPopup) onPopup();
}

}  // namespace quorvel
