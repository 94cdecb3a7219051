#pragma once

// The engine of one channel window: its own life in the channel, from
// joining through the information refresh, the member list and the receive
// loop to leaving. The other jobs of the window each have a class of their
// own, which the window owns and wires to its channel: the lines sent
// (LineSender), the User menu's actions (MemberActions), the orders other
// members give (ControlHandler), the input line's recall and completion
// (InputComforts), the unread mark (ChannelAttention), and the history with
// Find (ChannelHistory). Its methods for those jobs only hand on, so the
// widgets and menus keep one place to call. The widget owns the three timers
// and calls the ticks; it forwards keys and menu choices and draws what this
// class holds. Nothing here knows about widgets.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "channel/attention.h"
#include "channel/channel_history.h"
#include "channel/channel_host.h"
#include "channel/channel_state.h"
#include "channel/control_handler.h"
#include "channel/history_log.h"
#include "channel/input_comforts.h"
#include "channel/line_sender.h"
#include "channel/member_actions.h"
#include "channel/member_table.h"
#include "channel/message_area.h"
#include "channel/pending_answers.h"
#include "channel/receive_pace.h"
#include "channel/slash_commands.h"
#include "channel/text_search.h"
#include "core/channels/channel_info_cache.h"
#include "core/channels/channel_store.h"
#include "core/session/signon_state.h"
#include "core/text/texts.h"
#include "core/user_port.h"
#include "frame/program_unload.h"

namespace quorvel {

inline constexpr int kTmrRecvIntervalMs = 650;
inline constexpr int kTmrNamesIntervalMs = 800;
inline constexpr int kTmrInfoIntervalMs = 1000;
// The information tick stats the channel's directory, which every copy's
// rewrite of the two files moves; at every this many ticks it stats the
// files too, for a file rewritten in place.
inline constexpr int kInfoFileLookEvery = 10;

// How much one run of the receive loop reads before it hands the window back
// so that it keeps answering: a burst of records is shown over several runs.
// A thousand waiting records still fit in one.
inline constexpr int kReceiveSliceRecords = 2000;
inline constexpr std::chrono::milliseconds kReceiveSliceTime{40};

enum class JoinOutcome {
    Joined,
    Duplicate,          // another window of the channel took the focus
    PasswordCancelled,  // closed without a message
    WrongPassword,
    MailboxFailed,
};

class ChannelWindow : public UnloadableWindow, private ControlledWindow, private ActingWindow {
  public:
    ChannelWindow(SignOnState& signOn, UserPort& port, ChannelHost& host,
                  std::string nextChannelDir);
    // A window that is destroyed without having left leaves now, so its
    // mailbox never outlives it.
    ~ChannelWindow() override;
    ChannelWindow(const ChannelWindow&) = delete;
    ChannelWindow& operator=(const ChannelWindow&) = delete;

    // The load step. Anything but Joined means the window closed itself; its
    // leave steps have run already.
    JoinOutcome Join();
    bool joined() const { return m_joined; }

    // TmrInfo. True when the caption changed.
    bool InfoTick();
    const std::string& caption() const { return m_caption; }
    // The caption as the window shows it: with the unread mark while a line
    // that asked for attention has not been looked at.
    std::string shownCaption() const { return MarkedCaption(m_caption, m_attention.unread()); }
    bool privateTicked() const { return m_state.PrivateFlag != 0; }

    // TmrNames. True when the list box items were rebuilt.
    bool NamesTick();
    // The member table with the list box and its selection, which Up and
    // Down in the input line move.
    MemberTable& members() { return m_members; }
    const MemberTable& members() const { return m_members; }

