// What one timer tick costs on a local chat root: delivering and reading
// records, and the 500 ms channel list scan with a full table.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/channel_store.h"
#include "core/store.h"
#include "lobby/channel_list.h"
#include "tests/support/temp_chat_root.h"

namespace {

using quorvel::test::TempChatRoot;

void BM_DeliverRecord(benchmark::State& state) {
    TempChatRoot chat;
    quorvel::FileHandle mailbox;
    if (quorvel::OpenFile(chat.data("BOB.CMM"), quorvel::OpenMode::SharedReadWrite, mailbox) !=
        quorvel::kOk) {
        state.SkipWithError("the mailbox cannot be made");
        return;
    }
    const std::string line = "<Ann> " + std::string(60, 'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(quorvel::DeliverRecord(chat.dataDir(), "BOB.CMM", line));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeliverRecord);

void BM_ReadRecords(benchmark::State& state) {
    TempChatRoot chat;
    quorvel::FileHandle mailbox;
    if (quorvel::OpenFile(chat.data("BOB.CMM"), quorvel::OpenMode::SharedReadWrite, mailbox) !=
        quorvel::kOk) {
        state.SkipWithError("the mailbox cannot be made");
        return;
    }
    for (int i = 0; i < 1000; ++i)
        quorvel::WriteRecord(mailbox, "<Ann> hello there " + std::to_string(i));
    for (auto _ : state) {
        mailbox.seek(0);
        int count = 0;
        while (!quorvel::ReadRecord(mailbox).empty()) ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReadRecords);

void BM_ChannelListScan(benchmark::State& state) {
    TempChatRoot chat;
    for (int i = 0; i < state.range(0); ++i) {
        std::string dir = "CHAN" + std::to_string(i) + ".CNL";
        std::filesystem::create_directory(chat.data(dir));
        quorvel::SaveChannelInfo(chat.dataDir(), dir,
                                 {"Channel " + std::to_string(i), "topic of the day", "", 0});
    }
    quorvel::ChannelList list;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.RefreshChannelList(chat.dataDir(), 1));
    }
}
BENCHMARK(BM_ChannelListScan)->Arg(1)->Arg(20)->Arg(79);

}  // namespace

BENCHMARK_MAIN();
