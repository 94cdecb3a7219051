#pragma once

// The main window: a multiple-document frame whose menu bar shows the menus of
// the active child window. Closing it is the one way out of the program: the
// children are asked, then closed, then the user is signed off.

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "core/channels/channel_store.h"
#include "core/session/signon_state.h"
#include "core/settings/comfort_settings.h"
#include "core/settings/font_attributes.h"
#include "core/user_port.h"
#include "frame/program_unload.h"
#include "frame/ui/mdi_child.h"
#include "frame/window_arrangement.h"
#include "frame/window_frame.h"
#include "frame/window_places.h"

class QMdiArea;
class QMdiSubWindow;
class QSystemTrayIcon;

namespace quorvel {

class ChatMDIForm : public QMainWindow, public ChannelWindowOpener, public WindowFrame {
    Q_OBJECT

  public:
    ChatMDIForm(SignOnState& state, UserPort& port, QWidget* parent = nullptr);
    ~ChatMDIForm() override;

    SignOnState& State() { return m_state; }
    UserPort& Port() { return m_port; }
    QMdiArea* Area() const { return m_area; }
    const MenuSet& Menus() const { return m_menus; }

    // The unload of the main window, which every child that may refuse is
    // registered with.
    ProgramUnload& Program() { return m_program; }
    const ProgramUnload& Program() const { return m_program; }

    // Adds a child window to the frame and shows it; a child that is asked
    // before the program closes is registered for that until it is gone.
    void AddChild(QMdiSubWindow* child);

    // Where the person left it, when that is wholly on a screen there is
    // now. Otherwise left 0, top 0, the screen's full width and four fifths
    // of its height, then maximised: restoring it later gives that size back.
    void PlaceAndShow();

    // The remembered places of the windows; a channel window takes its own
    // from here when it opens and hands it back when it closes.
    const WindowPlaceFile& Places() const { return m_places; }
    // The client area the child windows live in, in its own pixels.
    FrameRect ChildArea() const;

    // The active child's items again, for a child whose menus changed.
    void RefillMenus();

    // The channel list window, which "List Channels" brings forward from
    // every child window.
    void SetChannelList(QMdiSubWindow* channelList);
    QMdiSubWindow* ChannelList() const;
    void ShowChannelList() override;

    // The font window, loaded hidden at sign-on; windows take their fonts
    // from its panels, the starting font while there is none.
    void SetFontWindow(FontWindow* fonts) { m_fontWindow = fonts; }
    const FontAttributes& PanelFont(FontPanel panel) const;
    void ShowFontSettings() override;

    // The Window menu's work on the child windows (chat_mdi_form_windows.cpp).
    void CloseMainWindow() override;
    void Arrange(ArrangeCode code) override;
    std::vector<FrameChild> Children() const override;
    void ActivateChild(int position) override;

    // Opening a channel window is the channel window's own business; it is
    // plugged in here so that the frame does not depend on it.
    using ChannelWindowFactory = std::function<void(const std::string& channelDir)>;
    void SetChannelWindowFactory(ChannelWindowFactory factory);
    void OpenChannelWindow(const std::string& channelDir) override;

    // The rights editor lives above this frame; whoever builds it plugs in
    // how it opens.
    using RightsEditorOpener = std::function<void()>;
    void SetRightsEditorOpener(RightsEditorOpener opener) {
        m_rightsEditorOpener = std::move(opener);
    }
    void OpenRightsEditor() {
        if (m_rightsEditorOpener) m_rightsEditorOpener();
    }

    // The person's own comforts (chat_mdi_form_tray.cpp): the settings
    // behind them, where the channel windows keep their history, and the
    // tray icon with its desktop notices, shown while signed on where the
    // desktop has a tray and left out where it has none.
    ComfortSettings& Comforts() { return m_comforts; }
    static std::string HistoryDirectory();
    void Notify(const std::string& title, const std::string& text);
    // The frame is in front of the person and child is its active window.
    bool IsInFront(const QMdiSubWindow* child) const;
    // A child window's unread mark went up or down: the main window's title
    // and the tray's tooltip count it, and a frame behind other programs
    // asks the desktop for the person's attention.
    void SetUnread(const QMdiSubWindow* child, bool unread);

    // Asks every child, closes them all and signs off; false when a child
    // refused and everything stays open. Signs off at most once.
    bool UnloadMainWindow(bool systemEnding);

    // True while the children are being closed for good: a child that refuses
    // its own close box lets this close through.
    bool IsUnloading() const { return m_program.unloading(); }
    bool IsSignedOff() const { return m_program.signedOff(); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ActivateMenus(QMdiSubWindow* child);
    void ClearMenus();
    void StartTray();
    void ShowFromTray();
    // The child windows an arrangement moves, in the order of loading.
    QList<QMdiSubWindow*> ShownChildren() const;
    // Window, Cascade over the part of the frame the icons leave free.
    void Cascade(QList<QMdiSubWindow*> windows, const FrameRect& free);
    // The open windows other than the channel list window.
    int ChannelWindowCount() const;
    // The person's own exit (menu, tray, close box): true when it may go on.
    bool PersonConfirmsExit();
    // The main window's geometry and maximized state into Places().
    void RememberPlace();

    SignOnState& m_state;
    UserPort& m_port;
    QMdiArea* m_area = nullptr;
    MenuSet m_menus;
    QPointer<QMdiSubWindow> m_menuOwner;
    QPointer<QMdiSubWindow> m_channelList;
    ChannelWindowFactory m_channelWindowFactory;
    // The children with unread lines, each with its watch for going away.
    std::map<const QObject*, QMetaObject::Connection> m_unreadChildren;
    FontWindow* m_fontWindow = nullptr;
    RightsEditorOpener m_rightsEditorOpener;
    ProgramUnload m_program;
    ComfortSettings m_comforts;
    WindowPlaceFile m_places;
    QSystemTrayIcon* m_tray = nullptr;
    // The context of the children's goodbyes to m_program: it goes before
    // the children are deleted, and so do their connections with it.
    QObject m_childWatch;
};

}  // namespace quorvel
