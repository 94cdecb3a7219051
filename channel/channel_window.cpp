// The life of a channel window: joining, the information refresh, the
// receive loop, the menu state, and leaving.

#include <chrono>
#include <optional>

#include "channel/channel_window.h"
#include "core/channels/channel_store.h"
#include "core/channels/password.h"
#include "core/settings/beep_setting.h"
#include "core/text/letter_case.h"
#include "core/text/nickname.h"
#include "core/text/texts.h"
#include "store/retry.h"
#include "store/stat.h"

namespace quorvel {

namespace {

// Keeps the flag up for the whole tick, including every modal the tick opens,
// whichever way the tick ends.
class ReceiveGuard {
  public:
    explicit ReceiveGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~ReceiveGuard() { m_flag = false; }
    ReceiveGuard(const ReceiveGuard&) = delete;
    ReceiveGuard& operator=(const ReceiveGuard&) = delete;

  private:
    bool& m_flag;
};

}  // namespace

ChannelWindow::ChannelWindow(SignOnState& signOn, UserPort& port, ChannelHost& host,
                             std::string nextChannelDir)
    : m_signOn(signOn), m_port(port), m_host(host) {
    m_state.ChannelDir = std::move(nextChannelDir);
    if (!m_state.ChannelDir.empty() && m_state.ChannelDir.back() != '\\') {
        m_state.ChannelDir += '\\';
    }
    m_messages.SetLineSink([this](std::string_view line) { LineShown(line); });
    m_host.WindowLoaded(*this);
}

ChannelWindow::~ChannelWindow() {
    try {
        Leave();
    } catch (...) {
        // A destructor must not throw; the mailbox handle closes regardless.
    }
    m_host.WindowUnloaded(*this);
}

JoinOutcome ChannelWindow::Join() {
    InfoTick();

    if (m_host.FocusOtherWindowWithCaption(m_caption, this)) {
        Leave();
        return JoinOutcome::Duplicate;
    }

    if (m_state.PrivateFlag != 0 && m_signOn.rights.joinPrivate < 1) {
        auto answer = m_port.AskText(kEnterPasswordPrompt, kEnterPasswordTitle, "", '*');
        if (!answer) {
            Leave();
            return JoinOutcome::PasswordCancelled;
        }
        if (!PasswordMatches(m_state.ScrambledPassword,
                             PasswordCapitals(*answer, m_signOn.encoding))) {
            m_port.ShowMessage(kIncorrectPassword, kIncorrectPasswordTitle, MessageIcon::Critical,
                               MessageButtons::Ok);
            Leave();
            return JoinOutcome::WrongPassword;
        }
    }

    m_state.MailboxPath = m_state.ChannelDir + m_signOn.personalMailboxName;
    // The claim makes the mailbox afresh, in place of a stale one but never
    // of one that another copy holds, so that its owner tells whose window
    // it is; every other copy may write to it, as deliveries do. The
    // downgrade then turns that very handle into the shared hold, so there is
    // no moment in which the file is nobody's. A channel directory planted
    // as a link to elsewhere is no channel: the store refuses to go through it.
    StoreResult error = ClaimFreshFile(DataPath{m_signOn.dataDir, m_state.MailboxPath},
                                       FreshAccess::AsDirectory, m_state.MailboxFile);
    if (error == kOk) {
        m_mailboxCreated = true;
        error = m_state.MailboxFile.downgradeToShared();
    }
    if (error == kOk) error = m_state.MailboxFile.holdPresence();
    // Lines from other machines are read as soon as the server has them,
    // not when this machine's client next asks it.
    if (error == kOk) m_state.MailboxFile.followAppends();
    // The personal mailbox, which only this account may write, shows that
    // this copy has a window on the channel: that is what makes its orders
    // from here believed. Without the mark the window works all the same,
    // only its orders are not obeyed.
    if (error == kOk && m_signOn.personalMailbox.markChannel(m_state.ChannelDir) == kOk) {
        m_channelMarked = true;
    }
    if (error != kOk) {
        m_port.ShowMessage("I can't join that channel...", "Quorvel - Error joining channel",
                           MessageIcon::Critical, MessageButtons::Ok);
        Leave();
        return JoinOutcome::MailboxFailed;
    }

    m_control.SetBeepOnPing(ReadBeepOnPing(m_signOn.personalSettingsFile));
    m_joined = true;
    m_members.ForgetSum();
    NamesTick();
    return JoinOutcome::Joined;
}

bool ChannelWindow::InfoTick() {
    // A timer that fires once more after leaving must not bring back the
    // information files of a channel that has just been removed.
    if (m_left) return false;
    const EntryStamper data(DataPath{m_signOn.dataDir, ""});
    const InfoLook look =
        m_infoTicks++ % kInfoFileLookEvery == 0 ? InfoLook::Files : InfoLook::DirectoryFirst;
    const ChannelInfoReading reading = m_infoCache.Read(data, m_signOn.dataDir, m_state.ChannelDir,
                                                        std::chrono::steady_clock::now(), look);
    m_infoCache.EndScan();
    // A file another copy holds at this moment says nothing; the next tick
    // reads it again.
    if (!reading.longNameHeld) m_state.LongName = reading.info.longName;
    if (!reading.infoHeld) {
        // The first reading is the topic the window opens with; a later
        // change is news to whoever is in the channel.
        if (m_infoRead && reading.info.topic != m_state.Topic) {
            ShowLine(std::string(kTopicMark) + (reading.info.topic.empty()
                                                    ? std::string("The topic was cleared")
                                                    : "The topic is now: " + reading.info.topic));
        }
        m_infoRead = true;
        m_state.Topic = reading.info.topic;
        m_state.ScrambledPassword = reading.info.scrambledPassword;
        if (reading.privateFlagRead) m_state.PrivateFlag = reading.info.privateFlag;
    }

    std::string caption = m_state.LongName + ": " + m_state.Topic;
    if (m_state.PrivateFlag != 0) caption += " (private)";
    if (caption == m_caption) return false;
    m_caption = caption;
    return true;
}

bool ChannelWindow::NamesTick() {
    // A timer that fires once more after leaving must not write to the
    // mailboxes of a channel this window is no longer in.
    if (m_left) return false;
    const bool rebuilt = m_members.Refresh(m_port.SteadyNow());
    for (const std::string& line : m_members.TakeMovements()) ShowLine(line);
    return rebuilt;
}

ReceiveOutcome ChannelWindow::ReceiveTick() {
    // Also a tick that returns at once says nothing waits: the run of a
    // modal's nested event loop must not start a chain of runs of its own.
    m_recordsWaiting = false;
    // A modal of this very loop runs a nested event loop in which the timer
    // fires again; the inner tick must neither read past a KICK whose notice
    // is still up nor read a record the outer tick is handling.
    if (m_receiving || !m_joined) return ReceiveOutcome::None;
    ReceiveGuard guard(m_receiving);
    MessageRun run(m_messages);
    // A revalidation that fails only leaves a network client's view as it
    // was: what it hides is read on a later tick, as without the lock.
    static_cast<void>(m_state.MailboxFile.revalidate());

    ReceiveOutcome outcome = ReceiveOutcome::None;
    const std::chrono::steady_clock::time_point started = m_port.SteadyNow();
    int read = 0;
    // A zero-length record carries nothing; passing over it within the tick
    // keeps a run of them from holding back what follows by a tick each.
    while (std::optional<std::string> record = ReadNextRecord(m_state.MailboxFile)) {
        if (!record->empty()) {
            // More is likely to follow while a conversation goes on.
            m_pace.NoteTraffic(started);
            if (!HandleRecord(*record, outcome)) break;
            // The window may have left while a modal of this tick was up (the
            // system ending the program); nothing more is read then.
            if (m_left) return ReceiveOutcome::None;
        }
        // The rest stays in the file, from where the next run goes on.
        if (++read >= kReceiveSliceRecords || m_port.SteadyNow() - started >= kReceiveSliceTime) {
            m_recordsWaiting = true;
            break;
        }
    }
    return outcome;
}

bool ChannelWindow::LookAtMailbox() {
    // The receive tick of a modal still up goes on reading once it returns.
    if (m_receiving || !m_joined || m_left) return false;
    return m_pace.Looked(m_state.MailboxFile.serverSize(), m_state.MailboxFile.position());
}

bool ChannelWindow::HandleRecord(const std::string& record, ReceiveOutcome& outcome) {
    if (record.front() != kEsc) {
        if (record.find(kRenameAnnouncementWords) != std::string::npos) {
            m_members.LookAtEveryHeader();
        }
        ShowLine(record);
        m_attention.NoteArrival(
            ClassifyArrivedLine(VisibleText(record), m_signOn.nickname, m_signOn.encoding),
            VisibleText(record));
        return true;
    }
    std::optional<ControlMessage> message = SplitControlMessage(record);
    if (!message) return true;
    // The lines gathered so far are drawn before a modal of this message
    // covers the window, and its own lines are drawn as they come.
    m_messages.EndRun();
    const bool goOn = m_control.Handle(*message, outcome);
    if (m_control.TakePinged()) {
        m_attention.NoteArrival(Attention::Ping, m_lastShownLine);
    }
    m_messages.BeginRun();
    return goOn;
}

bool ChannelWindow::QueryClose(bool systemEnding) {
    // The system takes the program away whatever a window answers; refusing
    // would only leave this copy's files behind.
    if (systemEnding) return true;
    if (!ClosesWindow(m_control.highestKick()) && m_control.withheld()) {
        m_port.ShowMessage("You cannot quit the channel, you are withheld.", "Quorvel - Withheld",
                           MessageIcon::Critical, MessageButtons::Ok);
        return false;
    }
    return true;
}

bool ChannelWindow::RequestClose() {
    if (m_left) return true;
    // When the main window unloads, every window has been asked already.
    if (!m_host.ProgramClosing()) {
        const bool mayClose = QueryClose(false);
        if (!mayClose && !m_host.ProgramClosing() && !ClosesWindow(m_control.highestKick())) {
            return false;
        }
    }
    Leave();
    return true;
}

bool ChannelWindow::QueryUnload(bool systemEnding) { return m_left || QueryClose(systemEnding); }

void ChannelWindow::Leave() {
    if (m_left) return;
    m_left = true;
    m_joined = false;
    if (m_channelMarked) m_signOn.personalMailbox.unmarkChannel(m_state.ChannelDir);
    m_channelMarked = false;
    m_state.MailboxFile.close();
    if (m_mailboxCreated) {
        const DataPath mailbox{m_signOn.dataDir, m_state.MailboxPath};
        // A mailbox some other program keeps open for good stays behind; its
        // name is this window's only, and the channel then stays as well.
        static_cast<void>(RetryWhileInUse(m_port, [&] { return DeleteFile(mailbox); }));
    }
    // The last member out takes the channel with him; the channel that
    // stays keeps the name and topic this window last read.
    RemoveChannelIfEmpty(m_signOn.dataDir, m_state.ChannelDir,
                         ChannelInfo{m_state.LongName, m_state.Topic, m_state.ScrambledPassword,
                                     m_state.PrivateFlag},
                         m_port);
}

}  // namespace quorvel
