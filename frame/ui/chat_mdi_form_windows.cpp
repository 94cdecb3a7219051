// The main window's work for the Window and File menus: arranging, listing
// and activating its child windows, and closing itself.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include "core/ui/codec.h"
#include "frame/ui/chat_mdi_form.h"
#include "frame/window_arrangement.h"

namespace quorvel {

namespace {

FrameRect ToFrame(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }
QRect ToQt(const FrameRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

}  // namespace

QList<QMdiSubWindow*> ChatMDIForm::ShownChildren() const {
    QList<QMdiSubWindow*> shown;
    // A window that is only waiting to be deleted is hidden and no longer counts.
    for (QMdiSubWindow* child : m_area->subWindowList(QMdiArea::CreationOrder)) {
        if (!child->isHidden()) shown.append(child);
    }
    return shown;
}

int ChatMDIForm::ChannelWindowCount() const {
    int count = 0;
    for (const QMdiSubWindow* child : ShownChildren()) {
        if (child != m_channelList) ++count;
    }
    return count;
}

bool ChatMDIForm::PersonConfirmsExit() {
    return m_program.signedOff() || ConfirmExit(m_port, ChannelWindowCount());
}

void ChatMDIForm::CloseMainWindow() {
    if (!PersonConfirmsExit()) return;
    // The unload asks every child first and may leave everything open.
    if (UnloadMainWindow(false)) close();
}

void ChatMDIForm::Arrange(ArrangeCode code) {
    QList<QMdiSubWindow*> icons;
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* child : ShownChildren()) {
        (child->isMinimized() ? icons : windows).append(child);
    }

    const FrameRect area = ToFrame(m_area->viewport()->rect());
    // Every minimized window has the same size, which its title bar gives.
    const QSize iconSize = icons.isEmpty() ? QSize() : icons.front()->size();
    const int iconRows = IconRows(static_cast<int>(icons.size()), area, iconSize.width());
    const std::vector<FrameRect> iconPlaces =
        IconRects(static_cast<int>(icons.size()), area, iconSize.width(), iconSize.height());
    for (int i = 0; i < icons.size(); ++i) icons[i]->move(iconPlaces[i].x, iconPlaces[i].y);
    if (code == ArrangeCode::ArrangeIcons) return;

    // The windows share what the icons leave free.
    FrameRect free = area;
    free.height = std::max(0, area.height - iconRows * iconSize.height());
    if (code == ArrangeCode::Cascade) {
        Cascade(windows, free);
        return;
    }
    const bool stacked = code == ArrangeCode::TileHorizontally;
    const std::vector<FrameRect> places =
        TileRects(static_cast<int>(windows.size()), free, stacked);
    for (int i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized()) windows[i]->showNormal();
        windows[i]->setGeometry(ToQt(places[i]));
    }
}

void ChatMDIForm::Cascade(QList<QMdiSubWindow*> windows, const FrameRect& free) {
    // Qt's own cascade gives each window its size hint, which for these
    // windows is their minimum: every one came out too small to use.
    // The active window goes last, on top of the pile.
    QMdiSubWindow* active = m_area->activeSubWindow();
    if (active != nullptr && windows.removeOne(active)) windows.append(active);
    if (windows.isEmpty()) return;
    const int step =
        windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front());
    const std::vector<FrameRect> places =
        CascadeRects(static_cast<int>(windows.size()), free, step);
    for (int i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized()) windows[i]->showNormal();
        windows[i]->setGeometry(ToQt(places[static_cast<std::size_t>(i)]));
        windows[i]->raise();
    }
    if (active != nullptr) m_area->setActiveSubWindow(active);
}

std::vector<FrameChild> ChatMDIForm::Children() const {
    std::vector<FrameChild> children;
    // The current window stays current while the frame itself has no focus.
    const QMdiSubWindow* current = m_area->currentSubWindow();
    for (QMdiSubWindow* child : ShownChildren()) {
        children.push_back({ToBytes(child->windowTitle(), m_state.encoding), child == current});
    }
    return children;
}

void ChatMDIForm::ActivateChild(int position) {
    const QList<QMdiSubWindow*> children = ShownChildren();
    if (position < 0 || position >= children.size()) return;
    QMdiSubWindow* child = children[position];
    if (child->isMinimized()) child->showNormal();
    m_area->setActiveSubWindow(child);
    child->raise();
}

}  // namespace quorvel
