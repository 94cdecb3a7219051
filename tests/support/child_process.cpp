#include "tests/support/child_process.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace quorvel::test {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& extraEnvironment) {
    std::array<int, 2> toChild{};
    std::array<int, 2> fromChild{};
    // Close-on-exec, so a later child never inherits this one's pipe ends and
    // keeps its input open.
    if (pipe2(toChild.data(), O_CLOEXEC) != 0 || pipe2(fromChild.data(), O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    m_pid = fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        for (const auto& variable : extraEnvironment) putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execve(program.c_str(), argv.data(), environ);
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
}

ChildProcess::~ChildProcess() {
    CloseInput();
    if (m_out >= 0) close(m_out);
    if (!m_waited && m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

void ChildProcess::WriteLine(const std::string& line) {
    std::string text = line + "\n";
    if (m_in < 0) return;
    // A child may die before it reads what it is given (some are killed at
    // their first call): the write must then fail, not end the test with
    // SIGPIPE. The signal is held back for this thread and taken away if
    // the write raised it, so nothing else in the process changes.
    sigset_t pipeOnly;
    sigset_t before;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &before);
    const bool failed = write(m_in, text.data(), text.size()) < 0;
    if (failed && errno == EPIPE) {
        const timespec none{0, 0};
        sigtimedwait(&pipeOnly, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (failed) CloseInput();
}

std::string ChildProcess::ReadLine() {
    std::string line;
    char c = 0;
    while (m_out >= 0 && read(m_out, &c, 1) == 1) {
        if (c == '\n') return line;
        line += c;
    }
    return line;
}

void ChildProcess::CloseInput() {
    if (m_in >= 0) close(m_in);
    m_in = -1;
}

void ChildProcess::Kill(int signal) { kill(m_pid, signal); }

int ChildProcess::Wait() {
    if (!m_waited) {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m_waited = true;
    }
    return m_status;
}

int RaceInChildren(int count, const std::function<bool(int index)>& work) {
    std::array<int, 2> go{};
    if (pipe(go.data()) != 0) return count;
    std::vector<pid_t> children;
    for (int index = 0; index < count; ++index) {
        pid_t pid = fork();
        if (pid == 0) {
            ::close(go[1]);
            // The start signal is the parent closing its end of the pipe.
            char c;
            while (read(go[0], &c, 1) > 0) {
            }
            _exit(work(index) ? 0 : 1);
        }
        if (pid > 0) children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    int failed = count - static_cast<int>(children.size());
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    return failed;
}

std::string BinDir() {
#ifdef QUORVEL_BIN_DIR
    return QUORVEL_BIN_DIR;
#else
    return ".";
#endif
}

}  // namespace quorvel::test
