#include "store/change_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace quorvel {

namespace {

std::uint32_t MaskOf(WatchKind kind) {
    constexpr std::uint32_t names =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
    switch (kind) {
        case WatchKind::Contents:
            return IN_MODIFY;
        case WatchKind::Names:
            return names;
        case WatchKind::NamesAndContents:
            return names | IN_MODIFY;
    }
    return IN_MODIFY;
}

}  // namespace

ChangeWatch::ChangeWatch(std::function<void()> tick, QObject* parent)
    : QObject(parent), m_tick(std::move(tick)) {
    // A zero interval runs the tick once control is back in the event loop,
    // after every change already queued has been read: one run for a burst.
    m_soon = new QTimer(this);
    m_soon->setSingleShot(true);
    m_soon->setInterval(0);
    connect(m_soon, &QTimer::timeout, this, [this] {
        if (!m_stopped && m_tick) m_tick();
    });
}

ChangeWatch::~ChangeWatch() { Stop(); }

bool ChangeWatch::Watch(const std::string& nativePath, WatchKind kind) {
    if (m_stopped) return false;
    if (m_fd < 0) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0) return false;
        m_notifier = new QSocketNotifier(static_cast<qintptr>(m_fd), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ChangeWatch::ReadEvents);
    }
    if (inotify_add_watch(m_fd, nativePath.c_str(), MaskOf(kind)) < 0) return false;
    ++m_watches;
    return true;
}

void ChangeWatch::Stop() {
    m_stopped = true;
    m_soon->stop();
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_watches = 0;
}

void ChangeWatch::ReadEvents() {
    // What changed does not matter, only that something did: the tick reads
    // everything again. An overflowed queue (IN_Q_OVERFLOW) lost changes,
    // which is one more reason to run it.
    alignas(inotify_event) std::array<char, 4096> buffer{};
    bool changed = false;
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer.data(), buffer.size());
        if (got <= 0) {
            if (got < 0 && errno == EINTR) continue;
            break;
        }
        std::size_t at = 0;
        while (at + sizeof(inotify_event) <= static_cast<std::size_t>(got)) {
            inotify_event event{};
            std::copy_n(buffer.data() + at, sizeof(event), reinterpret_cast<char*>(&event));
            // A watch that went with its file says nothing about new records.
            if ((event.mask & IN_IGNORED) == 0) changed = true;
            at += sizeof(inotify_event) + event.len;
        }
    }
    if (changed) RunSoon();
}

void ChangeWatch::RunSoon() {
    if (m_stopped) return;
    if (m_running) {
        m_changedWhileRunning = true;
        return;
    }
    if (!m_soon->isActive()) m_soon->start();
}

ChangeWatch::Run::Run(ChangeWatch& watch) : m_watch(watch), m_entered(!watch.m_running) {
    if (m_entered) {
        m_watch.m_running = true;
        // The timer's tick does the work a pending change would.
        m_watch.m_soon->stop();
    } else {
        m_watch.m_changedWhileRunning = true;
    }
}

ChangeWatch::Run::~Run() {
    if (!m_entered) return;
    m_watch.m_running = false;
    if (std::exchange(m_watch.m_changedWhileRunning, false)) m_watch.RunSoon();
}

}  // namespace quorvel
