// A deliverer in a process of its own, to be killed in the middle of its work.
// Usage: append_probe <data dir> <mailbox> <writer> <life>
// Delivers one record to the mailbox for every byte that arrives on stdin and
// says the record's sequence number on stdout once the delivery came back.
// Ends when stdin closes.
//
// Each record says who wrote it and carries a checksum over all of it (see
// AppendProbeText), so a reader tells a whole record from garbage. Records
// are long, so that one in every sixteen or so straddles a page boundary of
// the file, where a kill can cut its write in two.

#include <unistd.h>

#include <iostream>
#include <optional>
#include <random>
#include <string>

#include "store/store.h"
#include "tests/store/append_probe_text.h"
#include "tests/support/number_text.h"

int main(int argc, char** argv) {
    const std::optional<int> writerArgument =
        argc == 5 ? quorvel::test::WholeNumber<int>(argv[3]) : std::nullopt;
    const std::optional<int> lifeArgument =
        argc == 5 ? quorvel::test::WholeNumber<int>(argv[4]) : std::nullopt;
    if (!writerArgument || !lifeArgument) {
        std::cerr << "usage: append_probe <data dir> <mailbox> <writer> <life>\n";
        return 2;
    }
    const std::string dataDir = argv[1];
    const std::string mailbox = argv[2];
    const int writer = *writerArgument;
    const int life = *lifeArgument;
    std::mt19937 random(static_cast<unsigned>(writer * 7919 + life * 104729));
    std::uniform_int_distribution<std::size_t> length(quorvel::test::kProbeMinText,
                                                      quorvel::kMaxRecordText);

    char token = 0;
    for (int sequence = 0; read(0, &token, 1) == 1; ++sequence) {
        const std::string text =
            quorvel::test::AppendProbeText(writer, life, sequence, length(random));
        const quorvel::Delivery delivery = quorvel::DeliverRecord(dataDir, mailbox, text);
        if (!delivery.delivered()) {
            std::cout << "failed " << delivery.error << std::endl;
            return 1;
        }
        // The test counts a record as delivered only once it reads this line.
        std::cout << sequence << std::endl;
    }
    return 0;
}
