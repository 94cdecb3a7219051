#include "dialogs/ui/qt_font_chooser.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QIntValidator>
#include <QLineEdit>
#include <QWidget>

#include "core/ui/codec.h"
#include "core/ui/copy_font_attributes.h"

namespace quorvel {

namespace {

// The attributes a font dialog holds, with the colour the colour dialog does.
FontAttributes FromDialogs(const QFont& font, const QColor& color, TextEncoding encoding) {
    FontAttributes attributes;
    attributes.FontName = ToBytes(font.family(), encoding);
    attributes.FontSize = static_cast<float>(font.pointSizeF());
    attributes.FontBold = font.bold();
    attributes.FontItalic = font.italic();
    attributes.FontUnderline = font.underline();
    attributes.FontStrikethru = font.strikeOut();
    attributes.ForeColor = FromQColor(color);
    return attributes;
}

// The font dialog's size box takes whole points, and its list as well: a
// size picked there may be the one shown (8 for 8.25), and is chosen all
// the same. The box is the dialog's only line with a number validator.
void WatchSizePicks(QFontDialog& dialog, bool& sizePicked) {
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        if (qobject_cast<const QIntValidator*>(edit->validator()) == nullptr) continue;
        QObject::connect(edit, &QLineEdit::textEdited, &dialog,
                         [&sizePicked] { sizePicked = true; });
    }
    for (QAbstractItemView* list : dialog.findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = list->model();
        if (model == nullptr || model->rowCount() == 0) continue;
        bool numbers = false;
        model->index(0, 0).data().toString().toInt(&numbers);
        if (!numbers) continue;
        QObject::connect(list, &QAbstractItemView::clicked, &dialog,
                         [&sizePicked] { sizePicked = true; });
    }
}

}  // namespace

std::optional<FontAttributes> QtFontChooser::Choose(const FontAttributes& start) {
    QFont shownFont = ToQFont(start, m_encoding);
    // A face this system lacks comes up as a name with no styles listed,
    // and the style list then reads Normal for a bold panel. The face that
    // is drawn instead has them.
    if (!QFontDatabase::hasFamily(shownFont.family())) {
        shownFont.setFamily(QFontInfo(shownFont).family());
    }
    bool sizePicked = false;
    QFontDialog fontDialog(shownFont, &m_parent);
    fontDialog.setObjectName("CMDialogFont");
    fontDialog.setWindowTitle("Font");
    const QColor startColor = ToQColor(start.ForeColor, m_parent.palette());
    const FontAttributes shown = FromDialogs(fontDialog.currentFont(), startColor, m_encoding);
    WatchSizePicks(fontDialog, sizePicked);
    if (fontDialog.exec() != QDialog::Accepted) return std::nullopt;
    const QFont chosenFont = fontDialog.selectedFont();

    QColorDialog colorDialog(startColor, &m_parent);
    colorDialog.setObjectName("CMDialogColor");
    colorDialog.setWindowTitle("Color");
    if (colorDialog.exec() != QDialog::Accepted) return std::nullopt;
    QColor color = colorDialog.selectedColor();
    if (!color.isValid()) color = startColor;

    return MergeFontChoice(start, shown, FromDialogs(chosenFont, color, m_encoding), sizePicked);
}

}  // namespace quorvel
