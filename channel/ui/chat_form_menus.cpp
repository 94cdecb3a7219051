// The menus a channel window brings to the main window's menu bar: drawn
// from the engine's states, every click handed back to it.

#include <QCursor>
#include <QMenu>

#include "channel/channel_host.h"
#include "channel/channel_window_menus.h"
#include "channel/ui/chat_form.h"
#include "frame/shared_menus.h"
#include "frame/ui/chat_mdi_form.h"
#include "frame/ui/shared_menu_view.h"

namespace quorvel {

void ChatForm::BuildMenus() {
    m_menus = std::make_unique<SharedMenus>(m_main.State(), m_host, m_main, MenusOf(*m_window));
    m_menus->AttachComforts(m_main.Comforts());
    m_menuView = std::make_unique<SharedMenuView>(
        *m_menus, *this,
        [this](MenuCommand command, int windowNumber) { MenuClicked(command, windowNumber); });
    m_menus->AttachBots(m_main.Port());
}

void ChatForm::FillMenus(const MenuSet& menus) {
    if (m_menuView) m_menuView->Fill(menus);
}

void ChatForm::MenuClicked(MenuCommand command, int windowNumber) {
    MenuClick outcome = MenuClick::Done;
    {
        // A click may open a modal or close the whole program; the window
        // stays until the engine has returned.
        EngineCall call(*this);
        outcome = m_menus->Click(command, windowNumber);
        // The about box is modal: its event loop runs inside this call too.
        static_cast<void>(ShowWindowOfClick(outcome, *this, m_main.State()));
        m_menuView->Redraw();
    }
    if (outcome == MenuClick::ShowFind) ShowFind();
    // Closing obeys the withhold like the close box does.
    if (outcome == MenuClick::CloseWindow) close();
}

void ChatForm::PopUp(QMenu* menu) {
    // Only while this window's items are the ones the bar shows; the menu
    // refreshes itself on opening as the bar's does.
    if (menu == nullptr || !m_menuView || !m_menuView->InBar()) return;
    menu->popup(QCursor::pos());
}

}  // namespace quorvel
