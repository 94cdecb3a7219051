#include "core/ui/help_form.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QUrl>
#include <QVBoxLayout>

#include "core/settings/help_file.h"
#include "core/ui/program_icon.h"
#include "core/ui/twip_scale.h"
#include "store/file_identity.h"

namespace quorvel {

namespace {

constexpr int kWidth = 9600;
constexpr int kHeight = 8400;

}  // namespace

HelpForm::HelpForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("HelpForm");
    setWindowTitle("Quorvel Help");
    setWindowIcon(ProgramIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    resize(TwipScale::Of(*this).Pixels(QSize(kWidth, kHeight)));

    m_contents = new QPushButton("&Contents", this);
    m_contents->setObjectName("CmdContents");
    m_back = new QPushButton("&Back", this);
    m_back->setObjectName("CmdBack");
    m_back->setEnabled(false);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName("HelpText");
    m_browser->setOpenExternalLinks(false);

    m_close = new QPushButton("C&lose", this);
    m_close->setObjectName("CmdClose");
    // Escape closes the viewer too, as it does every other window that is
    // read and put away.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_contents);
    buttons->addWidget(m_back);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);

    connect(m_contents, &QPushButton::clicked, this, [this] { ShowContents(m_path); });
    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
}

void HelpForm::ShowContents(const QString& path) {
    m_path = path;
    if (!IsPlainFile(QFile::encodeName(path).toStdString())) {
        // The program says nothing else about it; the viewer is where the
        // person looked for help, so that is where the reason shows.
        m_shown = QUrl();
        m_browser->clearHistory();
        // Plain text takes the format at the caret, which may be a link of
        // the file that was shown before.
        m_browser->setCurrentCharFormat(QTextCharFormat());
        m_browser->setPlainText(QString("Cannot find the help file %1.").arg(path));
        return;
    }
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (m_shown == url) {
        // Already open: back to the top, where the contents are.
        m_browser->moveCursor(QTextCursor::Start);
        m_browser->ensureCursorVisible();
        return;
    }
    // The file's name does not tell what it holds, so the type is given.
    m_browser->clearHistory();
    m_browser->setSource(url, QTextDocument::HtmlResource);
    m_shown = url;
}

void ShowHelpFile(QWidget* parent, const QString& path) {
    QWidget* owner = parent != nullptr ? parent->window() : nullptr;
    HelpForm* form = owner != nullptr
                         ? owner->findChild<HelpForm*>(QString(), Qt::FindDirectChildrenOnly)
                         : nullptr;
    if (form == nullptr) form = new HelpForm(owner);
    form->ShowContents(path);
    form->show();
    form->raise();
    form->activateWindow();
}

void ShowHelpContents(QWidget* parent) {
    const std::string dir = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    const std::string path = FindHelpFile(dir, QUORVEL_HELP_FROM_BIN);
    ShowHelpFile(parent, QFile::decodeName(QByteArray::fromStdString(path)));
}

}  // namespace quorvel