    // TmrRecv. Returns at once while a modal that an earlier call of this
    // window opened is still up. The window may be left during such a modal,
    // but must not be destroyed before the tick has returned.
    // One call reads at most a slice of what is waiting; see recordsWaiting.
    ReceiveOutcome ReceiveTick();
    // True when the last receive tick stopped at the end of its slice with
    // records possibly still waiting: the widget runs the tick again soon,
    // without waiting for the timer.
    bool recordsWaiting() const { return m_recordsWaiting; }
    // How soon the widget looks at the mailbox again between receive ticks
    // (receive_pace.h): every few milliseconds while the window has sent or
    // received lately, no value once it has been quiet for a while.
    [[nodiscard]] std::optional<std::chrono::milliseconds> LookInterval() {
        if (!inChannel()) return std::nullopt;
        return m_pace.LookInterval(m_port.SteadyNow());
    }
    // One look at the mailbox's size on the server: true when something
    // arrived that no receive tick has read yet, so one is due now.
    [[nodiscard]] bool LookAtMailbox();

    MessageArea& messageArea() { return m_messages; }
    const MessageArea& messageArea() const { return m_messages; }
    void ShowLine(std::string_view line) override { m_messages.ShowLine(line); }
    void ClearMessages() { m_messages.Clear(); }

    // The comforts around the window (channel_comforts.cpp).
    // After a receive tick: what arrived for the person's attention since
    // the last call, weighed against whether the window is in front of the
    // person. Sets the unread mark; a notice when one is to be shown.
    [[nodiscard]] std::optional<AttentionNotice> TakeAttention(bool windowActive,
                                                               bool notificationsOn) {
        return m_attention.Take(windowActive, notificationsOn, m_state.LongName);
    }
    // The person looked at the window. True when the caption changes.
    [[nodiscard]] bool Viewed() { return m_attention.Viewed(); }
    bool unread() const { return m_attention.unread(); }
    // Starts the person's own log of this window in directory, on or off
    // as the setting says; every line shown from now on goes there. While it
    // is on, the message area opens with the log's last lines.
    // base: the person's own folder for histories; this window's log goes
    // below it, under this chat root and the nickname it is opened with.
    void StartHistory(const std::string& base, bool enabled, bool privateKept);
    void SetHistoryEnabled(bool enabled, bool privateKept) {
        m_history.SetEnabled(enabled, privateKept);
    }
    // Every line shown from now on carries the time it was shown.
    void SetTimestamps(bool shown);
    const HistoryLog* history() const { return m_history.log(); }
    // "Find": a new search over the earlier history and the message area.
    TextSearch& Search(std::string_view query) {
        return m_history.Search(query, m_messages.text(), m_messages.earlierLines(),
                                m_signOn.encoding);
    }
    TextSearch& search() { return m_history.search(); }
    // The input line's recall and completion (input_comforts.h).
    InputComforts& inputComforts() { return m_inputComforts; }
    std::optional<std::string> RecallOlder(const std::string& current) {
        return m_inputComforts.RecallOlder(current);
    }
    std::optional<std::string> RecallNewer() { return m_inputComforts.RecallNewer(); }
    std::optional<InputEdit> CompleteNickname(const std::string& text, std::size_t caret) {
        return m_inputComforts.CompleteNickname(text, caret);
    }
    void EndCompletion() { m_inputComforts.EndCompletion(); }

    // What the input line sends (line_sender.h).
    const LineSender& sender() const { return m_sender; }
    std::string PressEnter(const std::string& text) {
        // An answer to what the person says is likely soon.
        m_pace.NoteTraffic(m_port.SteadyNow());
        return m_sender.PressEnter(text);
    }
    std::string KeyRight(const std::string& currentText) const {
        return m_sender.KeyRight(currentText);
    }

    // The User menu's actions on the selected member (member_actions.h).
    MemberActions& memberActions() { return m_actions; }
    void ShiftTab() { m_actions.ShiftTab(); }
    void UserMenuPing() { m_actions.Ping(); }
    void UserMenuWhois() { m_actions.Whois(); }
    void UserMenuKick() { m_actions.Kick(); }
    void UserMenuWithhold() { m_actions.Withhold(); }
    void UserMenuRename() { m_actions.Rename(); }
    const PendingAnswers& pendingAnswers() const { return m_actions.pendingAnswers(); }

