#pragma once

// Draws the shared menus of one child window from the engine's states and
// hands every click back by the item's command. The actions belong to the
// child window and are named after their control array and place
// ("mnuUser_2"), so they can be found by name; they are put into the main
// window's six menus while the child is active.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frame/shared_menus.h"
#include "frame/ui/mdi_child.h"

class QAction;
class QMenu;
class QWidget;

namespace quorvel {

// Opens the help viewer, the about box or the rights editor when a click
// asks for one, over the child window owner. False when it asked for none.
bool ShowWindowOfClick(MenuClick click, QWidget& owner, const SignOnState& state);

class SharedMenuView {
  public:
    // windowNumber: the window list entry's number, for ActivateWindow.
    using ClickHandler = std::function<void(MenuCommand command, int windowNumber)>;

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

    // True while the bar's menus hold this window's items.
    bool InBar() const;

  private:
    QAction* MakeAction(const MenuItemState& item);
    QAction* Action(const MenuItemState& item) const;
    void Apply(QAction& action, const MenuItemState& item) const;
    void RedrawWindowList();
    QMenu* BarMenu(int barIndex) const;

    SharedMenus& m_menus;
    QWidget& m_owner;
    ClickHandler m_onClick;
    // Every item's action but the window list's, by its name.
    std::map<QString, QAction*> m_actions;
    // The list's entries hang below a holder of their own: they are remade
    // while the window is being shown, which walks the window's children.
    QObject* m_windowListOwner = nullptr;
    std::vector<QAction*> m_windowList;
    MenuSet m_bar;
    std::vector<QMetaObject::Connection> m_shown;
};

}  // namespace quorvel
