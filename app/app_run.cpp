#include "app/app_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include "app/app_font_warm_up.h"
#include "channel/ui/channel_windows.h"
#include "core/session/ending_signal.h"
#include "core/session/signon.h"
#include "core/settings/command_line.h"
#include "core/text/texts.h"
#include "core/ui/codec.h"
#include "core/ui/program_icon.h"
#include "core/ui/qt_user_port.h"
#include "dialogs/ui/qt_member_dialogs.h"
#include "dialogs/ui/rights_form.h"
#include "frame/ui/chat_mdi_form.h"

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

bool InstallSignalHandlers() {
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

// The nickname in the chat's own character set; the command line comes in
// the system's.
std::string ChatBytes(const std::string& localText, TextEncoding encoding) {
    return ToBytes(
        QString::fromLocal8Bit(localText.data(), static_cast<qsizetype>(localText.size())),
        encoding);
}

// The user's configuration directory, then the system's (~/.config, /etc/xdg).
std::vector<std::string> ConfigDirectories() {
    std::vector<std::string> dirs;
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        dirs.push_back(QFile::encodeName(dir).toStdString());
    }
    return dirs;
}

// Help, the version and a refused line end the program before anything
// else; the status to end with, or no value to go on.
std::optional<int> AnswerAtOnce(const CommandLine& line, const std::string& program,
                                const std::string& platformLabel) {
    auto print = [](std::FILE* stream, const std::string& text) {
        const bool written = std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0;
        return written ? 0 : 1;
    };
    switch (line.action) {
        case CommandAction::Help:
            return print(stdout, UsageText(program));
        case CommandAction::Version:
            return print(stdout, VersionText(program, platformLabel));
        case CommandAction::Refuse:
            // Nothing useful is left to do when even this cannot be written.
            static_cast<void>(print(stderr, program + ": " + line.complaint + "\nTry '" + program +
                                                " --help' for more.\n"));
            return 2;
        case CommandAction::Run:
            break;
    }
    return std::nullopt;
}

std::string ProgramName(const char* argv0) {
    std::string name = argv0 != nullptr ? argv0 : "quorvel";
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The toolkit gets the program's name and its own options, nothing else; it
// keeps pointers into these for as long as it runs.
struct ToolkitArguments {
    ToolkitArguments(std::string programWord, const std::vector<std::string>& options)
        : words{std::move(programWord)} {
        words.insert(words.end(), options.begin(), options.end());
        argv.reserve(words.size() + 1);
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        argc = static_cast<int>(words.size());
    }
    ToolkitArguments(const ToolkitArguments&) = delete;
    ToolkitArguments& operator=(const ToolkitArguments&) = delete;
    ToolkitArguments(ToolkitArguments&&) = delete;
    ToolkitArguments& operator=(ToolkitArguments&&) = delete;
    ~ToolkitArguments() = default;

    std::vector<std::string> words;
    std::vector<char*> argv;
    int argc = 0;
};

void PrepareApplication() {
    QApplication::setApplicationName(kProgramName);
    // The sign-on prompts come before any window of the program's own.
    QApplication::setWindowIcon(ProgramIcon());
    // The program ends through sign-off alone, never because the last
    // sign-on dialog happened to close.
    QApplication::setQuitOnLastWindowClosed(false);
}

// The system may end the program at any moment, also while sign-on still
// asks its questions; EndingSignals says what each signal does then. No
// notifier when the signals cannot be watched.
std::unique_ptr<QSocketNotifier> WatchEndingSignals(EndingSignals& ending, ChatMDIForm*& mainWindow,
                                                    const SignOnState& state) {
    if (!InstallSignalHandlers()) return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [&ending, &mainWindow, &state] {
        DrainSignalPipe();
        const SignalAct act = ending.Take(mainWindow != nullptr, state.HoldsNickname());
        if (act == SignalAct::EndAtOnce) std::_Exit(0);
        // Wait needs nothing more: sign-on asks EndAfterSignOn when it returns.
        if (act == SignalAct::Unload && mainWindow != nullptr) mainWindow->UnloadMainWindow(true);
    });
    return notifier;
}

// The windows of a signed-on copy, up until the event loop ends.
int RunSignedOn(QApplication& application, SignOnState& state, QtUserPort& port,
                ChatMDIForm*& mainWindow, FontDatabaseWarmUp& fonts) {
    ChatMDIForm main(state, port);
    QtMemberDialogs memberDialogs(main, state.encoding);
    RightsFormOpener rightsEditor(main);
    ChannelWindows channelWindows(main, memberDialogs);
    BuildFirstWindows(main, channelWindows, fonts);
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
    const int status = QApplication::exec();
    mainWindow = nullptr;
    return status;
}

}  // namespace

int RunQuorvel(int argc, char** argv, Platform platform) {
    // Read before the toolkit sees the line: it would take its options out of
    // the nickname's words as well, and --help must answer without a screen.
    const std::string program = ProgramName(argc > 0 ? argv[0] : nullptr);
    const CommandLine line =
        ParseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (auto status = AnswerAtOnce(line, program, platform.label)) return *status;
    ToolkitArguments toolkit(argc > 0 ? std::string(argv[0]) : program, line.toolkitOptions);
    QApplication application(toolkit.argc, toolkit.argv.data());
    // Started only now: beside the toolkit's own start it slowed both.
    FontDatabaseWarmUp fonts;
    PrepareApplication();

    QtUserPort port;
    SignOnState state;
    ChatMDIForm* mainWindow = nullptr;
    EndingSignals ending;
    const std::unique_ptr<QSocketNotifier> notifier = WatchEndingSignals(ending, mainWindow, state);

    SignOnInputs inputs{ProgramDirectory(), ChatBytes(line.nickname, TextEncoding::kWindows1252),
                        std::move(platform), ConfigDirectories(),
                        [nickname = line.nickname](TextEncoding encoding) {
                            return ChatBytes(nickname, encoding);
                        }};
    if (SignOn(inputs, port, state) != SignOnOutcome::SignedOn) return 0;
    if (ending.EndAfterSignOn()) {
        SignOff(state, port);
        return 0;
    }
    return RunSignedOn(application, state, port, mainWindow, fonts);
}

}  // namespace quorvel
