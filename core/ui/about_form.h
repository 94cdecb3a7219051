#pragma once

// The about box: the program's name, version and build, and the network type,
// user name and rights text of the person signed on. Shown modally.

#include <QDialog>

#include "core/session/about_box.h"
#include "core/session/signon_state.h"

class QFrame;
class QLabel;
class QPushButton;

namespace quorvel {

class AboutForm : public QDialog {
    Q_OBJECT

  public:
    explicit AboutForm(const AboutTexts& texts, QWidget* parent = nullptr);

  private:
    QLabel* AddLabel(const char* name, const std::string& text, int left, int top, int width,
                     int height, double pointSize);

    QLabel* m_picApplicationIcon = nullptr;
    QFrame* m_picHorizontalLine = nullptr;
    QPushButton* m_cmdOk = nullptr;
};

// Shows the about box for this sign-on and waits until it is closed.
void ShowAboutBox(QWidget* parent, const SignOnState& state);

}  // namespace quorvel
