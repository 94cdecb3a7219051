#include "dialogs/ui/withhold_form.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr std::array<const char*, WithholdDialog::kOptions> kTypeCaptions = {
    "&Check status", "&Withhold person", "&Un-withhold person"};

}  // namespace

WithholdForm::WithholdForm(const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("WithholdForm");
    setWindowTitle(caption);
    setModal(true);

    auto* frame = new QGroupBox("What type:", this);
    frame->setObjectName("WithholdFrame");
    auto* options = new QVBoxLayout(frame);
    for (int i = 0; i < WithholdDialog::kOptions; ++i) {
        auto* option = new QRadioButton(kTypeCaptions[static_cast<std::size_t>(i)], frame);
        option->setObjectName(QString("TypeOption_%1").arg(i));
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) m_dialog.Select(i);
        });
        options->addWidget(option);
        m_typeOption[static_cast<std::size_t>(i)] = option;
    }
    m_typeOption[static_cast<std::size_t>(m_dialog.selected())]->setChecked(true);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("WithholdCmd_0");
    // Enter presses OK; Escape presses Cancel, as any dialog's reject does.
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("WithholdCmd_1");
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] {
        m_choice = m_dialog.Ok();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void WithholdForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.width() / 2 - width() / 2, area.height() / 3 - height() / 2);
    }
}

}  // namespace quorvel
