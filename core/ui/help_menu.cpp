/*
 * Builds the Help menu's actions once for a child window and puts them into a menu on request. The
 * actions belong to this object and this object to the window, so all go together.
 */
#include "core/ui/help_menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "core/ui/about_form.h"
#include "core/ui/help_form.h"

namespace quorvel {

HelpMenuItems::HelpMenuItems(QWidget* owner, const SignOnState& state) : QObject(owner) {
    m_contents = new QAction("&Contents...", this);
    m_contents->setObjectName("mnuHelp_0");
    connect(m_contents, &QAction::triggered, owner, [owner] { ShowHelpContents(owner); });

    m_separator = new QAction(this);
    m_separator->setObjectName("mnuHelp_9");
    m_separator->setSeparator(true);

    // The state outlives every child window, which go before sign-off.
    const SignOnState* signOn = &state;
    // The pointer is followed when the item is chosen, so the box gets the sign-on state of that
    // moment.
    m_about = new QAction("&About...", this);
    m_about->setObjectName("mnuHelp_10");
    connect(m_about, &QAction::triggered, owner, [owner, signOn] { ShowAboutBox(owner, *signOn); });
}

// QMenu does not take ownership of actions added this way.
void HelpMenuItems::AddTo(QMenu* help) const {
    help->addAction(m_contents);
    help->addAction(m_separator);
    help->addAction(m_about);
}

}  // namespace quorvel
