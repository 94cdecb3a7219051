#include "dialogs/ui/rights_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/text/texts.h"
#include "core/ui/codec.h"
#include "core/ui/qt_user_port.h"
#include "frame/ui/chat_mdi_form.h"

namespace quorvel {

namespace {

// A caption's position is the box number given to SetOverrule and the index into
// controls.overrule, so reordering the captions changes what each box edits.
constexpr std::array<const char*, kOverruleBoxes> kOverruleCaptions = {"&Banned", "Di&sabled",
                                                                       "Superv&isor"};
// The position is the number SelectKick receives, so the order is part of the meaning and not only
// of the layout.
constexpr std::array<const char*, kKickOptions> kKickCaptions = {"Can't kick",
                                                                 "Give warning",
                                                                 "Kick off channel",
                                                                 "Kick off chat",
                                                                 "Kick off chat and logout",
                                                                 "Kick off chat and reboot"};
constexpr std::array<const char*, kPingOptions> kPingCaptions = {"Tells of a ping",
                                                                 "Tells who is pinging"};

// The item is the number SetOption takes and the index into m_option; the order of the two lists
// below decides only where a box stands on screen.
struct OptionBox {
    int item;
    const char* caption;
};
constexpr std::array<OptionBox, 6> kLeftOptions = {{{1, "&Check username"},
                                                    {8, "Can &withhold others"},
                                                    {9, "Can't be withh&eld"},
                                                    {10, "Can &rename others"},
                                                    {11, "Can't be ren&amed"},
                                                    {3, "Can't be kicke&d"}}};
constexpr std::array<OptionBox, 3> kRightOptions = {
    {{7, "&Join private channels"}, {4, "&Manage bots"}, {5, "Advanced bot managemen&t"}}};

// Messages about what was typed show over the editor, where it was typed.
class EditorPort : public QtUserPort {
  public:
    explicit EditorPort(QWidget& editor) : m_editor(editor) {}

  protected:
    QWidget* DialogParent() const override { return &m_editor; }

