#pragma once

// The items of the Help menu, the same on every child window: the help
// file's contents and the about box.

#include <QObject>

#include "core/signon_state.h"

class QAction;
class QMenu;
class QWidget;

namespace quorvel {

class HelpMenuItems : public QObject {
    Q_OBJECT

  public:
    // owner is the child window; it owns the items and parents what they open.
    HelpMenuItems(QWidget* owner, const SignOnState& state);

    void AddTo(QMenu* help) const;

  private:
    QAction* m_contents = nullptr;
    QAction* m_separator = nullptr;
    QAction* m_about = nullptr;
};

}  // namespace quorvel
