#include "frame/ui/chat_mdi_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <vector>

#include "core/session/signon.h"
#include "core/text/editing_keys.h"
#include "core/text/texts.h"
#include "core/ui/program_icon.h"
#include "frame/ui/chat_mdi_form_tray.h"

namespace quorvel {

namespace {

bool MenuHoldsShortcut(const QMenu* menu, const QKeySequence& keys) {
    if (!menu->menuAction()->isEnabled()) return false;
    const QList<QAction*> actions = menu->actions();
    return std::ranges::any_of(actions, [&keys](const QAction* action) {
        if (!action->isEnabled()) return false;
        if (const QMenu* submenu = action->menu()) return MenuHoldsShortcut(submenu, keys);
        return !action->shortcut().isEmpty() && action->shortcut() == keys;
    });
}

std::optional<EditingKey> EditingKeyOf(const QKeyEvent& event) {
    if (event.matches(QKeySequence::Cut)) return EditingKey::Cut;
    if (event.matches(QKeySequence::Copy)) return EditingKey::Copy;
    if (event.matches(QKeySequence::SelectAll)) return EditingKey::SelectAll;
    return std::nullopt;
}

// What a text field holds; none for a widget that is no text field.
std::optional<TextFieldState> TextFieldOf(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return TextFieldState{!line->text().isEmpty(), line->hasSelectedText()};
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        return TextFieldState{!plain->document()->isEmpty(), plain->textCursor().hasSelection()};
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        return TextFieldState{!rich->document()->isEmpty(), rich->textCursor().hasSelection()};
    }
    return std::nullopt;
}

// A window's control menu closes it with Ctrl+W, which is also Whois: Qt
// drops a key that two shortcuts claim, so neither would ever fire. The
// control menu keeps Ctrl+F4, the usual key for closing a child window.
void FreeMenuKeysFromControlMenu(QMdiSubWindow* child) {
    if (child == nullptr) return;
    const QKeySequence whois(Qt::CTRL | Qt::Key_W);
    QMenu* controlMenu = child->systemMenu();
    if (controlMenu == nullptr) return;
    for (QAction* action : controlMenu->actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        if (!keys.removeAll(whois)) continue;
        if (keys.isEmpty()) keys.append(QKeySequence(Qt::CTRL | Qt::Key_F4));
        action->setShortcuts(keys);
    }
}

}  // namespace

ChatMDIForm::ChatMDIForm(SignOnState& state, UserPort& port, QWidget* parent)
    : QMainWindow(parent),
      m_state(state),
      m_port(port),
      m_program(state, port),
      m_comforts(ComfortSettingsFile()),
      m_places(WindowPlacesFile()) {
    setObjectName("ChatMDIForm");
    setWindowTitle(kProgramName);
    setWindowIcon(ProgramIcon());

    // The frame's own background is the workspace colour the style gives
    // QMdiArea, which is what the person's desktop scheme asks for.
    m_area = new QMdiArea(this);
    m_area->setObjectName("MdiArea");
    setCentralWidget(m_area);

    QMenuBar* bar = menuBar();
    m_menus.file = bar->addMenu(kFileMenuCaption);
    m_menus.channel = bar->addMenu(kChannelMenuCaption);
    m_menus.user = bar->addMenu(kUserMenuCaption);
    m_menus.settings = bar->addMenu(kSettingsMenuCaption);
    m_menus.window = bar->addMenu(kWindowMenuCaption);
    m_menus.help = bar->addMenu(kHelpMenuCaption);
    // A screen reader names an open menu by its own name, not its title's.
    for (QMenu* menu : {m_menus.file, m_menus.channel, m_menus.user, m_menus.settings,
                        m_menus.window, m_menus.help}) {
        menu->setAccessibleName(QString(menu->title()).remove(QLatin1Char('&')));
    }
    // The history items say what they do, there where they are ticked.
    m_menus.settings->setToolTipsVisible(true);

    connect(m_area, &QMdiArea::subWindowActivated, this, &ChatMDIForm::ActivateMenus);

    // A menu shortcut wins over what a text box would make of the same keys:
    // Ctrl+X is "Exit" here, never "Cut".
    qApp->installEventFilter(this);
    // The tray icon is not part of the first window: asking the desktop
    // whether it has a tray and registering with it waits on the session
    // bus, so that happens on the first turn of the event loop, once the
    // main window is on the screen.
    auto* trayLater = new QTimer(this);
    trayLater->setSingleShot(true);
    connect(trayLater, &QTimer::timeout, this, &ChatMDIForm::StartTray);
    trayLater->start(0);
}

