/*
 * Reselects the text at each step of the click that brings focus, which Qt delivers as focus in,
 * press, release.
 */
#include "core/ui/select_all_line_edit.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace quorvel {

SelectAllLineEdit::SelectAllLineEdit(QWidget* parent) : QLineEdit(parent) {}

void SelectAllLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    selectAll();
    m_focusedByClick = event->reason() == Qt::MouseFocusReason;
}

void SelectAllLineEdit::mousePressEvent(QMouseEvent* event) {
    // The base class places the cursor and drops the selection, so it runs before selectAll.
    QLineEdit::mousePressEvent(event);
    if (m_focusedByClick) selectAll();
}

void SelectAllLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (m_focusedByClick) {
        selectAll();
        m_focusedByClick = false;
    }
}

}  // namespace quorvel
