// The menus a channel window brings to the main window's menu bar.

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <cstdlib>

#include "channel/channel_host.h"
#include "channel/ui/chat_form.h"
#include "core/ini.h"
#include "core/nickname.h"
#include "core/ui/chat_mdi_form.h"
#include "core/ui/help_menu.h"

namespace quorvel {

namespace {

QAction* MakeAction(const QString& caption, const QString& name, QObject* owner,
                    const QKeySequence& shortcut = QKeySequence()) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    return action;
}

// The settings file keeps the tick as "True" or "False"; a number, which the
// profile format also allows, counts as true unless it is 0.
bool SettingIsTrue(const std::string& value) {
    if (EqualsNoCase(value, "True")) return true;
    if (value.empty() || EqualsNoCase(value, "False")) return false;
    char* end = nullptr;
    long number = std::strtol(value.c_str(), &end, 10);
    return end != value.c_str() && number != 0;
}

}  // namespace

void ChatForm::BuildActions() {
    m_listChannels = MakeAction("List &Channels", "mnuFile_0", this, Qt::CTRL | Qt::Key_L);
    connect(m_listChannels, &QAction::triggered, this, [this] { m_main.ShowChannelList(); });
    m_fileSeparator = new QAction(this);
    m_fileSeparator->setObjectName("mnuFile_9");
    m_fileSeparator->setSeparator(true);
    m_exit = MakeAction("E&xit", "mnuFile_10", this, Qt::CTRL | Qt::Key_X);
    connect(m_exit, &QAction::triggered, this, [this] { m_main.UnloadMainWindow(false); });

    m_clearMessages = MakeAction("&Clear messages", "mnuChan_10", this, Qt::CTRL | Qt::Key_C);
    connect(m_clearMessages, &QAction::triggered, this, [this] { m_window->ClearMessages(); });
    // Closing obeys the withhold like the close box does.
    m_quitChannel = MakeAction("&Quit Channel", "mnuChan_11", this, Qt::CTRL | Qt::Key_Q);
    connect(m_quitChannel, &QAction::triggered, this, [this] { close(); });

    m_ping = MakeAction("&Ping", "mnuUser_0", this, Qt::CTRL | Qt::Key_P);
    connect(m_ping, &QAction::triggered, this, [this] {
        EngineCall call(*this);
        m_window->UserMenuPing();
    });
    m_whois = MakeAction("&Whois...", "mnuUser_1", this, Qt::CTRL | Qt::Key_W);
    connect(m_whois, &QAction::triggered, this, [this] {
        EngineCall call(*this);
        m_window->UserMenuWhois();
    });

    m_kick = MakeAction("&Kick...", "mnuUser_2", this, Qt::CTRL | Qt::Key_K);
    connect(m_kick, &QAction::triggered, this, [this] {
        EngineCall call(*this);
        m_window->UserMenuKick();
    });
    m_withhold = MakeAction("With&hold...", "mnuUser_3", this, Qt::CTRL | Qt::Key_H);
    connect(m_withhold, &QAction::triggered, this, [this] {
        EngineCall call(*this);
        m_window->UserMenuWithhold();
    });
    m_rename = MakeAction("&Rename...", "mnuUser_4", this, Qt::CTRL | Qt::Key_R);
    connect(m_rename, &QAction::triggered, this, [this] {
        EngineCall call(*this);
        m_window->UserMenuRename();
    });

    m_changeNick = MakeAction("Change &Nick...", "mnuSettings_0", this, Qt::CTRL | Qt::Key_N);
    connect(m_changeNick, &QAction::triggered, this, [this] {
        EngineCall call(*this);
        m_host.ChangeNickname("");
    });
    m_beepOnPing = MakeAction("&Beep on ping", "mnuSettings_1", this);
    m_beepOnPing->setCheckable(true);
    // The action has flipped its own mark by the time it reports the click.
    connect(m_beepOnPing, &QAction::triggered, this,
            [this](bool checkedNow) { ToggleBeepOnPing(!checkedNow); });

    m_helpItems = new HelpMenuItems(this, m_main.State());
}

void ChatForm::FillMenus(const MenuSet& menus) {
    menus.file->addAction(m_listChannels);
    menus.file->addAction(m_fileSeparator);
    menus.file->addAction(m_exit);
    menus.channel->addAction(m_clearMessages);
    menus.channel->addAction(m_quitChannel);
    menus.user->addAction(m_ping);
    menus.user->addAction(m_whois);
    menus.user->addAction(m_kick);
    menus.user->addAction(m_withhold);
    menus.user->addAction(m_rename);
    menus.settings->addAction(m_changeNick);
    menus.settings->addAction(m_beepOnPing);
    m_helpItems->AddTo(menus.help);
    RefreshUserMenu();

    // The menus are shared by every child window; only the one whose items
    // they hold at the moment refreshes them when they open.
    disconnect(m_userMenuShown);
    disconnect(m_settingsMenuShown);
    QMenu* user = menus.user;
    m_userMenuShown = connect(user, &QMenu::aboutToShow, this, [this, user] {
        if (user->actions().contains(m_ping)) RefreshUserMenu();
    });
    QMenu* settings = menus.settings;
    m_settingsMenuShown = connect(settings, &QMenu::aboutToShow, this, [this, settings] {
        if (settings->actions().contains(m_beepOnPing)) RefreshSettingsMenu();
    });
}

void ChatForm::RefreshUserMenu() {
    const UserMenuState state = m_window->userMenu();
    m_ping->setEnabled(state.ping);
    m_whois->setEnabled(state.whois);
    m_kick->setEnabled(state.kick);
    m_withhold->setEnabled(state.withhold);
    m_rename->setEnabled(state.rename);
}

void ChatForm::PopUp(QMenu* menu) {
    // Only while this window's items are the ones the bar shows.
    if (menu == nullptr ||
        (!menu->actions().contains(m_ping) && !menu->actions().contains(m_clearMessages))) {
        return;
    }
    menu->popup(QCursor::pos());
}

void ChatForm::RefreshSettingsMenu() {
    // Another window, or another copy of the same login name, may have
    // changed the setting since this window last looked.
    const bool beep = ReadBeepOnPing();
    m_beepOnPing->setChecked(beep);
    m_window->SetBeepOnPing(beep);
}

void ChatForm::ToggleBeepOnPing(bool tickedAtClick) {
    WriteIni("Settings", "PingSnd", tickedAtClick ? "False" : "True",
             m_main.State().personalSettingsFile);
    // The mark shows what the file holds, so a write that failed changes nothing.
    RefreshSettingsMenu();
}

bool ChatForm::ReadBeepOnPing() const {
    return SettingIsTrue(
        ReadIni("Settings", "PingSnd", "False", m_main.State().personalSettingsFile));
}

}  // namespace quorvel