    // The Channel menu's changes to the channel for every member: its topic,
    // and its privacy and password through the private channel dialog.
    void ChannelMenuTopic();
    void ChannelMenuPrivate();
    // "Clear messages": the conversation goes for good, so the person is
    // asked first (its key is also Copy's).
    void ChannelMenuClear();
    // The User menu as it is when it opens.
    UserMenuState userMenu() const { return m_actions.menu(); }
    bool beepOnPing() const { return m_control.beepOnPing(); }
    void SetBeepOnPing(bool beep) { m_control.SetBeepOnPing(beep); }
    bool supervisorItemsVisible() const { return m_signOn.rights.supervisor; }

    // Asked before every way of closing. systemEnding: the system is ending
    // the program, which goes away whatever a window answers.
    bool QueryClose(bool systemEnding);
    // Every close but the main window's unload: the close box, "Quit
    // Channel", a kick. Asks, and leaves when the window may go; false when
    // it stays. The refusal's message box runs an event loop, in which the
    // whole program may start closing or a kick that lifts the withhold may
    // arrive; then the window goes after all.
    [[nodiscard]] bool RequestClose();
    // The main window's unload: asked once, then unloaded without asking again.
    [[nodiscard]] bool QueryUnload(bool systemEnding) override;
    void Unload() override { Leave(); }
    // The leave steps; running them again does nothing.
    void Leave();
    bool left() const override { return m_left; }

    const ChannelState& state() const { return m_state; }
    // What the orders of other members made of this window.
    KickSeverity highestKick() const { return m_control.highestKick(); }
    bool withheld() const { return m_control.withheld(); }
    const SignOnState& signOn() const { return m_signOn; }

  private:
    // What the control handler asks of the window (channel_window.cpp).
    const std::string& channelDir() const override { return m_state.ChannelDir; }
    const std::string& mailboxPath() const override { return m_state.MailboxPath; }
    [[nodiscard]] bool AcceptAnswer(AnswerKind kind, std::string_view payload) override {
        return m_actions.AcceptAnswer(kind, payload);
    }
    // What the member actions ask of the window.
    bool inChannel() const override { return m_joined && !m_left; }

    // Receive loop (channel_window.cpp). A false return ends the tick.
    bool HandleRecord(const std::string& record, ReceiveOutcome& outcome);

    // Channel menu (channel_menu.cpp). False, the person told why, when the
    // change could not be written.
    bool SaveChannelChange(const ChannelInfoChange& change, const std::string& title,
                           const std::string& whatStays);

    SignOnState& m_signOn;
    UserPort& m_port;
    ChannelHost& m_host;
    ChannelState m_state;
    MemberTable m_members{m_signOn, m_state};
    MessageArea m_messages;
    ControlHandler m_control{m_signOn, m_port, *this};
    SlashCommands m_commands{m_signOn, m_port, m_host, m_state, m_members, m_messages};
    InputComforts m_inputComforts{m_members, m_signOn.encoding};
    LineSender m_sender{m_signOn, m_port, m_members, m_messages, m_commands, m_inputComforts};
    MemberActions m_actions{m_signOn, m_port, m_host, m_members, *this};
    std::string m_caption = kChannelFormCaption;
    // The channel's information files as last read, so a refresh that finds
    // them unchanged reads neither.
    ChannelInfoCache m_infoCache;
    bool m_mailboxCreated = false;
    // This window set the channel's mark on the personal mailbox; only then
    // does its leaving take the mark away.
    bool m_channelMarked = false;
    bool m_joined = false;
    bool m_left = false;
    bool m_receiving = false;
    bool m_recordsWaiting = false;
    ReceivePace m_pace;

    // The comforts (channel_comforts.cpp).
    void LineShown(std::string_view line);
    std::string m_lastShownLine;
    ChannelAttention m_attention;
    bool m_infoRead = false;  // the channel's information was read once
    int m_infoTicks = 0;
    ChannelHistory m_history;
};

}  // namespace quorvel
