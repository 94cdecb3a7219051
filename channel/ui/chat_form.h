#pragma once

// A channel window: the message area, the member list and the input line of
// one joined channel, with its three timers. What happens in the channel is
// the engine's; this window forwards keys, clicks, menu choices and timer
// ticks to it and draws what it holds.

#include <QMdiSubWindow>
#include <cstdint>
#include <memory>
#include <string>

#include "channel/channel_window.h"
#include "channel/held_close.h"
#include "core/settings/font_attributes.h"
#include "frame/program_unload.h"
#include "frame/ui/mdi_child.h"
#include "frame/window_layout.h"

class QMenu;
class QTextCursor;
class QPointF;
class QKeyEvent;
class QListWidget;
class QPlainTextEdit;
class QTimer;

namespace quorvel {

class ChangeWatch;
class ChannelHost;
class ChatMDIForm;
class FindForm;
class RecvTextBox;
enum class MenuCommand;
class SharedMenus;
class SharedMenuView;

class ChatForm : public QMdiSubWindow, public MdiChild, public UnloadableWindow {
    Q_OBJECT

  public:
    ChatForm(ChatMDIForm& main, ChannelHost& host, const std::string& channelDir,
             QWidget* parent = nullptr);
    ~ChatForm() override;

    // Loads a window on channelDir and joins. A joined window is added to the
    // main window and shown; any other outcome deletes it unseen, and no
    // window is returned.
    static ChatForm* Open(ChatMDIForm& main, ChannelHost& host, const std::string& channelDir);

    // The load step: the engine's join, then the first drawing and the timers.
    JoinOutcome Join();

    ChannelWindow& Engine() { return *m_window; }
    const ChannelWindow& Engine() const { return *m_window; }
    // The chat root's encoding, for every text between the engine and a widget.
    TextEncoding Encoding() const { return m_window->signOn().encoding; }

    // The timer ticks, also called directly by whoever needs a tick now.
    void ReceiveTick();
    void NamesTick();
    void InfoTick();

    // The fonts of the message area, the member list and the input line;
    // the window lays itself out again for them and keeps its size.
    void ApplyFonts(const FontAttributes& messages, const FontAttributes& names,
                    const FontAttributes& input);

    // "Find...": the Find window of this channel, opened or brought forward.
    FindForm* ShowFind();

    void FillMenus(const MenuSet& menus) override;
    bool QueryUnload(bool systemEnding) override;
    void Unload() override { close(); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Counts the engine calls on the stack: a modal one of them opens runs
    // a nested event loop, and whatever closes this window meanwhile must
    // leave the deleting to the moment the last of them has returned.
    class EngineCall {
      public:
        explicit EngineCall(ChatForm& form);
        ~EngineCall();
        EngineCall(const EngineCall&) = delete;
        EngineCall& operator=(const EngineCall&) = delete;

      private:
        ChatForm& m_form;
    };

    void BuildWidgets();

    // The layout of the window's controls and the splitter bar between the
    // message area and the member list.
    void ResizeToDesign();
    // The place this channel's window had when it last closed, clamped into
    // the main window, or the frame's own placement for a channel not seen
    // before; and the place handed back when the window closes.
    void TakeRememberedPlace();
    void RememberPlace() const;
    void BuildSplitter();
    void LayoutChannelWindow();
    void MoveSplitterTo(int x);
    void DragSplitter(QPointF globalPosition);
    void ApplyLayout(const ChannelWindowLayout& layout, WindowShow show);
    bool HandleLayoutEvent(QObject* watched, QEvent* event);
    void BuildMenus();
    void MenuClicked(MenuCommand command, int windowNumber);
    void StartTimers();
    void WatchChannelFiles();
    void StopTimers();
    // Between receive ticks, while the conversation goes on: a look at the
    // mailbox's size, and a receive tick when something arrived, at the
    // pace the engine gives; FollowPace starts or stops the looks.
    void LookTick();
    void FollowPace();

    void RenderMessages();
    void RebuildNames();
    void ShowSelection();
    void ShowCaption();

    bool HandleSendKey(QKeyEvent* event);
    // Ctrl+Up, Ctrl+Down and Tab (chat_form_comforts.cpp).
    bool HandleComfortKey(QKeyEvent* event);
    // After a receive tick: the unread mark and the desktop notice.
    void Attend();
    void TakeViewed();
    void StartHistory();
    void FollowHistorySetting();
    static void OpenWebAddressAt(const QTextCursor& cursor);
    void FindSearch(const QString& text);
    void FindStep(bool older);
    void ShowFindHit();
    void HandleRecvKey(QKeyEvent* event);
    void CopyRecvSelection();
    void SetSendText(const std::string& text);
    std::string SendText() const;

    // The window's own menu from the main window's bar, at the pointer, so
    // that a choice acts exactly as the same item chosen from the bar.
    void PopUp(QMenu* menu);

    ChatMDIForm& m_main;
    ChannelHost& m_host;
    std::unique_ptr<ChannelWindow> m_window;
    // Made once the window has joined, from what joining read.
    std::unique_ptr<SharedMenus> m_menus;
    std::unique_ptr<SharedMenuView> m_menuView;

    QWidget* m_content = nullptr;
    RecvTextBox* m_txtRecv = nullptr;
    QWidget* m_sizePic = nullptr;
    QPlainTextEdit* m_txtSend = nullptr;
    QListWidget* m_lstNames = nullptr;
    FindForm* m_findForm = nullptr;
    QTimer* m_tmrRecv = nullptr;
    QTimer* m_recvMore = nullptr;
    // A write through another machine's mount wakes no watch; these looks
    // bring it long before TmrRecv does.
    QTimer* m_recvLook = nullptr;
    QTimer* m_tmrNames = nullptr;
    QTimer* m_tmrInfo = nullptr;
    // Run TmrRecv's and TmrNames' work at once when the mailbox or the
    // channel directory changes on this machine.
    ChangeWatch* m_recvWatch = nullptr;
    ChangeWatch* m_namesWatch = nullptr;

    ChannelWindowLayout m_layout;  // as last applied, in twips
    int m_splitterLeft = 0;        // in twips
    bool m_layoutBusy = false;
    bool m_draggingSplitter = false;

    std::uint64_t m_shownRevision = 0;
    HeldClose m_heldClose;
    bool m_showingSelection = false;
};

}  // namespace quorvel
