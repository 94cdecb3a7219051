#include "dialogs/ui/private_form.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr std::array<const char*, PrivateDialog::kOptions> kOptionCaptions = {
    "&Change password", "&Private channel", "&Unprivate channel"};

}  // namespace

PrivateForm::PrivateForm(UserPort& port, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_port(port) {
    setObjectName("PrivateForm");
    setWindowTitle("Private");
    setModal(true);

    auto* frame = new QGroupBox("What private:", this);
    frame->setObjectName("PrivateFrame");
    auto* options = new QVBoxLayout(frame);
    for (int i = 0; i < PrivateDialog::kOptions; ++i) {
        auto* option = new QRadioButton(kOptionCaptions[static_cast<std::size_t>(i)], frame);
        option->setObjectName(QString("PrivOption_%1").arg(i));
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) m_dialog.Select(i);
        });
        options->addWidget(option);
        m_privOption[static_cast<std::size_t>(i)] = option;
    }
    m_privOption[static_cast<std::size_t>(m_dialog.selected())]->setChecked(true);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("PrivCmd_0");
    // Enter presses OK; Escape presses Cancel, as any dialog's reject does.
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("PrivCmd_1");
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] {
        // The prompts stand over the dialog; it goes once they have answered.
        m_choice = m_dialog.Ok(m_port);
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

void PrivateForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.width() / 2 - width() / 2, area.height() / 3 - height() / 2);
    }
}

}  // namespace quorvel