  private:
    QWidget& m_editor;
};

// An exclusive group cannot be left with nothing selected, and an entry may
// ask for just that.
template <std::size_t N>
void SelectInGroup(QButtonGroup& group, const std::array<QRadioButton*, N>& buttons,
                   const std::optional<int>& selected) {
    // Qt does not let the checked button of an exclusive group be unchecked, so with the rule left
    // on, an empty selection would keep the old button checked.
    group.setExclusive(false);
    for (std::size_t i = 0; i < N; ++i) {
        // With no value every button is cleared. A number outside the array does the same: -1
        // becomes a huge unsigned value that equals no index.
        buttons[i]->setChecked(selected && static_cast<std::size_t>(*selected) == i);
    }
    group.setExclusive(true);
}

}  // namespace

RightsForm::RightsForm(const std::string& adminFile, TextEncoding encoding, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_encoding(encoding),
      m_port(std::make_unique<EditorPort>(*this)),
      m_editor(adminFile, *m_port) {
    m_port->UseTextEncoding(m_encoding);
    setObjectName("RightsForm");
    setWindowTitle("Edit user rights");
    setModal(false);
    BuildControls();
    m_editor.ListNames();
    ShowNames();
    ShowControls();
    m_names->setFocus(Qt::OtherFocusReason);
}

// Defined here because the header only declares QtUserPort, and the unique_ptr needs the complete
// type to delete it.
RightsForm::~RightsForm() = default;

void RightsForm::BuildControls() {
    auto* layout = new QGridLayout(this);
    layout->addWidget(BuildNames(), 0, 0);
    layout->addWidget(BuildOverrules(), 0, 1);
    layout->addWidget(BuildOptions(), 1, 0, 1, 2);
    layout->addLayout(BuildButtons(), 2, 0, 1, 2);
    // Ties the dialog to the size its layout asks for, so it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QGroupBox* RightsForm::BuildNames() {
    auto* namesFrame = new QGroupBox("User &name", this);
    namesFrame->setObjectName("frmNames");
    m_names = new QComboBox(namesFrame);
    m_names->setObjectName("cmbNames");
    m_names->setEditable(true);
    // Without this, Enter in the box would add the typed text to the list as an entry the editor
    // knows nothing of.
    m_names->setInsertPolicy(QComboBox::NoInsert);
    m_names->setMinimumContentsLength(16);
    m_names->setAccessibleName(kUserNameCaption);
    m_names->lineEdit()->setAccessibleName(kUserNameCaption);
    // Keys come to the combo box and from it to its line edit; a space is
    // dropped wherever it arrives.
    m_names->installEventFilter(this);
    m_names->lineEdit()->installEventFilter(this);
    // This fires for typing and for picking a list entry alike, so both ways of choosing a name go
    // through NameChanged.
    connect(m_names, &QComboBox::editTextChanged, this, &RightsForm::NameChanged);
    (new QVBoxLayout(namesFrame))->addWidget(m_names);
    return namesFrame;
}

QGroupBox* RightsForm::BuildOverrules() {
    auto* overruleFrame = new QGroupBox("Over rulings", this);
    overruleFrame->setObjectName("frmOverrulings");
    auto* overrules = new QHBoxLayout(overruleFrame);
    for (int box = 0; box < kOverruleBoxes; ++box) {
        auto* check =
            new QCheckBox(kOverruleCaptions[static_cast<std::size_t>(box)], overruleFrame);
        check->setObjectName(QString("chkOverrule_%1").arg(box));
        connect(check, &QCheckBox::clicked, this, [this, box](bool checked) {
            m_editor.SetOverrule(box, checked);
            // Redraws from the editor, so the box ends up showing the editor's state even where
            // that differs from what Qt just toggled.
            ShowControls();
        });
        overrules->addWidget(check);
        m_overrule[static_cast<std::size_t>(box)] = check;
    }
    return overruleFrame;
}

QGroupBox* RightsForm::BuildOptions() {
    auto* optionsFrame = new QGroupBox("User options", this);
    optionsFrame->setObjectName("frmOptions");
    auto makeOption = [this, optionsFrame](const OptionBox& option) {
        auto* check = new QCheckBox(option.caption, optionsFrame);
        check->setObjectName(QString("chkOption_%1").arg(option.item));
        const int item = option.item;
        connect(check, &QCheckBox::clicked, this, [this, item](bool checked) {
            m_editor.SetOption(item, checked);
            ShowControls();
        });
        // Stored by item number and not by position: "Can't be kicke&d" is the last box on the
        // left but goes into slot 3. The index is unchecked, so an item must not exceed
        // kRightsItemCount.
        m_option[static_cast<std::size_t>(item)] = check;
        return check;
    };
    auto* left = new QVBoxLayout;
    for (const OptionBox& option : kLeftOptions) left->addWidget(makeOption(option));
    left->addStretch();
    auto* right = new QVBoxLayout;
    for (const OptionBox& option : kRightOptions) right->addWidget(makeOption(option));
    right->addWidget(BuildPing(*optionsFrame));
    right->addStretch();

    auto* options = new QGridLayout(optionsFrame);
    options->addLayout(left, 0, 0);
    options->addLayout(right, 0, 1);
    options->addWidget(BuildKick(*optionsFrame), 1, 0, 1, 2);
    return optionsFrame;
}

QGroupBox* RightsForm::BuildPing(QWidget& optionsFrame) {
    auto* pingFrame = new QGroupBox("&Ping response", &optionsFrame);
    pingFrame->setObjectName("frmPing");
    auto* pings = new QVBoxLayout(pingFrame);
    // Radio buttons with one parent exclude each other anyway, but SelectInGroup needs a group
    // whose exclusive rule it can switch off.
    m_pingGroup = new QButtonGroup(this);
    for (int index = 0; index < kPingOptions; ++index) {
        auto* option = new QRadioButton(kPingCaptions[static_cast<std::size_t>(index)], pingFrame);
        option->setObjectName(QString("optPing_%1").arg(index));
        connect(option, &QRadioButton::clicked, this, [this, index] {
            m_editor.SelectPing(index);
            ShowControls();
        });
        m_pingGroup->addButton(option, index);
        pings->addWidget(option);
        m_ping[static_cast<std::size_t>(index)] = option;
    }
    return pingFrame;
}

QGroupBox* RightsForm::BuildKick(QWidget& optionsFrame) {
    auto* kickFrame = new QGroupBox("&Kicking others", &optionsFrame);
    kickFrame->setObjectName("frmKick");
    auto* kicks = new QGridLayout(kickFrame);
    m_kickGroup = new QButtonGroup(this);
    constexpr int kKickRows = kKickOptions / 2;
    for (int index = 0; index < kKickOptions; ++index) {
        auto* option = new QRadioButton(kKickCaptions[static_cast<std::size_t>(index)], kickFrame);
        option->setObjectName(QString("optKick_%1").arg(index));
        connect(option, &QRadioButton::clicked, this, [this, index] {
            m_editor.SelectKick(index);
            ShowControls();
        });
        m_kickGroup->addButton(option, index);
        // Fills the left column first. With six options there are three rows, so index 1 goes to
        // row 1, column 0 and index 4 to row 1, column 1.
        kicks->addWidget(option, index % kKickRows, index / kKickRows);
        m_kick[static_cast<std::size_t>(index)] = option;
    }
    return kickFrame;
}

QHBoxLayout* RightsForm::BuildButtons() {
    m_save = new QPushButton("Sa&ve", this);
    m_save->setObjectName("cmdSave");
    // Enter saves, unless the focus is on another push button, which then takes the key itself.
    m_save->setDefault(true);
    m_undo = new QPushButton("&Undo", this);
    m_undo->setObjectName("cmdUndo");
    m_close = new QPushButton("Close", this);
    m_close->setObjectName("cmdClose");
    connect(m_save, &QPushButton::clicked, this, &RightsForm::PressSave);
    connect(m_undo, &QPushButton::clicked, this, &RightsForm::PressUndo);
    // Escape rejects the dialog, which closes it as this button does.
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_save, m_undo, m_close}) buttons->addWidget(button);
    return buttons;
}

