#include "channel/ui/recv_text_box.h"

#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

#include "channel/web_address.h"
#include "core/ui/codec.h"

namespace quorvel {

RecvTextBox::RecvTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Read-only boxes still give the text cursor for selecting; here the
    // ordinary pointer says that nothing can be typed.
    viewport()->setCursor(Qt::ArrowCursor);
    viewport()->setMouseTracking(true);
    // The box's own Copy/Select All menu would only compete with the copy
    // that every mouse selection already makes.
    setContextMenuPolicy(Qt::NoContextMenu);
    // The text keeps far more than a document's undo stack is worth.
    setUndoRedoEnabled(false);
}

void RecvTextBox::AppendAtEnd(const QString& text) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const int firstBlock = cursor.blockNumber();
    // Typed on in plain text, whatever the character before it was drawn as.
    cursor.setCharFormat(QTextCharFormat());
    cursor.insertText(text);
    ShowLinksFrom(firstBlock);
    ScrollToEnd();
}

void RecvTextBox::ReplaceAll(const QString& text) {
    setPlainText(text);
    ShowLinksFrom(0);
    ScrollToEnd();
}

void RecvTextBox::DimFirstLines(int count) {
    if (count <= 0) return;
    const QTextBlock last = document()->findBlockByNumber(count - 1);
    if (!last.isValid()) return;
    QTextCursor cursor(document());
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    // Halfway between the text and its background: grey on any theme, light
    // or dark, and still readable.
    const QColor text = palette().color(QPalette::Text);
    const QColor base = palette().color(QPalette::Base);
    QTextCharFormat dim;
    dim.setForeground(QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                             (text.blue() + base.blue()) / 2));
    cursor.mergeCharFormat(dim);
}

void RecvTextBox::ShowLinksFrom(int firstBlock) {
    QTextCharFormat link;
    link.setForeground(palette().color(QPalette::Link));
    link.setFontUnderline(true);
    link.setAnchor(true);
    for (QTextBlock block = document()->findBlockByNumber(firstBlock); block.isValid();
         block = block.next()) {
        // One byte for each unit of the area's text, so that an address's
        // place in the bytes is its place in the block.
        for (const WebAddress& address : WebAddressesIn(ByteForEachUnit(block.text()))) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + static_cast<int>(address.start));
            cursor.setPosition(
                block.position() + static_cast<int>(address.start + address.address.size()),
                QTextCursor::KeepAnchor);
            link.setAnchorHref(QString::fromLatin1(address.address));
            cursor.mergeCharFormat(link);
        }
    }
}

void RecvTextBox::mouseMoveEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseMoveEvent(event);
    // A link shows the hand that says a click opens it.
    const bool overLink = !anchorAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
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
    // Whatever the box did on the release, the pointer stays the arrow,
    // or the hand over a link.
    const bool overLink = !anchorAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (event->button() == Qt::RightButton && onPopup) onPopup();
}

void RecvTextBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click would select a word; here it only opens the pop-up.
    event->accept();
    if (onPopup) onPopup();
}

}  // namespace quorvel
