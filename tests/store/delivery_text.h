#pragma once

// What the test deliverers of one mailbox send, and the owner's check of it:
// every record whole, once, and in each writer's order.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "store/store.h"

namespace quorvel::test {

// The text writer sends as its record number sequence. Its length is
// chosen per record, with the two ends of the range, 0 and 255, among
// them; every record that has a first byte names its writer there, and the
// rest are bytes of every value (NUL, ESC and SUB included), so a record
// made of pieces of others, or one read in the wrong order, never matches.
inline std::string DeliveryText(int writer, int sequence) {
    std::mt19937 random(static_cast<unsigned>(writer * 1000003 + sequence));
    std::size_t length = 0;
    switch (sequence % 50) {
        case 0:
            length = 0;
            break;
        case 1:
            length = kMaxRecordText;
            break;
        case 2:
            length = 1;
            break;
        default:
            length = 1 + random() % kMaxRecordText;
            break;
    }
    std::string text(length, '\0');
    if (length == 0) return text;
    text[0] = static_cast<char>(writer);
    for (std::size_t i = 1; i < length; ++i) text[i] = static_cast<char>(random() & 0xFF);
    return text;
}

// The owner's side: reads what has arrived and checks each record against
// what its writer sent next. A zero-length record carries no writer, so
// those are only counted: every writer's zero-length records must all
// arrive, somewhere.
class DeliveryReader {
  public:
    DeliveryReader(int writers, int records) : m_next(writers, 0), m_records(records) {}

    // One tick of the owner; false at the first record that is not whole,
    // from nobody, or out of its writer's order.
    bool Tick(FileHandle& mailbox) {
        // As the program's own reader: a failed revalidation only leaves
        // what another machine delivered for a later tick.
        static_cast<void>(mailbox.revalidate());
        while (std::optional<std::string> record = ReadNextRecord(mailbox)) {
            if (record->empty()) {
                ++m_zeroLength;
                continue;
            }
            const auto writer = static_cast<unsigned char>(record->front());
            if (writer >= m_next.size()) {
                ADD_FAILURE() << "record of " << record->size() << " bytes from nobody";
                return false;
            }
            int& next = m_next[writer];
            SkipZeroLength(writer, next);
            if (next >= m_records || *record != DeliveryText(writer, next)) {
                ADD_FAILURE() << "writer " << static_cast<int>(writer) << ": a record of "
                              << record->size() << " bytes where record " << next << " was due";
                return false;
            }
            ++next;
            ++m_read;
        }
        return true;
    }

    // After the last tick: every writer's records all read.
    void ExpectEverything() {
        for (std::size_t writer = 0; writer < m_next.size(); ++writer) {
            SkipZeroLength(static_cast<int>(writer), m_next[writer]);
            EXPECT_EQ(m_next[writer], m_records) << "writer " << writer;
        }
        EXPECT_EQ(m_zeroLength, m_skipped) << "zero-length records";
    }

    int read() const { return m_read + m_zeroLength; }

  private:
    // The zero-length records a writer sent before its next one with a
    // text were counted where they arrived.
    void SkipZeroLength(int writer, int& next) {
        while (next < m_records && DeliveryText(writer, next).empty()) {
            ++next;
            ++m_skipped;
        }
    }

    std::vector<int> m_next;
    int m_records;
    int m_read = 0;
    int m_zeroLength = 0;
    int m_skipped = 0;
};

}  // namespace quorvel::test