void RightsForm::ShowNames() {
    // Refilling the list must not pick a name of its own: the text stays
    // what the editor holds, and its entry is already shown.
    const QSignalBlocker blocker(m_names);
    m_names->clear();
    for (const std::string& name : m_editor.names()) m_names->addItem(FromBytes(name, m_encoding));
    m_names->setEditText(FromBytes(m_editor.name(), m_encoding));
}

// Redraws every state from the editor, so it is called after each change to it and may be called
// from inside a click handler.
void RightsForm::ShowControls() {
    const RightsControls& controls = m_editor.controls();
    const bool enabled = controls.optionsEnabled();
    // The overrule boxes are only ticked or cleared here; optionsEnabled() governs just the
    // options and the two radio groups.
    for (std::size_t box = 0; box < m_overrule.size(); ++box) {
        m_overrule[box]->setChecked(controls.overrule[box]);
    }
    for (std::size_t item = 0; item < m_option.size(); ++item) {
        // Item numbers without a check box, 0, 2 and 6 among them, leave a null slot.
        if (m_option[item] == nullptr) continue;
        m_option[item]->setChecked(controls.option[item]);
        m_option[item]->setEnabled(enabled);
    }
    for (QRadioButton* option : m_kick) option->setEnabled(enabled);
    for (QRadioButton* option : m_ping) option->setEnabled(enabled);
    SelectInGroup(*m_kickGroup, m_kick, controls.kick);
    SelectInGroup(*m_pingGroup, m_ping, controls.ping);
}

void RightsForm::NameChanged(const QString& text) {
    m_editor.SetName(ToBytes(text, m_encoding));
    ShowControls();
}

void RightsForm::PressSave() {
    // Nothing is reported about the write itself; what the file holds
    // afterwards shows in the controls.
    static_cast<void>(m_editor.Save());
    // The list is refilled in case the save changed the names, and before the selection below,
    // since setting the text would drop it.
    ShowNames();
    ShowControls();
    // With the whole name selected, the next key typed replaces it.
    m_names->lineEdit()->selectAll();
    m_names->setFocus(Qt::OtherFocusReason);
}

// The name box is left as it is; only the ticks and selections are redrawn.
void RightsForm::PressUndo() {
    m_editor.Undo();
    ShowControls();
}

bool RightsForm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_names || watched == m_names->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (typed.size() == 1 && !RightsEditor::AcceptsKey(ToBytes(typed, m_encoding).front()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

RightsFormOpener::RightsFormOpener(ChatMDIForm& main) : m_main(main) {
    // The lambda holds a pointer to this opener, which is why the class cannot be copied and the
    // destructor has to take the lambda back.
    m_main.SetRightsEditorOpener([this] { Open(); });
}

RightsFormOpener::~RightsFormOpener() {
    m_main.SetRightsEditorOpener({});
    // The form may be gone already, closed or destroyed with its parent; the QPointer is then null
    // and the delete does nothing.
    delete m_form.data();
}

void RightsFormOpener::Open() {
    if (m_form.isNull()) {
        m_form = new RightsForm(m_main.State().adminFile, m_main.State().encoding, &m_main);
        m_form->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_form->show();
    m_form->raise();
    m_form->activateWindow();
}

}  // namespace quorvel
