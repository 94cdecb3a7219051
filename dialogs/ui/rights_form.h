#pragma once

// The supervisor's rights editor window. What each control shows and what a
// save writes are the engine's (RightsEditor); this window draws its states
// and hands every click and keystroke to it. It is not modal, so the
// supervisor goes on chatting while it is open.

#include <QDialog>
#include <QPointer>
#include <array>
#include <memory>
#include <string>

#include "core/text/text_encoding.h"
#include "dialogs/rights_editor.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QRadioButton;

namespace quorvel {

class ChatMDIForm;
class QtUserPort;

class RightsForm : public QDialog {
    Q_OBJECT

  public:
    // encoding is the chat root's, which the names in its administration
    // file are kept in.
    explicit RightsForm(const std::string& adminFile,
                        TextEncoding encoding = TextEncoding::kWindows1252,
                        QWidget* parent = nullptr);
    ~RightsForm() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    QGroupBox* BuildNames();
    QGroupBox* BuildOverrules();
    QGroupBox* BuildOptions();
    QGroupBox* BuildPing(QWidget& optionsFrame);
    QGroupBox* BuildKick(QWidget& optionsFrame);
    QHBoxLayout* BuildButtons();
    void ShowNames();
    void ShowControls();
    void NameChanged(const QString& text);
    void PressSave();
    void PressUndo();

    TextEncoding m_encoding;
    std::unique_ptr<QtUserPort> m_port;
    RightsEditor m_editor;
    QComboBox* m_names = nullptr;
    std::array<QCheckBox*, kOverruleBoxes> m_overrule{};
    std::array<QCheckBox*, kRightsItemCount + 1> m_option{};
    std::array<QRadioButton*, kKickOptions> m_kick{};
    std::array<QRadioButton*, kPingOptions> m_ping{};
    QButtonGroup* m_kickGroup = nullptr;
    QButtonGroup* m_pingGroup = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_close = nullptr;
};

// "Edit user rights..." on the main window: the editor loads when opened and
// unloads when closed; opened again while it is up, the one there comes to
// the front.
class RightsFormOpener {
  public:
    explicit RightsFormOpener(ChatMDIForm& main);
    RightsFormOpener(const RightsFormOpener&) = delete;
    RightsFormOpener& operator=(const RightsFormOpener&) = delete;
    ~RightsFormOpener();

    void Open();
    RightsForm* form() const { return m_form; }

  private:
    ChatMDIForm& m_main;
    QPointer<RightsForm> m_form;
};

}  // namespace quorvel
