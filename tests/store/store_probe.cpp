// A second copy for the store tests: store_probe <path> <mode number>
// opens path in that mode, says "held" (or "error <number>") on stdout and
// keeps the file until a line arrives on stdin or stdin closes.

#include <iostream>
#include <optional>
#include <string>

#include "store/store.h"
#include "tests/support/number_text.h"

int main(int argc, char** argv) {
    const std::optional<int> modeNumber =
        argc == 3 ? quorvel::test::WholeNumber<int>(argv[2]) : std::nullopt;
    if (!modeNumber) {
        std::cerr << "usage: store_probe <path> <mode number>\n";
        return 2;
    }
    auto mode = static_cast<quorvel::OpenMode>(*modeNumber);
    quorvel::FileHandle file;
    const quorvel::StoreResult error = quorvel::OpenFile(argv[1], mode, file);
    if (error == quorvel::kOk) {
        std::cout << "held" << std::endl;
    } else {
        std::cout << "error " << error << std::endl;
    }
    std::string line;
    std::getline(std::cin, line);
    return error == quorvel::kOk ? 0 : 1;
}
