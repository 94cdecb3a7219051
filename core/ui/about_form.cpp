#include "core/ui/about_form.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "core/text/texts.h"
#include "core/ui/codec.h"
#include "core/ui/program_icon.h"
#include "core/ui/twip_scale.h"

namespace quorvel {

namespace {

constexpr int kWidth = 5655;
constexpr int kHeight = 2535;
constexpr int kIconTwips = 480;
constexpr double kNameSize = 18;
constexpr double kHeadSize = 9.75;
constexpr double kInfoSize = 8.25;

// The engine keeps the line breaks of the stored form; a label breaks lines
// at a plain line feed.
QString LabelText(const std::string& bytes) {
    return FromBytes(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

AboutForm::AboutForm(const AboutTexts& texts, QWidget* parent)
    // A fixed border and a title, but no control box: OK is the way out.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("AboutBox");
    setWindowTitle(FromBytes(texts.caption));
    setWindowIcon(ProgramIcon());
    setModal(true);
    // Measured at the resolution of the screen the program's window is on.
    const TwipScale scale = TwipScale::Of(*this);
    setFixedSize(scale.Pixels(QSize(kWidth, kHeight)));

    m_picApplicationIcon = new QLabel(this);
    m_picApplicationIcon->setObjectName("Pic_ApplicationIcon");
    m_picApplicationIcon->setGeometry(scale.Pixels(240, 255, 480, 480));
    m_picApplicationIcon->setPixmap(
        ProgramIcon().pixmap(scale.Pixels(QSize(kIconTwips, kIconTwips))));

    AddLabel("Lbl_AppName", texts.appName, 960, 240, 3735, 435, kNameSize);
    AddLabel("Lbl_Version", texts.version, 960, 720, 3735, 240, kHeadSize);
    AddLabel("Lbl_Description", texts.description, 960, 990, 3735, 240, kHeadSize);
    AddLabel("Lbl_LastUpdate", texts.lastUpdate, 960, 1260, 3735, 240, kHeadSize);

    // The rule is drawn in the colour of a window's inside, a light line on
    // the dialog's face.
    m_picHorizontalLine = new QFrame(this);
    m_picHorizontalLine->setObjectName("Pic_HorizontalLine");
    m_picHorizontalLine->setGeometry(scale.Pixels(990, 1665, 4380, 30));
    m_picHorizontalLine->setAutoFillBackground(true);
    QPalette rule = m_picHorizontalLine->palette();
    rule.setColor(QPalette::Window, rule.color(QPalette::Base));
    m_picHorizontalLine->setPalette(rule);

    AddLabel("Lbl_Info", texts.infoCaptions, 1005, 1800, 1530, 600, kInfoSize);
    QLabel* values = AddLabel("Lbl_InfoValues", texts.infoValues, 2520, 1800, 3135, 600, kInfoSize);
    // A supervisor's rights line is long, and the fonts here may run wider
    // than the ones the box was drawn for: the box widens rather than cut
    // off the very line it is there to show.
    const int wanted = values->sizeHint().width() - values->width();
    if (wanted > 0) {
        values->resize(values->width() + wanted, values->height());
        setFixedSize(width() + wanted, height());
    }

    m_cmdOk = new QPushButton(kOkCaption, this);
    m_cmdOk->setObjectName("Cmd_OK");
    m_cmdOk->setGeometry(scale.Pixels(4440, 1800, 1095, 375));
    m_cmdOk->setDefault(true);
    connect(m_cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    m_cmdOk->setFocus(Qt::OtherFocusReason);

    QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }
}

QLabel* AboutForm::AddLabel(const char* name, const std::string& text, int left, int top, int width,
                            int height, double pointSize) {
    auto* label = new QLabel(LabelText(text), this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(TwipScale::Of(*this).Pixels(left, top, width, height));
    QFont font("MS Sans Serif");
    font.setPointSizeF(pointSize);
    font.setBold(true);
    label->setFont(font);
    return label;
}

void ShowAboutBox(QWidget* parent, const SignOnState& state) {
    AboutForm form(MakeAboutTexts(state), parent);
    form.exec();
}

}  // namespace quorvel
