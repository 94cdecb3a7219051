#pragma once

// Draws the shared menus of one child window from the engine's states and
// hands every click back by array name and index. The actions belong to the
// child window and are named after their array and index ("mnuUser_2"), so
// they can be found by name; they are put into the main window's six menus
// while the child is active.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frame/ui/mdi_child.h"
#include "lobby/shared_menus.h"

class QAction;
class QMenu;
class QWidget;

namespace quorvel {

// Opens the help viewer, the about box or the rights editor when a click
// asks for one, over the child window owner. False when it asked for none.
bool ShowWindowOfClick(MenuClick click, QWidget& owner, const SignOnState& state);

class SharedMenuView {
  public:
    using ClickHandler = std::function<void(const std::string& menu, int index)>;

    // owner is the child window; it owns every action and submenu made here.
    SharedMenuView(SharedMenus& menus, QWidget& owner, ClickHandler onClick);
    ~SharedMenuView();
    SharedMenuView(const SharedMenuView&) = delete;
    SharedMenuView& operator=(const SharedMenuView&) = delete;

    // Puts the items into the menus of the bar, which are empty and enabled,
    // and refreshes a title each time it opens while it holds these items.
    void Fill(const MenuSet& bar);
    // Draws the engine's states again.
    void Redraw();

    QAction* Action(const std::string& menu, int index) const;

  private:
    QAction* MakeAction(const MenuItemState& item);
    static void Apply(QAction& action, const MenuItemState& item);
    void RedrawWindowList();
    bool InBar() const;
    QMenu* BarMenu(int barIndex) const;

    SharedMenus& m_menus;
    QWidget& m_owner;
    ClickHandler m_onClick;
    std::map<std::pair<std::string, int>, QAction*> m_actions;
    // The list's entries hang below a holder of their own: they are remade
    // while the window is being shown, which walks the window's children.
    QObject* m_windowListOwner = nullptr;
    std::vector<QAction*> m_windowList;
    MenuSet m_bar;
    std::vector<QMetaObject::Connection> m_shown;
};

}  // namespace quorvel
