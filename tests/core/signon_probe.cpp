// A copy of the sign-on engine in a process of its own, for races and crashes.
// Usage: signon_probe <program dir> <login> <nickname>
// Waits for one line on stdin ("go"), signs on (a refused name cancels the
// prompt that follows), prints "won" or "lost", then waits for stdin to close
// and signs off.
#include <iostream>
#include <string>

#include "core/session/signon.h"
#include "tests/support/fake_port.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    std::string go;
    std::getline(std::cin, go);
    quorvel::test::FakePort port;
    quorvel::SignOnState state;
    std::string login = argv[2];
    quorvel::SignOnInputs inputs{argv[1], argv[3], {"Win32", [login] {
                                                        return quorvel::NetUser{login, "Default"};
                                                    }}};
    auto outcome = quorvel::SignOn(inputs, port, state);
    std::cout << (outcome == quorvel::SignOnOutcome::SignedOn ? "won" : "lost") << std::endl;
    std::string rest;
    while (std::getline(std::cin, rest)) {
    }
    quorvel::SignOff(state, port);
    return 0;
}
