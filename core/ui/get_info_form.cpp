#include "core/ui/get_info_form.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>

#include "core/text/texts.h"
#include "core/ui/select_all_line_edit.h"
#include "core/ui/twip_scale.h"

namespace quorvel {

namespace {

// Cancel leaves this single character in the answer box; an answer that is
// exactly this character reads as "no answer", whichever way it got there.
const QString kCancelMark = QString(QChar(27));

// The Browse button stands between the box and the OK and Cancel column,
// which move right by this much to make room for it.
constexpr int kBrowseLeft = 4695;
constexpr int kBrowseRoom = 1215;

// The mask of a password box is a style matter in Qt; this style carries the
// character the caller asked for, for this one box only.
class PasswordCharStyle : public QProxyStyle {
  public:
    explicit PasswordCharStyle(QChar mask) : m_mask(mask) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return m_mask.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

  private:
    QChar m_mask;
};

}  // namespace

GetInfoForm::GetInfoForm(const QString& prompt, const QString& title, const QString& defaultText,
                         std::optional<QChar> passwordChar, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("GetInfoForm");
    setWindowTitle(title);
    setModal(true);

    QFont font("MS Sans Serif");
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);

    // Measured at the resolution of the screen the program's window is on.
    const TwipScale scale = TwipScale::Of(*this);
    setFixedSize(scale.Pixels(QSize(6015, 1095)));
    move(scale.Pixels(1095), scale.Pixels(1485));

    m_boxLabel = new QLabel(prompt, this);
    m_boxLabel->setObjectName("BoxLabel");
    m_boxLabel->setGeometry(scale.Pixels(120, 120, 3975, 375));
    m_boxLabel->setWordWrap(true);
    m_boxLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_boxText = new SelectAllLineEdit(this);
    m_boxText->setObjectName("BoxText");
    m_boxText->setGeometry(scale.Pixels(120, 600, 4455, 375));
    m_boxText->setText(defaultText);
    // The prompt is what a screen reader says for the box.
    m_boxLabel->setBuddy(m_boxText);
    if (passwordChar) {
        auto* style = new PasswordCharStyle(*passwordChar);
        style->setParent(this);
        m_boxText->setStyle(style);
        m_boxText->setEchoMode(QLineEdit::Password);
    }

    m_okButton = new QPushButton(kOkCaption, this);
    m_okButton->setObjectName("Command1_0");
    m_okButton->setGeometry(scale.Pixels(4800, 120, 1095, 375));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    // Esc and the close box both reject the dialog, which is what this button does.
    m_cancelButton = new QPushButton(kCancelCaption, this);
    m_cancelButton->setObjectName("Command1_1");
    m_cancelButton->setGeometry(scale.Pixels(4800, 600, 1095, 375));
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    m_boxText->setFocus(Qt::OtherFocusReason);
}

void GetInfoForm::OfferBrowse() {
    if (m_browseButton != nullptr) return;
    const TwipScale scale = TwipScale::Of(*this);
    setFixedSize(scale.Pixels(QSize(6015 + kBrowseRoom, 1095)));
    m_okButton->setGeometry(scale.Pixels(4800 + kBrowseRoom, 120, 1095, 375));
    m_cancelButton->setGeometry(scale.Pixels(4800 + kBrowseRoom, 600, 1095, 375));

    m_browseButton = new QPushButton("Browse...", this);
    m_browseButton->setObjectName("BrowseButton");
    m_browseButton->setGeometry(scale.Pixels(kBrowseLeft, 600, 1095, 375));
    m_browseButton->setAutoDefault(false);
    // Tab goes from the box to the button that fills it, then on to OK.
    setTabOrder(m_boxText, m_browseButton);
    setTabOrder(m_browseButton, m_okButton);
    connect(m_browseButton, &QPushButton::clicked, this, &GetInfoForm::Browse);
    m_browseButton->show();
}

namespace {

// Where the chooser opens: the directory the box names, or the nearest one
// above it that is there (a root whose DATA has gone, or a typing slip in its
// last part). Home when the box names no absolute path, since a relative one
// would be taken from wherever the program was started.
QString ChooserStart(const QString& typed) {
    if (!QDir::isAbsolutePath(typed)) return QDir::homePath();
    QString path = QDir::cleanPath(typed);
    while (!QDir(path).exists()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path) return QDir::homePath();
        path = parent;
    }
    return path;
}

}  // namespace

void GetInfoForm::Browse() {
    // Qt's own chooser, not the desktop's: it looks and behaves the same on
    // every desktop, and with none at all.
    const QString start = ChooserStart(m_boxText->text());
    QString chosen = QFileDialog::getExistingDirectory(
        this, windowTitle(), start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (!chosen.isEmpty()) {
        chosen = QDir::toNativeSeparators(chosen);
        // Written as the proposals are, ending with the separator.
        if (!chosen.endsWith(QDir::separator())) chosen += QDir::separator();
        m_boxText->setText(chosen);
    }
    m_boxText->setFocus(Qt::OtherFocusReason);
}

void GetInfoForm::done(int result) {
    if (result != QDialog::Accepted) m_boxText->setText(kCancelMark);
    QDialog::done(result);
}

std::optional<QString> GetInfoForm::Answer() const {
    QString text = m_boxText->text();
    if (text == kCancelMark) return std::nullopt;
    return text;
}

std::optional<QString> GetInfoForm::Ask(const QString& prompt, const QString& title,
                                        const QString& defaultText,
                                        std::optional<QChar> passwordChar, QWidget* parent,
                                        QuestionKind kind) {
    GetInfoForm form(prompt, title, defaultText, passwordChar, parent);
    if (kind == QuestionKind::Directory) form.OfferBrowse();
    form.exec();
    return form.Answer();
}

}  // namespace quorvel
