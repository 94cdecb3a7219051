/*
 * Lays out a dialog that does no searching itself and only passes input on. Each change of the
 * text goes out through onSearch, while Enter and the two buttons go out through onStep. The owner
 * sets both callbacks and hands back the line to display through ShowResult.
 */
#include "channel/ui/find_form.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorvel {

FindForm::FindForm(QWidget* parent) : QDialog(parent) {
    setObjectName("FindForm");
    setWindowTitle("Quorvel - Find");
    // The person goes on chatting while it is open.
    setModal(false);

    auto* prompt = new QLabel("F&ind:", this);
    m_txtFind = new QLineEdit(this);
    m_txtFind->setObjectName("TxtFind");
    m_txtFind->setAccessibleName("Find");
    prompt->setBuddy(m_txtFind);
    m_cmdPrevious = new QPushButton("&Previous", this);
    m_cmdPrevious->setObjectName("CmdPrevious");
    // A push button in a dialog is auto-default unless told otherwise. Enter in the text field
    // would then also click a button, on top of the step that returnPressed already makes.
    m_cmdPrevious->setAutoDefault(false);
    m_cmdNext = new QPushButton("&Next", this);
    m_cmdNext->setObjectName("CmdNext");
    m_cmdNext->setAutoDefault(false);
    m_lblFound = new QLabel(this);
    m_lblFound->setObjectName("LblFound");
    m_lblFound->setWordWrap(true);
    m_lblFound->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lblFound->setMinimumWidth(320);

    auto* grid = new QGridLayout(this);
    grid->addWidget(prompt, 0, 0);
    grid->addWidget(m_txtFind, 0, 1);
    grid->addWidget(m_cmdPrevious, 0, 2);
    grid->addWidget(m_cmdNext, 0, 3);
    grid->addWidget(m_lblFound, 1, 0, 1, 4);

    connect(m_txtFind, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The callback is looked up at each change, so the owner may set it after construction.
        // Clearing the field arrives here too, as an empty text.
        if (onSearch) onSearch(text);
    });
    // Enter goes on to the next older match, as one reads back in a chat.
    connect(m_txtFind, &QLineEdit::returnPressed, this, [this] {
        if (onStep) onStep(true);
    });
    connect(m_cmdPrevious, &QPushButton::clicked, this, [this] {
        if (onStep) onStep(true);
    });
    connect(m_cmdNext, &QPushButton::clicked, this, [this] {
        if (onStep) onStep(false);
    });
}

void FindForm::ShowResult(const QString& result) { m_lblFound->setText(result); }

}  // namespace quorvel
