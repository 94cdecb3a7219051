#pragma once

// A line edit that selects its whole text whenever it gets the focus, so that
// typing replaces a proposed answer at once. A click that brings the focus
// keeps the selection too; only a later click places the cursor.

#include <QLineEdit>

namespace quorvel {

class SelectAllLineEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit SelectAllLineEdit(QWidget* parent = nullptr);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // Set between a focus that came by the mouse and the end of that click,
    // whose press and release would otherwise drop the selection again.
    bool m_focusedByClick = false;
};

}  // namespace quorvel
