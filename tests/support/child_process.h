#pragma once

// A child process with a pipe to its stdin and one from its stdout, for tests
// that need a second copy as a real process.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvel::test {

class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& extraEnvironment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void WriteLine(const std::string& line);
    // Reads one line from the child's stdout; empty at end of output.
    std::string ReadLine();
    void CloseInput();
    void Kill(int signal);
    // Waits for the child to end; gives its exit status (or 128 + signal).
    int Wait();
    pid_t pid() const { return m_pid; }

  private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    bool m_waited = false;
    int m_status = 0;
};

// Forks count processes that all start their work at the same moment (so
// they really race each other) and waits for them. work gets the process's
// index and says whether it went right. Gives how many processes failed.
int RaceInChildren(int count, const std::function<bool(int index)>& work);

// The program and helper-program directory of the build tree.
std::string BinDir();

}  // namespace quorvel::test
