/*
 * Turns the engine's menu states into QActions of one child window and sends clicks back as
 * commands. The constructor makes the lasting actions once and finds them again by name; Redraw
 * copies the current states onto them. Fill puts them into the menus all child windows share and
 * hooks each menu's opening, so states are refreshed just before it shows. Window list entries
 * take a separate path: every Redraw deletes and rebuilds them. InBar guards whatever touches the
 * shared menus outside Fill.
 */
#include "frame/ui/shared_menu_view.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include "core/ui/about_form.h"
#include "core/ui/codec.h"
#include "core/ui/help_form.h"
#include "frame/ui/chat_mdi_form.h"

namespace quorvel {

namespace {

// Also the key of m_actions, so menu and index together must be unique: menu "mnuUser" with index
// 2 gives "mnuUser_2".
QString ActionName(const MenuItemState& item) {
    return QString::fromStdString(item.menu) + "_" + QString::number(item.index);
}

}  // namespace

bool ShowWindowOfClick(MenuClick click, QWidget& owner, const SignOnState& state) {
    switch (click) {
        case MenuClick::ShowHelpContents:
            ShowHelpContents(&owner);
            return true;
        case MenuClick::ShowAboutBox:
            ShowAboutBox(&owner, state);
            return true;
        case MenuClick::ShowRightsEditor:
            // Not modal: the supervisor goes on chatting beside it.
            if (auto* main = qobject_cast<ChatMDIForm*>(owner.window())) main->OpenRightsEditor();
            // The click counts as handled even when the top-level window is no ChatMDIForm and
            // nothing opened.
            return true;
        case MenuClick::Done:
        case MenuClick::CloseWindow:
        case MenuClick::ShowFind:
        case MenuClick::WhoisLobbySelection:
            return false;
    }
    return false;
}

SharedMenuView::SharedMenuView(SharedMenus& menus, QWidget& owner, ClickHandler onClick)
    : m_menus(menus),
      m_owner(owner),
      m_onClick(std::move(onClick)),
      m_windowListOwner(new QObject(&owner)) {
    for (const MenuTitleState& title : m_menus.titles()) {
        for (const MenuItemState& item : title.items) {
            // RedrawWindowList makes these, so they never enter m_actions.
            if (item.menu == kWindowListMenu) continue;
            QAction* action = MakeAction(item);
            if (item.submenu.empty()) continue;
            auto* submenu = new QMenu(&m_owner);
            // The suffix keeps the submenu's name apart from that of the action that opens it.
            submenu->setObjectName(ActionName(item) + "_items");
            for (const MenuItemState& sub : item.submenu) submenu->addAction(MakeAction(sub));
            action->setMenu(submenu);
            submenu->setAccessibleName(
                FromBytes(item.caption, m_menus.encoding()).remove(QLatin1Char('&')));
        }
    }
    Redraw();
}

SharedMenuView::~SharedMenuView() {
    for (const QMetaObject::Connection& connection : m_shown) QObject::disconnect(connection);
}

QAction* SharedMenuView::MakeAction(const MenuItemState& item) {
    auto* action = new QAction(&m_owner);
    action->setObjectName(ActionName(item));
    action->setSeparator(item.separator);
    // An item that opens a submenu has no command of its own to send. The command is copied into
    // the lambda, so a click does not depend on item still existing; 0 stands for no window
    // number.
    if (!item.separator && item.submenu.empty()) {
        QObject::connect(action, &QAction::triggered, &m_owner,
                         [this, command = item.command] { m_onClick(command, 0); });
    }
    m_actions[ActionName(item)] = action;
    return action;
}

void SharedMenuView::Apply(QAction& action, const MenuItemState& item) const {
    // Some styles draw a separator that has text as a section heading.
    if (!item.separator) action.setText(FromBytes(item.caption, m_menus.encoding()));
    action.setShortcut(QKeySequence::fromString(QString::fromStdString(item.shortcut),
                                                QKeySequence::PortableText));
    // A check mark shows only on a checkable action, so this goes first. setChecked emits toggled,
    // not triggered, so redrawing does not call the click handler.
    action.setCheckable(item.checkable);
    action.setChecked(item.checked);
    action.setEnabled(item.enabled);
    action.setVisible(item.visible);
    const QString tip = FromBytes(item.tip, m_menus.encoding());
    // Without a tip the caption serves, less its mnemonic mark: "&Find" gives "Find". text()
    // returns a copy, so the menu keeps the mark.
    action.setToolTip(tip.isEmpty() ? action.text().remove(QLatin1Char('&')) : tip);
    action.setStatusTip(tip);
}

// Null for window list items, which lets Redraw pass over them without testing for their menu.
QAction* SharedMenuView::Action(const MenuItemState& item) const {
    auto found = m_actions.find(ActionName(item));
    return found != m_actions.end() ? found->second : nullptr;
}

void SharedMenuView::Redraw() {
    for (const MenuTitleState& title : m_menus.titles()) {
        for (const MenuItemState& item : title.items) {
            if (QAction* action = Action(item)) Apply(*action, item);
            for (const MenuItemState& sub : item.submenu) {
                if (QAction* action = Action(sub)) Apply(*action, sub);
            }
        }
        // The title is shared too: without InBar, a child in the background would enable or
        // disable it for the active one.
        if (QMenu* menu = BarMenu(title.barIndex); menu != nullptr && InBar()) {
            menu->menuAction()->setEnabled(title.enabled);
        }
    }
    RedrawWindowList();
}

void SharedMenuView::RedrawWindowList() {
    // The list changes with every window that comes or goes, so its entries
    // are made anew each time.
    for (QAction* entry : m_windowList) delete entry;
    m_windowList.clear();
    QMenu* window = BarMenu(kWindowTitle);
    const bool shown = window != nullptr && InBar();
    for (const MenuItemState& item : m_menus.titles().at(kWindowTitle).items) {
        if (item.menu != kWindowListMenu) continue;
        auto* entry = new QAction(m_windowListOwner);
        entry->setObjectName(ActionName(item));
        entry->setSeparator(item.separator);
        Apply(*entry, item);
        if (!item.separator) {
            // Entries may share a command, so the index goes along to tell the handler which
            // window was picked.
            QObject::connect(entry, &QAction::triggered, &m_owner,
                             [this, command = item.command, number = item.index] {
                                 m_onClick(command, number);
                             });
        }
        m_windowList.push_back(entry);
        // Fill has already added the fixed items, so the list lands below them.
        if (shown) window->addAction(entry);
    }
}

QMenu* SharedMenuView::BarMenu(int barIndex) const {
    switch (barIndex) {
        case kFileTitle:
            return m_bar.file;
        case kChannelTitle:
            return m_bar.channel;
        case kUserTitle:
            return m_bar.user;
        case kSettingsTitle:
            return m_bar.settings;
        case kWindowTitle:
            return m_bar.window;
        case kHelpTitle:
            return m_bar.help;
        default:
            return nullptr;
    }
}

bool SharedMenuView::InBar() const {
    // The menus are shared by every child window; only the one whose items
    // they hold at the moment draws into them.
    const MenuItemState* first = m_menus.Item(MenuCommand::ListChannels);
    // One action can stand for the whole set because Fill adds them all together. Each view makes
    // its own QAction, so another child's ListChannels item does not match.
    return m_bar.file != nullptr && first != nullptr &&
           m_bar.file->actions().contains(Action(*first));
}

void SharedMenuView::Fill(const MenuSet& bar) {
    // Filling again without this would leave the earlier handlers connected, and each opening
    // would refresh several times.
    for (const QMetaObject::Connection& connection : m_shown) QObject::disconnect(connection);
    m_shown.clear();
    m_bar = bar;
    for (const MenuTitleState& title : m_menus.titles()) {
        QMenu* menu = BarMenu(title.barIndex);
        for (const MenuItemState& item : title.items) {
            if (item.menu == kWindowListMenu) continue;
            menu->addAction(Action(item));
        }
        m_shown.push_back(QObject::connect(menu, &QMenu::aboutToShow, &m_owner,
                                           [this, barIndex = title.barIndex] {
                                               // The connection stays when another child takes over
                                               // the menus, so a view whose items are gone must do
                                               // nothing here.
                                               if (!InBar()) return;
                                               m_menus.OpenTitle(barIndex);
                                               Redraw();
                                           }));
    }
    // Only now is InBar true, so this call sets the titles' enabled state and adds the window
    // list.
    Redraw();
}

}  // namespace quorvel
