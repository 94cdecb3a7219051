/*
 * Wires the shared option frame and OK/Cancel row to m_dialog: a chosen option goes to Select, and
 * OK stores what m_dialog.Ok returns in m_choice.
 */
#include "dialogs/ui/private_form.h"

#include <QGroupBox>
#include <array>

#include "dialogs/ui/option_dialog.h"

namespace quorvel {

namespace {

// The position of a caption is the index handed to m_dialog.Select.
constexpr std::array<const char*, PrivateDialog::kOptions> kOptionCaptions = {
    "&Change password", "&Private channel", "&Unprivate channel"};

}  // namespace

PrivateForm::PrivateForm(UserPort& port, TextEncoding encoding, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_port(port),
      m_encoding(encoding) {
    setObjectName("PrivateForm");
    setWindowTitle("Private");
    setModal(true);

    QGroupBox* frame = MakeOptionFrame(
        *this, "What to do:", "PrivateFrame", {kOptionCaptions.begin(), kOptionCaptions.end()},
        "PrivOption", m_dialog.selected(), [this](int option) { m_dialog.Select(option); });
    // OK accepts the dialog even when m_choice comes back empty, so callers must look at choice(),
    // not just at the dialog's result.
    LayOutWithOkCancel(*this, frame, "PrivCmd", [this] {
        // The prompts stand over the dialog; it goes once they have answered.
        m_choice = m_dialog.Ok(m_port, m_encoding);
    });
}

void PrivateForm::showEvent(QShowEvent* event) {
    // The base class goes first, then the move, which works from the dialog's size.
    QDialog::showEvent(event);
    PlaceAtUpperThird(*this);
}

}  // namespace quorvel
