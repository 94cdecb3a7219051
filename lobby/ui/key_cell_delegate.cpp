/*
 * Paints the key column in two passes: the style draws the cell without its icon, then paint()
 * lays the decoration pixmap from the model over it. KeyPicture() draws the pixmap itself.
 */
#include "lobby/ui/key_cell_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QPolygon>

namespace quorvel {

QPixmap KeyCellDelegate::KeyPicture() {
    QPixmap picture(10, 16);
    {
        picture.fill(Qt::transparent);
        // The inner block ends the painter before the picture is returned, so nothing is still
        // painting on it when it is copied out.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColor(255, 255, 0));
        // The bit: a shaft with two wards, drawn first so the bow covers its top.
        QPolygon bit;
        bit << QPoint(3, 6) << QPoint(6, 6) << QPoint(6, 9) << QPoint(8, 9) << QPoint(8, 11)
            << QPoint(6, 11) << QPoint(6, 12) << QPoint(8, 12) << QPoint(8, 14) << QPoint(6, 14)
            << QPoint(6, 15) << QPoint(3, 15);
        painter.drawPolygon(bit);
        // The bow, a ring with its hole.
        painter.drawEllipse(QRect(1, 0, 7, 7));
        painter.setBrush(Qt::black);
        // The one-pixel pen widens this rectangle to 2 by 2 pixels.
        painter.drawRect(QRect(4, 3, 1, 1));
    }
    return picture;
}

void KeyCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    auto key = qvariant_cast<QPixmap>(index.data(Qt::DecorationRole));
    // With the decoration gone the style reserves no room for it, yet still draws background and
    // selection.
    cell.features &= ~QStyleOptionViewItem::HasDecoration;
    cell.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    if (key.isNull()) return;
    int top = option.rect.top() + (option.rect.height() - key.height()) / 2;
    painter->save();
    // A 12-pixel row puts the 16-pixel key 2 pixels above its top; the clip keeps it off
    // neighbouring rows.
    painter->setClipRect(option.rect);
    painter->drawPixmap(option.rect.left() + 1, top, key);
    painter->restore();
}

}  // namespace quorvel
