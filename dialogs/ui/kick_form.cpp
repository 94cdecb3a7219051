#include "dialogs/ui/kick_form.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/text/texts.h"
#include "core/text/typed_characters.h"
#include "core/ui/codec.h"
#include "core/ui/qt_user_port.h"

namespace quorvel {

namespace {

constexpr std::array<const char*, KickDialog::kOptions> kSevereCaptions = {
    "Give a &Warning", "Kick off this cha&nnel", "Kick off &Chat", "Kick off chat and &Logout",
    "Kick off chat and &Reboot"};

}  // namespace

KickForm::KickForm(const QString& caption, int kickLevel, TextEncoding encoding, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_dialog(kickLevel),
      m_encoding(encoding) {
    setObjectName("KickForm");
    setWindowTitle(caption);
    setModal(true);

    auto* frame = new QGroupBox("How severe:", this);
    frame->setObjectName("SevereFrame");
    auto* options = new QVBoxLayout(frame);
    for (int i = 0; i < KickDialog::kOptions; ++i) {
        auto* option = new QRadioButton(kSevereCaptions[static_cast<std::size_t>(i)], frame);
        option->setObjectName(QString("SevereOption_%1").arg(i));
        option->setEnabled(m_dialog.optionEnabled(i));
        option->installEventFilter(this);
        connect(option, &QRadioButton::clicked, this, [this, i] {
            m_dialog.Select(i);
            ShowSelection();
        });
        options->addWidget(option);
        m_severeOption[static_cast<std::size_t>(i)] = option;
    }

    m_kickText = new QLineEdit(this);
    m_kickText->setObjectName("KickText");
    m_kickText->setAccessibleName("Reason");
    m_kickText->installEventFilter(this);
    // Without a word beside it the box did not say what it was for.
    auto* reasonLabel = new QLabel("Rea&son:", this);
    reasonLabel->setObjectName("KickTextLabel");
    reasonLabel->setBuddy(m_kickText);

    m_ok = new QPushButton(kOkCaption, this);
    m_ok->setObjectName("KickCmd_0");
    m_cancel = new QPushButton(kCancelCaption, this);
    m_cancel->setObjectName("KickCmd_1");
    // Enter belongs to the reason box, so neither button may take it.
    for (QPushButton* button : {m_ok, m_cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(m_ok, &QPushButton::clicked, this, &KickForm::PressOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(reasonLabel);
    layout->addWidget(m_kickText);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ShowSelection();
    m_kickText->setFocus(Qt::OtherFocusReason);
}

void KickForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.width() / 2 - width() / 2, area.height() / 3 - height() / 2);
    }
    m_kickText->setFocus(Qt::OtherFocusReason);
}

void KickForm::ShowSelection() {
    m_severeOption[static_cast<std::size_t>(m_dialog.selected())]->setChecked(true);
}

void KickForm::PressOk() {
    // A reason the chat cannot carry would reach the member with "?" in
    // it; the dialog stays up for it to be mended.
    const std::vector<char32_t> unsendable = UnsendableCharacters(m_kickText->text(), m_encoding);
    if (!unsendable.empty()) {
        QtUserPort().TellUnsendable(unsendable);
        m_kickText->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_choice = m_dialog.Ok(ToBytes(m_kickText->text(), m_encoding));
    // OK without a reason closes the dialog as well, having sent nothing.
    if (m_choice) {
        accept();
    } else {
        reject();
    }
}

bool KickForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_kickText && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                PressOk();
                return true;
            case Qt::Key_Up:
                m_dialog.KeyUp();
                ShowSelection();
                return true;
            case Qt::Key_Down:
                m_dialog.KeyDown();
                ShowSelection();
                return true;
            default:
                return false;
        }
    }
    for (QRadioButton* option : m_severeOption) {
        if (watched != option) continue;
        if (event->type() == QEvent::KeyPress) {
            // Typing goes on in the reason box whatever has the focus.
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (!text.isEmpty() && IsTypedCharacter(text.front().unicode())) {
                m_kickText->insert(text);
                m_kickText->setFocus(Qt::OtherFocusReason);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // The button must take its click before the focus goes back: a
            // button that loses the focus while pressed forgets the press,
            // and the severity chosen with the mouse would be lost.
            const bool handled = static_cast<QObject*>(option)->event(event);
            m_kickText->setFocus(Qt::MouseFocusReason);
            return handled;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace quorvel
