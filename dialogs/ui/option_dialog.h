#pragma once

// The parts the one-choice dialogs (withhold, private) share: a titled frame
// of option buttons, OK and Cancel beneath it, and the place the dialog
// comes up at.

#include <QString>
#include <functional>
#include <vector>

class QDialog;
class QGroupBox;

namespace quorvel {

// The option buttons, named optionPrefix and their index, in a frame named
// frameName; the one at selected starts checked, and choosing one hands its
// index to select.
QGroupBox* MakeOptionFrame(QDialog& dialog, const QString& title, const QString& frameName,
                           const std::vector<const char*>& captions, const QString& optionPrefix,
                           int selected, const std::function<void(int)>& select);

// Lays out frame over OK (buttonPrefix 0, the default, so Enter presses it)
// and Cancel (buttonPrefix 1; Escape presses it, as any dialog's reject
// does) at a fixed size. onOk runs before the dialog is accepted.
void LayOutWithOkCancel(QDialog& dialog, QGroupBox* frame, const QString& buttonPrefix,
                        const std::function<void()>& onOk);

// Centred across the screen, its middle at a third of the screen's height.
void PlaceAtUpperThird(QDialog& dialog);

}  // namespace quorvel
