#pragma once

// What the menus ask of the main window's frame: the few things only the
// frame can do with its child windows. The main window implements it; engine
// tests fake it.

#include <string>
#include <vector>

namespace quorvel {

// The arrangements of the Window menu; each item's index is its code.
enum class ArrangeCode { Cascade = 0, TileHorizontally = 1, TileVertically = 2, ArrangeIcons = 3 };

// One child window as the Window menu lists it.
struct FrameChild {
    std::string caption;  // as the window shows it, in the root's encoding
    bool active = false;

    bool operator==(const FrameChild&) const = default;
};

class WindowFrame {
  public:
    virtual ~WindowFrame() = default;

    // Shows the channel list window and brings it to the front.
    virtual void ShowChannelList() = 0;
    // Closes the main window, which asks every child first and may stay.
    virtual void CloseMainWindow() = 0;
    virtual void Arrange(ArrangeCode code) = 0;
    // The child windows in the order they were loaded.
    virtual std::vector<FrameChild> Children() const = 0;
    // Activates the child at that place of Children().
    virtual void ActivateChild(int position) = 0;
    // Shows the font window modally; it stays loaded when closed.
    virtual void ShowFontSettings() = 0;
};

}  // namespace quorvel
