/*
 * Shows WithholdDialog's options in a modal window, passes each pick on to it and keeps the mode
 * it gives on OK.
 */
#include "dialogs/ui/withhold_form.h"

#include <QGroupBox>
#include <array>

#include "dialogs/ui/option_dialog.h"

namespace quorvel {

namespace {

// The order carries the meaning: OK gives the index plus one, so "&Withhold person" at index 1
// gives mode 2.
constexpr std::array<const char*, WithholdDialog::kOptions> kTypeCaptions = {
    "&Check status", "&Withhold person", "&Un-withhold person"};

}  // namespace

WithholdForm::WithholdForm(const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("WithholdForm");
    setWindowTitle(caption);
    setModal(true);

    QGroupBox* frame = MakeOptionFrame(
        *this, "What type:", "WithholdFrame", {kTypeCaptions.begin(), kTypeCaptions.end()},
        "TypeOption", m_dialog.selected(), [this](int option) { m_dialog.Select(option); });
    LayOutWithOkCancel(*this, frame, "WithholdCmd", [this] { m_choice = m_dialog.Ok(); });
}

void WithholdForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Comes after the base handler, which positions the dialog itself and would undo this.
    PlaceAtUpperThird(*this);
}

}  // namespace quorvel
