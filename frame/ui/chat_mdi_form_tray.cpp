// The main window's comforts on the desktop: the tray icon with Show and
// Exit, the desktop notices, and the person's own directories.

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include "core/text/texts.h"
#include "core/ui/codec.h"
#include "core/ui/program_icon.h"
#include "frame/ui/chat_mdi_form.h"
#include "frame/ui/chat_mdi_form_tray.h"
#include "frame/unread_summary.h"

namespace quorvel {

namespace {

// How long a notice stays up.
constexpr int kNoticeMilliseconds = 8000;

}  // namespace

std::string ComfortSettingsFile() {
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (directory.isEmpty()) return {};
    return (directory + "/settings.ini").toStdString();
}

std::string WindowPlacesFile() {
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (directory.isEmpty()) return {};
    return (directory + "/windows.ini").toStdString();
}

std::string ChatMDIForm::HistoryDirectory() {
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (directory.isEmpty()) return {};
    return (directory + "/history").toStdString();
}

void ChatMDIForm::StartTray() {
    // Without a tray the program is exactly what it was: no icon, no notices.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    m_tray = new QSystemTrayIcon(ProgramIcon(), this);
    m_tray->setObjectName("TrayIcon");
    // Windows may have marked themselves unread before the tray came.
    m_tray->setToolTip(
        FromBytes(TrayToolTip(static_cast<int>(m_unreadChildren.size())), m_state.encoding));
    auto* menu = new QMenu(this);
    menu->setObjectName("TrayMenu");
    QAction* show = menu->addAction("Show");
    show->setObjectName("TrayShow");
    connect(show, &QAction::triggered, this, &ChatMDIForm::ShowFromTray);
    QAction* exit = menu->addAction("Exit");
    exit->setObjectName("TrayExit");
    // The same way out as the File menu's Exit, withheld windows included.
    connect(exit, &QAction::triggered, this, &ChatMDIForm::CloseMainWindow);
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) ShowFromTray();
            });
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, &ChatMDIForm::ShowFromTray);
    m_tray->show();
}

void ChatMDIForm::ShowFromTray() {
    if (isMinimized()) showMaximized();
    show();
    raise();
    activateWindow();
}

void ChatMDIForm::Notify(const std::string& title, const std::string& text) {
    if (m_tray == nullptr || !m_tray->isVisible()) return;
    m_tray->showMessage(FromBytes(title, m_state.encoding), FromBytes(text, m_state.encoding),
                        ProgramIcon(), kNoticeMilliseconds);
}

void ChatMDIForm::SetUnread(const QMdiSubWindow* child, bool unread) {
    if (child == nullptr) return;
    const bool known = m_unreadChildren.contains(child);
    if (unread == known) return;
    if (unread) {
        // A window that goes takes its mark with it.
        m_unreadChildren[child] =
            connect(child, &QObject::destroyed, this, [this, child] { SetUnread(child, false); });
        if (!isActiveWindow()) QApplication::alert(this);
    } else {
        disconnect(m_unreadChildren[child]);
        m_unreadChildren.erase(child);
    }
    const int count = static_cast<int>(m_unreadChildren.size());
    setWindowTitle(FromBytes(MainWindowTitle(count), m_state.encoding));
    if (m_tray != nullptr) m_tray->setToolTip(FromBytes(TrayToolTip(count), m_state.encoding));
}

bool ChatMDIForm::IsInFront(const QMdiSubWindow* child) const {
    return isActiveWindow() && !isMinimized() && m_area->activeSubWindow() == child;
}

}  // namespace quorvel
