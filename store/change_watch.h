#pragma once

// Runs a window's tick soon after a file or directory it reads changes, so a
// delivered line or a new member shows at once instead of at the next timer
// tick. The window's timer stays all the same: the kernel reports only the
// writes made on this machine (a copy on another machine writing to the
// file server is seen by the timer alone), and a watch can fail to be set
// or lose events when its queue overflows.
//
// A burst of changes is coalesced into one run, and a run never starts
// while another run of the same tick is on the stack (a modal of the tick
// runs a nested event loop): a change seen meanwhile is run once that tick
// has returned.

#include <QObject>
#include <functional>
#include <string>

class QSocketNotifier;
class QTimer;

namespace quorvel {

enum class WatchKind {
    // A file's contents: records appended to a mailbox.
    Contents,
    // A directory's names: files and directories made, removed or renamed.
    Names,
    // A directory's names and the contents of the files directly in it.
    NamesAndContents,
};

class ChangeWatch : public QObject {
    Q_OBJECT

  public:
    // tick is the same work the window's timer does; it must take a Run.
    ChangeWatch(std::function<void()> tick, QObject* parent);
    ~ChangeWatch() override;
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    // False when the path cannot be watched (no descriptor left, the watch
    // limit reached, the path gone); the window's timer then carries on
    // alone, as it does on a file server.
    [[nodiscard]] bool Watch(const std::string& nativePath, WatchKind kind);
    bool watching() const { return m_watches > 0; }
    // No more runs: the window has left what it watched.
    void Stop();

    // Held by the tick for the whole of its work, whether a timer, a change
    // or a direct call started it. A tick that finds another one of its
    // kind on the stack must do nothing (entered() is false); the change
    // is then run once the outer one has returned.
    class Run {
      public:
        explicit Run(ChangeWatch& watch);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
        bool entered() const { return m_entered; }

      private:
        ChangeWatch& m_watch;
        bool m_entered;
    };

  private:
    void ReadEvents();
    void RunSoon();

    std::function<void()> m_tick;
    int m_fd = -1;
    int m_watches = 0;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_soon = nullptr;
    bool m_stopped = false;
    bool m_running = false;
    bool m_changedWhileRunning = false;
};

}  // namespace quorvel
