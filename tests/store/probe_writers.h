#pragma once

// Deliverers in processes of their own, to be killed in the middle of their
// work, and the owner's check of what they wrote: every record whole, from a
// known writer, and in each writer's order.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/store.h"
#include "tests/store/append_probe_text.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel::test {

// The owner reads a mailbox that is written by many deliverers in turn and
// checks every record: whole, from a known writer, and in each writer's
// order. Within one life of a writer the sequence numbers have no gap: a
// writer delivers the next record only after the last one came back.
class ProbeReader {
  public:
    explicit ProbeReader(const std::string& path) {
        EXPECT_EQ(OpenFile(path, OpenMode::SharedReadWrite, m_file), kOk);
    }

    // Reads what has arrived; false at the first record that is not whole
    // or out of order.
    bool readArrived() {
        // As the program's own reader: a failed revalidation only leaves
        // what another machine delivered for a later read.
        static_cast<void>(m_file.revalidate());
        for (;;) {
            const std::int64_t start = m_file.position();
            const std::string text = ReadRecord(m_file);
            if (m_file.position() == start) {
                noteWaitingAt(start);
                return true;
            }
            if (start == m_waitedAt && Record(text).compare(0, m_waitedFor.size(), m_waitedFor))
                ++m_mended;
            m_waitedAt = -1;
            const std::optional<ProbeRecord> record = ParseProbeText(text);
            if (!record) {
                ADD_FAILURE() << "garbage record at " << start << ": " << text.substr(0, 40);
                return false;
            }
            if (!accept(*record)) return false;
            if (start / 4096 != (m_file.position() - 1) / 4096) ++m_crossing;
            ++m_count;
        }
    }

    // The highest sequence number read of one life of a writer, or -1.
    int lastOf(int writer, int life) const {
        auto found = m_last.find({writer, life});
        return found == m_last.end() ? -1 : found->second;
    }
    int count() const { return m_count; }
    int crossing() const { return m_crossing; }
    // Records the owner found cut short and later replaced by another one.
    int mended() const { return m_mended; }
    FileHandle& file() { return m_file; }

  private:
    // Keeps the front of a record the owner waits for, to tell later whether
    // it was completed or replaced.
    void noteWaitingAt(std::int64_t start) {
        m_waitedAt = -1;
        const std::int64_t size = m_file.size();
        if (size <= start) return;
        m_waitedFor.assign(static_cast<std::size_t>(size - start), '\0');
        // A read that fails keeps the front it got before; nothing read,
        // nothing to compare later.
        const FileHandle::Transferred got =
            m_file.readBytes(m_waitedFor.data(), static_cast<long>(m_waitedFor.size()));
        m_file.seek(start);
        if (got.count <= 0) return;
        m_waitedFor.resize(static_cast<std::size_t>(got.count));
        m_waitedAt = start;
    }

    bool accept(const ProbeRecord& record) {
        auto [latest, added] = m_latest.try_emplace(record.writer, -1, -1);
        auto& [life, sequence] = latest->second;
        const bool next = (record.life == life && record.sequence == sequence + 1) ||
                          (record.life > life && record.sequence == 0);
        if (!next) {
            ADD_FAILURE() << "writer " << record.writer << " life " << record.life << " sequence "
                          << record.sequence << " after life " << life << " sequence " << sequence;
            return false;
        }
        life = record.life;
        sequence = record.sequence;
        m_last[{record.writer, record.life}] = record.sequence;
        return true;
    }

    FileHandle m_file;
    std::map<int, std::pair<int, int>> m_latest;  // writer: life and sequence
    std::map<std::pair<int, int>, int> m_last;
    int m_count = 0;
    int m_crossing = 0;
    std::int64_t m_waitedAt = -1;
    std::string m_waitedFor;
    int m_mended = 0;
};

// One append_probe process, killed and started again as a new life.
class KilledWriter {
  public:
    KilledWriter(std::string dataDir, int index, std::string mailbox = "BOB.CMM")
        : m_dataDir(std::move(dataDir)), m_mailbox(std::move(mailbox)), m_index(index) {
        start();
    }

    // Lets the writer deliver tokens + 1 more records.
    void give(int tokens) {
        m_child->WriteLine(std::string(static_cast<std::size_t>(tokens), '.'));
    }

    // Waits until the writer said count more records came back.
    bool awaitReports(int count) {
        for (int i = 0; i < count; ++i) {
            if (!takeReport(m_child->ReadLine())) return false;
        }
        return true;
    }

    void kill() {
        m_child->Kill(SIGKILL);
        m_child->Wait();
        ++m_life;
        start();
    }

    // Lets the writer use up what it was given and end; false when it failed.
    bool finish() {
        m_child->CloseInput();
        for (std::string line = m_child->ReadLine(); !line.empty(); line = m_child->ReadLine()) {
            if (!takeReport(line)) return false;
        }
        return m_child->Wait() == 0;
    }

    // Life: the highest sequence number the writer said came back in it.
    const std::map<int, int>& reported() const { return m_reported; }
    int index() const { return m_index; }

  private:
    void start() {
        m_child = std::make_unique<ChildProcess>(
            BinDir() + "/append_probe",
            std::vector<std::string>{m_dataDir, m_mailbox, std::to_string(m_index),
                                     std::to_string(m_life)});
    }

    bool takeReport(const std::string& line) {
        if (line.empty() || line.front() < '0' || line.front() > '9') {
            ADD_FAILURE() << "writer " << m_index << " said \"" << line << "\"";
            return false;
        }
        m_reported[m_life] = std::stoi(line);
        return true;
    }

    std::string m_dataDir;
    std::string m_mailbox;
    int m_index;
    int m_life = 0;
    std::unique_ptr<ChildProcess> m_child;
    std::map<int, int> m_reported;
};

}  // namespace quorvel::test
