#include "app/app_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>

#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include "channel/ui/channel_windows.h"
#include "core/signon.h"
#include "core/ui/chat_mdi_form.h"
#include "core/ui/codec.h"
#include "core/ui/program_icon.h"
#include "core/ui/qt_user_port.h"
#include "dialogs/ui/fonts_form.h"
#include "dialogs/ui/qt_member_dialogs.h"
#include "dialogs/ui/rights_form.h"
#include "lobby/ui/chan_form.h"

namespace quorvel {

namespace {

// A signal arrives at any moment; its handler only writes one byte here, and
// the event loop picks it up and ends the program as the system would.
std::array<int, 2> g_signalPipe{-1, -1};

void NoteEndingSignal(int /*signal*/) {
    int savedErrno = errno;
    char byte = 1;
    [[maybe_unused]] ssize_t written = write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

bool WatchEndingSignals() {
    // Non-blocking at both ends: a burst of signals can never stall the
    // handler, and draining stops when the pipe is empty.
    if (pipe2(g_signalPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = NoteEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
    return true;
}

void DrainSignalPipe() {
    std::array<char, 16> bytes{};
    while (read(g_signalPipe[0], bytes.data(), bytes.size()) > 0) {
    }
}

std::string ProgramDirectory() {
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
}

// The whole argument text: the words after the program name, each in the
// chat's own character set, with one space between them.
std::string CommandLine() {
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();
    return ToBytes(arguments.join(' '));
}

}  // namespace

int RunQuorvel(int argc, char** argv, Platform platform) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quorvel");
    // The sign-on prompts come before any window of the program's own.
    QApplication::setWindowIcon(ProgramIcon());
    // The program ends through sign-off alone, never because the last
    // sign-on dialog happened to close.
    QApplication::setQuitOnLastWindowClosed(false);

    QtUserPort port;
    SignOnState state;
    // The system may end the program at any moment, also while sign-on still
    // asks its questions. Before the nickname is claimed nothing has been
    // written, so the program simply ends; once it is claimed, the ending
    // waits until sign-on is through and then signs off, so the mailbox is
    // never left behind.
    ChatMDIForm* mainWindow = nullptr;
    bool endRequested = false;
    std::unique_ptr<QSocketNotifier> notifier;
    if (WatchEndingSignals()) {
        notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [&] {
            DrainSignalPipe();
            if (mainWindow != nullptr) {
                mainWindow->UnloadMainWindow(true);
            } else if (!state.personalMailbox.isOpen()) {
                std::_Exit(0);
            } else {
                endRequested = true;
            }
        });
    }

    SignOnInputs inputs{ProgramDirectory(), CommandLine(), std::move(platform)};
    if (SignOn(inputs, port, state) != SignOnOutcome::SignedOn) return 0;
    if (endRequested) {
        SignOff(state, port);
        return 0;
    }

    ChatMDIForm main(state, port);
    QtMemberDialogs memberDialogs(main);
    RightsFormOpener rightsEditor(main);
    ChannelWindows channelWindows(main, memberDialogs);
    // Loaded hidden before any window opens, which all copy their fonts
    // from it; the main window owns it until sign-off.
    main.SetFontWindow(new FontsForm(main, channelWindows));
    auto* channelList = new ChanForm(main, channelWindows.Registry());
    main.AddChild(channelList);
    main.SetChannelList(channelList);
    // A signal that came while the windows were being built waits in the
    // pipe and is taken up by the first turn of the event loop.
    mainWindow = &main;

#if QT_CONFIG(sessionmanager)
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &main,
                     [&main](QSessionManager& manager) {
                         if (!main.UnloadMainWindow(true) && manager.allowsInteraction()) {
                             manager.cancel();
                         }
                     });
#endif
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &main,
                     [&main] { main.UnloadMainWindow(true); });

    main.PlaceAndShow();
    int status = QApplication::exec();
    mainWindow = nullptr;
    return status;
}

}  // namespace quorvel
