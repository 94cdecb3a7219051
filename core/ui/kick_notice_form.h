#pragma once

// The kick notice: a borderless red window with the kick text that counts
// down from 5, one step a second, and closes itself at the tick after 0.

#include <QDialog>
#include <QString>

class QLabel;
class QTimer;

namespace quorvel {

inline constexpr int kKickNoticeStart = 5;
inline constexpr int kKickNoticeIntervalMs = 1000;

class KickNoticeForm : public QDialog {
    Q_OBJECT

  public:
    explicit KickNoticeForm(QWidget* parent = nullptr);

    // Puts text into the label. The first text becomes the message the
    // countdown shows; a later one only shows until the next tick.
    void SetText(const QString& text);

    // One step of the countdown; the timer runs it every second.
    void CountdownTick();

    QString LabelText() const;

  private:
    void FitToLabel();

    QLabel* m_msgLbl = nullptr;
    QTimer* m_timer1 = nullptr;
    QString m_message;
    int m_countdown = kKickNoticeStart;
    bool m_shown = false;
};

}  // namespace quorvel
