/*
 * Builds the common parts of a dialog that offers one choice among radio buttons. The caller makes
 * the frame first and hands it to LayOutWithOkCancel, which gives the dialog its layout. Choices
 * and OK are reported through the caller's callbacks; nothing is stored here.
 */
#include "dialogs/ui/option_dialog.h"

#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/text/texts.h"

namespace quorvel {

QGroupBox* MakeOptionFrame(QDialog& dialog, const QString& title, const QString& frameName,
                           const std::vector<const char*>& captions, const QString& optionPrefix,
                           int selected, const std::function<void(int)>& select) {
    auto* frame = new QGroupBox(title, &dialog);
    frame->setObjectName(frameName);
    // The frame owns its layout, and the layout places the buttons.
    frame->setLayout(new QVBoxLayout);
    for (int i = 0; i < static_cast<int>(captions.size()); ++i) {
        auto* option = new QRadioButton(captions[static_cast<std::size_t>(i)], frame);
        option->setObjectName(QString("%1_%2").arg(optionPrefix).arg(i));
        // Moving from option 0 to 2 toggles both, off and on; the test lets only select(2)
        // through. The lambda keeps its own copy of select, so the caller may pass a temporary.
        QObject::connect(option, &QRadioButton::toggled, &dialog, [select, i](bool on) {
            if (on) select(i);
        });
        frame->layout()->addWidget(option);
        // Checked after connecting, so select is already called once for the starting option. A
        // selected outside the captions leaves all of them unchecked.
        if (i == selected) option->setChecked(true);
    }
    return frame;
}

void LayOutWithOkCancel(QDialog& dialog, QGroupBox* frame, const QString& buttonPrefix,
                        const std::function<void()>& onOk) {
    auto* ok = new QPushButton(kOkCaption, &dialog);
    ok->setObjectName(buttonPrefix + "_0");
    ok->setDefault(true);
    auto* cancel = new QPushButton(kCancelCaption, &dialog);
    cancel->setObjectName(buttonPrefix + "_1");
    cancel->setAutoDefault(false);
    // The dialog is accepted whatever onOk did, so a caller whose onOk can come to nothing must
    // record that itself.
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, onOk] {
        onOk();
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PlaceAtUpperThird(QDialog& dialog) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a 1920 by 1080 screen a dialog of 300 by 240 goes to 810, 240. The size must be
        // settled before the call.
        dialog.move(area.width() / 2 - dialog.width() / 2, area.height() / 3 - dialog.height() / 2);
    }
}

}  // namespace quorvel
