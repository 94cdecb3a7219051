// What a delivery costs, and what concurrent deliveries from two mounts of
// one share leave in the mailbox. Run by tools/bench over the store as it is
// and as it was, on a local disk and on a distributed file system.
//
//   quorvel_append cost DATADIR MAILBOX SAMPLES   one delivery after another
//   quorvel_append race DATA_A DATA_B MAILBOX FILE WRITERS RECORDS
//                                  writers on two mounts, then the file checked
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/figures.h"
#include "store/store.h"

namespace quorvel {
namespace {

using bench::NowUs;
using bench::Percentile;

// "W<writer> S<sequence> ..." gives both numbers.
bool ParseName(std::string_view text, int& writer, int& sequence) {
    if (!text.starts_with('W')) return false;
    const char* end = text.data() + text.size();
    auto [afterWriter, writerError] = std::from_chars(text.data() + 1, end, writer);
    if (writerError != std::errc() || end - afterWriter < 3 || afterWriter[0] != ' ' ||
        afterWriter[1] != 'S') {
        return false;
    }
    auto [afterSequence, sequenceError] = std::from_chars(afterWriter + 2, end, sequence);
    return sequenceError == std::errc() && afterSequence < end && *afterSequence == ' ' &&
           writer >= 0 && sequence >= 0;
}

// What one delivery costs: samples records of 100 characters delivered one
// after another to one mailbox; prints p50 and p90 in microseconds.
int Cost(const std::string& dataDir, const std::string& mailbox, int samples) {
    std::vector<double> took;
    took.reserve(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        const std::int64_t start = NowUs();
        if (!DeliverRecord(dataDir, mailbox, std::string(100, 'c')).error.ok()) return 1;
        took.push_back(static_cast<double>(NowUs() - start));
    }
    std::printf("%.0f %.0f\n", Percentile(took, 0.5), Percentile(took, 0.9));
    return 0;
}

// The text writer sends as its record number sequence: who and which, then
// padding that follows from both, 12 to 255 characters in all.
std::string RaceText(int writer, int sequence) {
    std::string text = "W" + std::to_string(writer) + " S" + std::to_string(sequence) + " ";
    const std::size_t length = 12 + static_cast<std::size_t>(writer * 131 + sequence * 17) % 244;
    while (text.size() < length) {
        text.push_back(static_cast<char>('a' + (writer + sequence + text.size()) % 26));
    }
    return text;
}

// writers processes, half delivering through each of two mounts of one
// share, records each into one mailbox; then the file as the server holds
// it (file) is read and every record checked. Prints what was reported
// delivered, what is there whole, what is garbage and what is lost.
int Race(const std::string& dataA, const std::string& dataB, const std::string& mailbox,
         const std::string& file, int writers, int records) {
    std::array<int, 2> done{};
    if (pipe(done.data()) != 0) return 1;
    std::vector<pid_t> children;
    for (int writer = 0; writer < writers; ++writer) {
        const pid_t child = fork();
        if (child == 0) {
            close(done[0]);
            int delivered = 0;
            const std::string& data = writer % 2 == 0 ? dataA : dataB;
            for (int sequence = 0; sequence < records; ++sequence) {
                if (DeliverRecord(data, mailbox, RaceText(writer, sequence)).delivered()) {
                    ++delivered;
                }
            }
            const std::string count = std::to_string(delivered) + "\n";
            // A count that cannot reach the parent would read as nothing delivered.
            _exit(write(done[1], count.data(), count.size()) == static_cast<ssize_t>(count.size())
                      ? 0
                      : 1);
        }
        children.push_back(child);
    }
    close(done[1]);
    for (const pid_t child : children) waitpid(child, nullptr, 0);
    std::string said;
    std::array<char, 256> chunk{};
    for (ssize_t got = 0; (got = read(done[0], chunk.data(), chunk.size())) > 0;) {
        said.append(chunk.data(), static_cast<std::size_t>(got));
    }
    close(done[0]);
    long delivered = 0;
    for (std::size_t at = 0; at < said.size();) {
        const std::size_t end = said.find('\n', at);
        delivered += std::stol(said.substr(at, end - at));
        at = end + 1;
    }
    FileHandle box;
    if (!OpenFile(file, OpenMode::SharedRead, box).ok()) return 1;
    std::vector<std::vector<bool>> seen(static_cast<std::size_t>(writers),
                                        std::vector<bool>(static_cast<std::size_t>(records)));
    long whole = 0;
    long garbage = 0;
    while (std::optional<std::string> text = ReadNextRecord(box)) {
        int writer = -1;
        int sequence = -1;
        const bool named =
            ParseName(*text, writer, sequence) && writer < writers && sequence < records;
        if (!named || *text != RaceText(writer, sequence) ||
            seen[static_cast<std::size_t>(writer)][static_cast<std::size_t>(sequence)]) {
            ++garbage;
            continue;
        }
        seen[static_cast<std::size_t>(writer)][static_cast<std::size_t>(sequence)] = true;
        ++whole;
    }
    std::printf("%ld %ld %ld %ld\n", delivered, whole, garbage, delivered - whole);
    return 0;
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "cost" && argc == 5) return quorvel::Cost(argv[2], argv[3], std::stoi(argv[4]));
    if (mode == "race" && argc == 8) {
        return quorvel::Race(argv[2], argv[3], argv[4], argv[5], std::stoi(argv[6]),
                             std::stoi(argv[7]));
    }
    static_cast<void>(std::fprintf(
        stderr, "usage: %s cost DATADIR MAILBOX SAMPLES | race A B MAILBOX FILE WRITERS RECORDS\n",
        argv[0]));
    return 2;
}
