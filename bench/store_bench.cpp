// What one timer tick costs on a local chat root: delivering and reading
// records, and the 500 ms channel list scan with a full table.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/channels/channel_store.h"
#include "lobby/channel_list.h"
#include "store/store.h"
#include "tests/support/temp_chat_root.h"

namespace {

using quorvel::test::TempChatRoot;

// The mailbox grows by one record each iteration and is never reset, so a longer run measures
// deliveries to a longer file.
void BM_DeliverRecord(benchmark::State& state) {
    TempChatRoot chat;
    quorvel::FileHandle mailbox;
    // Held open for the whole run in shared mode, while DeliverRecord gets only the directory and
    // name and reaches the same file by itself.
    if (quorvel::OpenFile(chat.data("BOB.CMM"), quorvel::OpenMode::SharedReadWrite, mailbox) !=
        quorvel::kOk) {
        // SkipWithError only marks the run as failed and does not leave the function, hence the
        // return after it.
        state.SkipWithError("the mailbox cannot be made");
        return;
    }
    const std::string line = "<Ann> " + std::string(60, 'x');
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(quorvel::DeliverRecord(chat.dataDir(), "BOB.CMM", line));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeliverRecord);

// A mailbox of about megabytes megabytes of 200-character records.
std::string GrownMailbox(std::int64_t megabytes) {
    const std::string record = quorvel::test::Record(std::string(200, 'x'));
    std::string content;
    // The loop stops at the first size at or past the target, so it overshoots by less than one
    // record. Reserving that extra record avoids any reallocation. For 0 megabytes the loop never
    // runs and the mailbox is an empty file.
    content.reserve(static_cast<std::size_t>(megabytes << 20) + record.size());
    while (static_cast<std::int64_t>(content.size()) < (megabytes << 20)) content += record;
    return content;
}

// A copy that delivers to a mailbox again walks only over what arrived since
// its last delivery, so the cost must not grow with the mailbox.
void BM_DeliverToGrownMailbox(benchmark::State& state) {
    TempChatRoot chat;
    quorvel::test::WriteBytes(chat.data("BOB.CMM"), GrownMailbox(state.range(0)));
    const std::string line = "<Ann> " + std::string(60, 'x');
    // This delivery walks the whole mailbox, so it is made before timing starts. Inside the loop
    // it would raise the mean, the more so the fewer the iterations.
    benchmark::DoNotOptimize(quorvel::DeliverRecord(chat.dataDir(), "BOB.CMM", line));
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(quorvel::DeliverRecord(chat.dataDir(), "BOB.CMM", line));
    }
    state.SetItemsProcessed(state.iterations());
}
// The empty mailbox is the baseline: times for 1 and 10 megabytes close to it show that size does
// not matter.
BENCHMARK(BM_DeliverToGrownMailbox)->Arg(0)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// Another copy's deliveries since this copy's last one: those are walked over.
void BM_DeliverAfterOthers(benchmark::State& state) {
    TempChatRoot chat;
    const std::string path = chat.data("BOB.CMM");
    quorvel::test::WriteBytes(path, GrownMailbox(10));
    const std::string line = "<Ann> " + std::string(60, 'x');
    std::string others;
    for (int i = 0; i < state.range(0); ++i) others += quorvel::test::Record(std::string(200, 'o'));
    // Writing through a separate handle, not DeliverRecord, leaves this process with no knowledge
    // of the new records, as if another copy had sent them.
    quorvel::FileHandle other;
    if (quorvel::OpenFile(path, quorvel::OpenMode::SharedReadWrite, other) != quorvel::kOk) {
        state.SkipWithError("the mailbox cannot be opened");
        return;
    }
    benchmark::DoNotOptimize(quorvel::DeliverRecord(chat.dataDir(), "BOB.CMM", line));
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        // The timed delivery of the previous iteration lengthened the file after this handle last
        // wrote. Without the seek, the next write would land on top of that record.
        other.seek(other.size());
        const quorvel::FileHandle::Transferred wrote =
            other.writeBytes(others.data(), static_cast<long>(others.size()));
        // A short write counts as a failure too, since the timed walk would then cover fewer
        // records than the argument says.
        if (!wrote.error.ok() || wrote.count != static_cast<long>(others.size())) {
            state.SkipWithError("the other records cannot be written");
            return;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(quorvel::DeliverRecord(chat.dataDir(), "BOB.CMM", line));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeliverAfterOthers)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The first delivery of a copy to a mailbox has nothing to go by and walks
// it from the start, once.
void BM_FirstDeliveryToGrownMailbox(benchmark::State& state) {
    TempChatRoot chat;
    const std::string path = chat.data("BOB.CMM");
    const std::string content = GrownMailbox(state.range(0));
    const std::string line = "<Ann> " + std::string(60, 'x');
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        // On the first iteration there is no file yet, and remove then just returns false.
        std::filesystem::remove(path);
        quorvel::test::WriteBytes(path, content);
        state.ResumeTiming();
        benchmark::DoNotOptimize(quorvel::DeliverRecord(chat.dataDir(), "BOB.CMM", line));
    }
    state.SetItemsProcessed(state.iterations());
}
// The count is fixed because the library chooses iterations by timed work alone, and each one here
// also rewrites up to 10 megabytes while the clock is paused.
BENCHMARK(BM_FirstDeliveryToGrownMailbox)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond);

void BM_ReadRecords(benchmark::State& state) {
    TempChatRoot chat;
    quorvel::FileHandle mailbox;
    if (quorvel::OpenFile(chat.data("BOB.CMM"), quorvel::OpenMode::SharedReadWrite, mailbox) !=
        quorvel::kOk) {
        state.SkipWithError("the mailbox cannot be made");
        return;
    }
    for (int i = 0; i < 1000; ++i) {
        if (quorvel::WriteRecord(mailbox, "<Ann> hello there " + std::to_string(i)) !=
            quorvel::kOk) {
            state.SkipWithError("the records cannot be written");
            return;
        }
    }
    for ([[maybe_unused]] auto _ : state) {
        // Both the writes above and each finished pass leave the position at the end, where the
        // next pass would count nothing.
        mailbox.seek(0);
        int count = 0;
        while (!quorvel::ReadRecord(mailbox).empty()) ++count;
        benchmark::DoNotOptimize(count);
    }
    // One iteration reads 1000 records, so the rate comes out in records, not passes.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReadRecords);

void BM_ChannelListScan(benchmark::State& state) {
    TempChatRoot chat;
    for (int i = 0; i < state.range(0); ++i) {
        std::string dir = "CHAN" + std::to_string(i) + ".CNL";
        std::filesystem::create_directory(chat.data(dir));
        if (!quorvel::SaveChannelInfo(chat.dataDir(), dir,
                                      {"Channel " + std::to_string(i), "topic of the day", "", 0})
                 .ok()) {
            state.SkipWithError("the channels could not be made");
            return;
        }
    }
    // One list serves all iterations, so whatever it keeps from a scan carries over, and the mean
    // mostly shows repeat scans of unchanged channels.
    quorvel::ChannelList list;
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(list.RefreshChannelList(chat.dataDir(), 1));
    }
}
// The time is for a whole scan; divide by the argument to compare the cost per channel.
BENCHMARK(BM_ChannelListScan)->Arg(1)->Arg(20)->Arg(79);

}  // namespace

BENCHMARK_MAIN();
