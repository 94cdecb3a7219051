// A second copy for the store tests: store_probe <path> <mode number>
// opens path in that mode, says "held" (or "error <number>") on stdout and
// keeps the file until a line arrives on stdin or stdin closes.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/store.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: store_probe <path> <mode number>\n");
        return 2;
    }
    auto mode = static_cast<quorvel::OpenMode>(std::atoi(argv[2]));
    quorvel::FileHandle file;
    int error = quorvel::OpenFile(argv[1], mode, file);
    if (error == quorvel::kOk) {
        std::printf("held\n");
    } else {
        std::printf("error %d\n", error);
    }
    std::fflush(stdout);
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') {
    }
    return error == quorvel::kOk ? 0 : 1;
}
