/*
 * Shows four font panels and passes clicks, keys and button presses to a FontSettings object,
 * which holds the fonts. The constructor builds the panels and buttons and then draws the panels
 * from the settings. A press on a panel arrives through the event filter and goes to the settings
 * together with the font chooser; Save, Load and Reset go there directly. Each of these paths ends
 * in ShowPanels, which copies the settings' fonts back onto the labels, so the labels are a
 * display and not the source.
 */
#include "dialogs/ui/fonts_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "channel/ui/channel_windows.h"
#include "core/ui/codec.h"
#include "core/ui/copy_font_attributes.h"
#include "core/ui/twip_scale.h"
#include "frame/ui/chat_mdi_form.h"

namespace quorvel {

namespace {

// Sizes in twips, 1440 to the inch, turned into pixels by TwipScale: at 96 dots per inch a pixel
// is 15 twips, so a panel is 193 by 73 pixels and the gap is 8.
constexpr int kPanelWidth = 2895;
constexpr int kPanelHeight = 1095;
constexpr int kGap = 120;

// The order is fixed by ConnectButtons, which wires the buttons by index: 0 saves, 1 loads, 2
// resets.
constexpr std::array<const char*, 3> kButtonCaptions = {"&Save", "&Load", "&Reset"};

// A click on a panel, or Space or Enter while it has the focus.
bool IsPanelPress(const QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        return static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

// The members are initialised in the order the class declares them. m_chooser takes m_encoding,
// and m_settings takes m_targets, so both must stay declared before their users.
FontsForm::FontsForm(ChatMDIForm& main, ChannelWindows& windows)
    : QDialog(&main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_targets(main, windows),
      m_encoding(main.State().encoding),
      m_chooser(*this, m_encoding),
      m_settings(main.State().personalSettingsFile, windows.Registry(), m_targets) {
    setObjectName("FontsForm");
    setWindowTitle("Change fonts");
    setModal(true);

    // Measured at the resolution of the screen the program's window is on.
    const TwipScale scale = TwipScale::Of(*this);
    const int gap = scale.Pixels(kGap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(gap, gap, gap, gap);
    layout->setSpacing(gap);
    BuildPanels(*layout, scale);
    BuildButtons(*layout);
    ConnectButtons();
    // Needs the labels from BuildPanels, since it writes through every pointer in m_pnlFonts.
    ShowPanels();
    // Keeps the window at its layout's size hint, so it refits when a panel's font or the saved
    // message changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void FontsForm::BuildPanels(QVBoxLayout& layout, const TwipScale& scale) {
    const int gap = scale.Pixels(kGap);
    auto* panels = new QGridLayout;
    panels->setSpacing(gap);
    layout.addLayout(panels);
    for (int index = 0; index < kFontPanelCount; ++index) {
        auto* panel = new QLabel(FromBytes(PanelCaption(static_cast<FontPanel>(index))), this);
        panel->setObjectName(QString("PnlFonts_%1").arg(index));
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(2);
        panel->setAlignment(Qt::AlignCenter);
        panel->setFixedSize(scale.Pixels(QSize(kPanelWidth, kPanelHeight)));
        panel->setCursor(Qt::PointingHandCursor);
        // Tab reaches a panel as it reaches a button, and Space or Enter
        // there does what a click does.
        panel->setFocusPolicy(Qt::StrongFocus);
        panel->setAccessibleDescription("Space chooses the font for these windows");
        panel->installEventFilter(this);
        // Two panels to a row: index 2 lands in row 1, column 0, and index 3 beside it in column
        // 1.
        panels->addWidget(panel, index / 2, index % 2);
        m_pnlFonts.at(index) = panel;
    }
}

void FontsForm::BuildButtons(QVBoxLayout& layout) {
    auto* buttons = new QHBoxLayout;
    layout.addLayout(buttons);
    for (std::size_t index = 0; index < m_cmdButton.size(); ++index) {
        auto* button = new QPushButton(kButtonCaptions.at(index), this);
        button->setObjectName(QString("CmdButton_%1").arg(index));
        buttons->addWidget(button);
        m_cmdButton.at(index) = button;
    }
    // The window only hides: the panels stay the program's fonts.
    auto* close = new QPushButton("&Close", this);
    close->setObjectName("CmdClose");
    close->setAutoDefault(false);
    buttons->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_lblSaved = new QLabel(this);
    m_lblSaved->setObjectName("LblSaved");
    m_lblSaved->setWordWrap(true);
    layout.addWidget(m_lblSaved);
}

void FontsForm::ConnectButtons() {
    m_cmdButton[0]->setDefault(true);
    connect(m_cmdButton[0], &QPushButton::clicked, this, [this] {
        // Saying so is the only sign that a save did anything.
        const StoreResult saved = m_settings.Save();
        // Must run before the feedback is set, because ShowPanels clears that label.
        ShowPanels();
        m_lblSaved->setText(FromBytes(SaveFeedback(saved)));
    });
    connect(m_cmdButton[1], &QPushButton::clicked, this, [this] {
        m_settings.Load();
        ShowPanels();
    });
    connect(m_cmdButton[2], &QPushButton::clicked, this, [this] {
        m_settings.Reset();
        ShowPanels();
    });
}

// Answers from the settings rather than the labels, so it works the same while the window is
// hidden.
const FontAttributes& FontsForm::PanelFont(FontPanel panel) const {
    return m_settings.Panel(panel);
}

void FontsForm::ShowModal() { exec(); }

void FontsForm::ShowPanels() {
    // Whatever changed since, the panels no longer say what was saved.
    if (m_lblSaved != nullptr) m_lblSaved->clear();
    for (int index = 0; index < kFontPanelCount; ++index) {
        CopyFontAttributes(m_settings.Panel(static_cast<FontPanel>(index)), *m_pnlFonts.at(index),
                           m_encoding);
    }
}

bool FontsForm::eventFilter(QObject* watched, QEvent* event) {
    if (IsPanelPress(event)) {
        for (int index = 0; index < kFontPanelCount; ++index) {
            if (watched != m_pnlFonts.at(index)) continue;
            m_settings.Choose(static_cast<FontPanel>(index), m_chooser);
            ShowPanels();
            // The event stops here. Passed on, Enter on a panel would reach the dialog and press
            // its default button, Save.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace quorvel