ChatMDIForm::~ChatMDIForm() {
    // The children go after this object is gone; their last activation
    // signals must not reach it any more.
    disconnect(m_area, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
}

void ChatMDIForm::AddChild(QMdiSubWindow* child) {
    if (auto* asked = dynamic_cast<UnloadableWindow*>(child)) {
        m_program.Add(*asked);
        connect(child, &QObject::destroyed, &m_childWatch,
                [this, asked] { m_program.Remove(*asked); });
    }
    m_area->addSubWindow(child);
    FreeMenuKeysFromControlMenu(child);
    // Every caller hands in the window it has just made. Where the cast above
    // finds no unloadable window, the analyser takes a null child for possible.
    child->show();  // NOLINT(clang-analyzer-core.CallAndMessage)
}

void ChatMDIForm::SetChannelList(QMdiSubWindow* channelList) { m_channelList = channelList; }

QMdiSubWindow* ChatMDIForm::ChannelList() const { return m_channelList; }

void ChatMDIForm::ShowChannelList() {
    if (!m_channelList) return;
    if (m_channelList->isMinimized()) {
        m_channelList->showNormal();
    } else {
        m_channelList->show();
    }
    m_area->setActiveSubWindow(m_channelList);
    m_channelList->raise();
}

const FontAttributes& ChatMDIForm::PanelFont(FontPanel panel) const {
    static const FontAttributes starting{};
    return m_fontWindow != nullptr ? m_fontWindow->PanelFont(panel) : starting;
}

void ChatMDIForm::ShowFontSettings() {
    if (m_fontWindow != nullptr) m_fontWindow->ShowModal();
}

void ChatMDIForm::SetChannelWindowFactory(ChannelWindowFactory factory) {
    m_channelWindowFactory = std::move(factory);
}

void ChatMDIForm::OpenChannelWindow(const std::string& channelDir) {
    if (m_channelWindowFactory) m_channelWindowFactory(channelDir);
}

void ChatMDIForm::PlaceAndShow() {
    std::vector<FrameRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        screens.push_back({area.x(), area.y(), area.width(), area.height()});
    }
    if (const std::optional<MainWindowPlace> place =
            RestoredMainWindow(m_places.Read().main, screens)) {
        setGeometry(place->rect.x, place->rect.y, place->rect.width, place->rect.height);
        if (place->maximized) {
            showMaximized();
        } else {
            show();
        }
        return;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->geometry();
        setGeometry(0, 0, area.width(), area.height() * 4 / 5);
    }
    showMaximized();
}

FrameRect ChatMDIForm::ChildArea() const {
    const QRect area = m_area->viewport()->rect();
    return {area.x(), area.y(), area.width(), area.height()};
}

void ChatMDIForm::RememberPlace() {
    // A maximized or minimized window keeps the geometry it goes back to.
    const QRect normal =
        windowState() & (Qt::WindowMaximized | Qt::WindowMinimized) ? normalGeometry() : geometry();
    if (!normal.isValid()) return;
    m_places.SaveMainWindow({{normal.x(), normal.y(), normal.width(), normal.height()},
                             (windowState() & Qt::WindowMaximized) != 0});
}

void ChatMDIForm::RefillMenus() {
    QMdiSubWindow* owner = m_menuOwner;
    m_menuOwner = nullptr;
    ActivateMenus(owner);
}

bool ChatMDIForm::UnloadMainWindow(bool systemEnding) {
    if (m_program.signedOff()) return true;
    if (!m_program.UnloadMainWindow(systemEnding)) return false;
    RememberPlace();
    // Signed off: the icon goes with the session it stood for.
    if (m_tray != nullptr) m_tray->hide();
    QCoreApplication::quit();
    return true;
}

void ChatMDIForm::closeEvent(QCloseEvent* event) {
    // The close box is the person's own exit, asked about as the menu's is.
    if (PersonConfirmsExit() && UnloadMainWindow(false)) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool ChatMDIForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const std::optional<EditingKey> editing = EditingKeyOf(*key);
    const std::optional<TextFieldState> field = TextFieldOf(widget);
    // The field claims the key for itself when it is not left to the menus.
    if (editing && field && FieldTakesEditingKey(*editing, *field)) return false;
    QKeySequence keys(key->keyCombination());
    for (const QMenu* menu : {m_menus.file, m_menus.channel, m_menus.user, m_menus.settings,
                              m_menus.window, m_menus.help}) {
        if (MenuHoldsShortcut(menu, keys)) {
            // Left unaccepted, the keys go on to the menu's shortcut.
            event->ignore();
            return true;
        }
    }
    return false;
}

void ChatMDIForm::ActivateMenus(QMdiSubWindow* child) {
    if (child == nullptr) {
        // The area also reports "no active child" when the whole frame loses
        // the focus; the menus stay with their child until none is left.
        if (m_area->subWindowList().isEmpty()) {
            ClearMenus();
            m_menuOwner = nullptr;
        }
        return;
    }
    if (child == m_menuOwner) return;
    ClearMenus();
    m_menuOwner = child;
    if (auto* owner = dynamic_cast<MdiChild*>(child)) owner->FillMenus(m_menus);
}

void ChatMDIForm::ClearMenus() {
    for (QMenu* menu : {m_menus.file, m_menus.channel, m_menus.user, m_menus.settings,
                        m_menus.window, m_menus.help}) {
        menu->clear();
        menu->menuAction()->setEnabled(true);
    }
}

}  // namespace quorvel
