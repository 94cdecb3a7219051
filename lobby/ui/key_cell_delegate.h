#pragma once

// The key column of the channel grid. The column is narrower than the cell
// margins a style keeps around an icon, so the key is drawn into the cell's
// corner here rather than by the style.

#include <QPixmap>
#include <QStyledItemDelegate>

namespace quorvel {

class KeyCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A small yellow key with a black outline, 10 by 16 pixels, the rest
    // transparent: what a private channel shows in the key column.
    static QPixmap KeyPicture();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace quorvel
