#pragma once

// What the main window needs of each of its child windows: the child brings
// the items of the six menus while it is active. Whether it may close when
// the main window goes is asked through UnloadableWindow.

class QMenu;

namespace quorvel {

// The six menus of the menu bar, in their order there.
struct MenuSet {
    QMenu* file = nullptr;
    QMenu* channel = nullptr;
    QMenu* user = nullptr;
    QMenu* settings = nullptr;
    QMenu* window = nullptr;
    QMenu* help = nullptr;
};

class MdiChild {
  public:
    virtual ~MdiChild() = default;

    // Adds the child's items to the menus, which are empty and enabled when
    // this is called. The child owns its actions.
    virtual void FillMenus(const MenuSet& menus) = 0;
};

}  // namespace quorvel
