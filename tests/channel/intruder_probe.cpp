// A process of another account that can write the share and does its best
// to pass for a signed-on right holder.
// Usage: intruder_probe <data dir> <uid>
// Becomes the account uid (it is started as root), says "ready" (or
// "unreachable" when that account cannot reach the data directory at all),
// then does one thing per line of stdin and tells how it went:
//   hold <path> [<channel dir>]  opens the file with all the access it gets
//                                and takes every lock a signed-on copy
//                                takes there: "held rw" or "held ro"
//   rename <from> <to>           renames a file: "ok"
//   header <path> <user name>    writes a personal mailbox's two records at
//                                the start of the file, making it when it
//                                is missing: "ok"
//   create <path>                makes an empty file: "ok"
//   keep <path>                  opens the file for writing, taking no lock,
//                                and keeps it open: "ok"
// Any failure is "failed <error>". Paths are below the data directory, in
// the backslash form that records carry. Everything held stays held until
// stdin closes.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "store/store.h"
#include "tests/support/number_text.h"

namespace {

std::string Native(const std::string& dataDir, std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return dataDir + path;
}

std::string Failed(int error) { return "failed " + quorvel::StoreResult(error).name(); }

std::string Hold(const std::string& dataDir, const std::string& path, const std::string& channel,
                 std::deque<quorvel::FileHandle>& held) {
    quorvel::FileHandle file;
    const quorvel::DataPath place{dataDir, path};
    bool writable = true;
    if (OpenFile(place, quorvel::OpenMode::SharedReadWriteNoCreate, file) != quorvel::kOk) {
        writable = false;
        const quorvel::StoreResult error = OpenFile(place, quorvel::OpenMode::SharedRead, file);
        if (error != quorvel::kOk) return "failed " + error.name();
    }
    // Whatever the open allows: a write lock needs write access.
    static_cast<void>(file.holdPresence());
    if (!channel.empty()) static_cast<void>(file.markChannel(channel));
    held.push_back(std::move(file));
    return writable ? "held rw" : "held ro";
}

std::string Header(const std::string& dataDir, const std::string& path,
                   const std::string& userName) {
    const int fd = open(Native(dataDir, path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return Failed(errno);
    std::string bytes;
    for (const std::string& text : {userName, std::string("Mallory")}) {
        bytes += static_cast<char>(static_cast<unsigned char>(text.size()));
        bytes += text;
    }
    const bool wrote =
        pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    const int error = errno;
    close(fd);
    return wrote ? "ok" : Failed(error);
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<uid_t> uid =
        argc == 3 ? quorvel::test::WholeNumber<uid_t>(argv[2]) : std::nullopt;
    if (!uid) {
        std::cerr << "usage: intruder_probe <data dir> <uid>\n";
        return 2;
    }
    if (setgroups(0, nullptr) != 0 || setresgid(*uid, *uid, *uid) != 0 ||
        setresuid(*uid, *uid, *uid) != 0) {
        std::cerr << "cannot become uid " << *uid << "\n";
        return 2;
    }
    // Everything it makes is open to everybody, as a careless or hostile
    // user's files are.
    umask(0);
    const std::string dataDir = argv[1];
    if (access(dataDir.c_str(), R_OK | W_OK | X_OK) != 0) {
        std::cout << "unreachable" << std::endl;
        return 0;
    }
    std::cout << "ready" << std::endl;

    std::deque<quorvel::FileHandle> held;
    std::deque<int> kept;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        std::string first;
        std::string second;
        words >> command >> first;
        std::getline(words >> std::ws, second);
        std::string answer;
        if (command == "hold") {
            answer = Hold(dataDir, first, second, held);
        } else if (command == "rename") {
            answer = rename(Native(dataDir, first).c_str(), Native(dataDir, second).c_str()) == 0
                         ? "ok"
                         : Failed(errno);
        } else if (command == "create") {
            const int fd =
                open(Native(dataDir, first).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            answer = fd >= 0 ? "ok" : Failed(errno);
            if (fd >= 0) close(fd);
        } else if (command == "keep") {
            const int fd = open(Native(dataDir, first).c_str(), O_RDWR | O_CLOEXEC);
            answer = fd >= 0 ? "ok" : Failed(errno);
            if (fd >= 0) kept.push_back(fd);
        } else if (command == "header") {
            answer = Header(dataDir, first, second);
        } else {
            answer = "failed unknown";
        }
        std::cout << answer << std::endl;
    }
    return 0;
}
