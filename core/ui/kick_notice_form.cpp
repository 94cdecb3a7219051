/*
 * Shows a message with a countdown that a timer drives until the dialog accepts itself. The timer
 * starts with the construction, so SetText should follow at once. Each change of text refits the
 * window to its label.
 */
#include "core/ui/kick_notice_form.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace quorvel {

KickNoticeForm::KickNoticeForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("KickMsgForm");
    setModal(true);

    m_msgLbl = new QLabel(this);
    m_msgLbl->setObjectName("MsgLbl");
    m_msgLbl->move(0, 0);
    m_msgLbl->setFrameShape(QFrame::Box);
    m_msgLbl->setLineWidth(1);
    m_msgLbl->setAutoFillBackground(true);
    QPalette colours = m_msgLbl->palette();
    colours.setColor(QPalette::Window, QColor(255, 0, 0));
    colours.setColor(QPalette::WindowText, QColor(255, 255, 0));
    m_msgLbl->setPalette(colours);
    QFont font("MS Sans Serif");
    font.setPointSize(18);
    font.setBold(true);
    m_msgLbl->setFont(font);

    resize(0, 0);

    m_timer1 = new QTimer(this);
    m_timer1->setInterval(kKickNoticeIntervalMs);
    connect(m_timer1, &QTimer::timeout, this, &KickNoticeForm::CountdownTick);
    m_timer1->start();
}

// The first call draws 5 immediately instead of waiting a second. The position is worked out after
// that, since the countdown suffix widens the label.
void KickNoticeForm::SetText(const QString& text) {
    m_msgLbl->setText(text);
    FitToLabel();
    if (m_shown) return;
    m_message = text;
    m_shown = true;
    CountdownTick();
    // Centred across the screen, a third of the way down, where the eye is.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->geometry();
        move(area.width() / 2 - m_msgLbl->width() / 2, area.height() / 3 - m_msgLbl->height() / 2);
    }
}

// The number is drawn before it is lowered, so 0 is still seen: the call from SetText shows 5,
// five timer ticks show 4 to 0, and the sixth finds -1 and closes.
void KickNoticeForm::CountdownTick() {
    if (m_countdown < 0) {
        m_timer1->stop();
        accept();
        return;
    }
    m_msgLbl->setText(" " + m_message + " - " + QString::number(m_countdown) + " ");
    FitToLabel();
    --m_countdown;
}

QString KickNoticeForm::LabelText() const { return m_msgLbl->text(); }

// A fixed size also stops the person from resizing the window; each call replaces the earlier
// limit, so it can shrink as well as grow.
void KickNoticeForm::FitToLabel() {
    m_msgLbl->adjustSize();
    setFixedSize(m_msgLbl->size());
}

}  // namespace quorvel
