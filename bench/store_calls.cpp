// System calls per store operation, counted through the system-call table
// on a temporary chat root. Every copy pays these calls against the one file
// server all copies share, so they are what an idle or busy copy costs it.
//
//   quorvel_store_calls         one line per operation: its name, a tab, calls
//   quorvel_store_calls kinds   the same, with the calls of each kind after it
//
// tools/bench runs this program as built from the commit that brought it and
// as built now, and prints both side by side.

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "store/store.h"
#include "tests/support/sys_call_filter.h"

namespace {

using quorvel::DataPath;
using quorvel::FileHandle;
using quorvel::OpenMode;

constexpr int kRounds = 50;
bool g_kinds = false;

struct ModeName {
    OpenMode mode;
    const char* name;
};

constexpr std::array<ModeName, 7> kModes = {{
    {OpenMode::ReadWriteExclusive, "ReadWriteExclusive"},
    {OpenMode::WriteEmptyExclusive, "WriteEmptyExclusive"},
    {OpenMode::AppendTextExclusive, "AppendTextExclusive"},
    {OpenMode::ReadText, "ReadText"},
    {OpenMode::SharedReadWrite, "SharedReadWrite"},
    {OpenMode::SharedReadWriteNoCreate, "SharedReadWriteNoCreate"},
    {OpenMode::SharedRead, "SharedRead"},
}};

void Touch(const std::filesystem::path& path, std::string_view bytes = {}) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

// Runs work once to settle whatever the store keeps between calls, then
// kRounds times under a counting table, prepare running uncounted before
// each round, and prints the calls of one round.
void Measure(const std::string& name, const std::function<void()>& prepare,
             const std::function<void()>& work) {
    prepare();
    work();
    quorvel::SysCallFilter counter;
    quorvel::SysCallCounts sum{};
    for (int round = 0; round < kRounds; ++round) {
        prepare();
        counter.reset();
        {
            quorvel::ScopedSysCalls installed(counter);
            work();
        }
        const quorvel::SysCallCounts counts = counter.counts();
        for (std::size_t i = 0; i < sum.size(); ++i) sum.at(i) += counts.at(i);
    }
    std::uint64_t total = 0;
    for (std::uint64_t count : sum) total += count;
    std::printf("%s\t%.1f", name.c_str(), static_cast<double>(total) / kRounds);
    if (g_kinds) {
        for (std::size_t i = 0; i < sum.size(); ++i) {
            if (sum.at(i) == 0) continue;
            std::printf("\t%s %.1f",
                        std::string(quorvel::SysCallName(static_cast<quorvel::SysCall>(i))).c_str(),
                        static_cast<double>(sum.at(i)) / kRounds);
        }
    }
    std::printf("\n");
}

// A chat root with a channel of 20 members and a lobby of 20 signed-on users;
// its DATA directory, with a separator.
std::string MakeRoot(const std::filesystem::path& root) {
    const std::filesystem::path data = root / "DATA";
    std::filesystem::create_directories(data / "TALK.CNL");
    Touch(root / "QUORVEL.INI", "[Users]\n");
    for (int i = 0; i < 20; ++i) {
        Touch(data / ("USER" + std::to_string(i) + ".CMM"));
        Touch(data / "TALK.CNL" / ("USER" + std::to_string(i) + ".CMM"));
    }
    Touch(data / "TALK.CNL" / "BOB.CMM");
    Touch(data / "JOHN.CMM");
    return data.string() + "/";
}

void MeasureOpens(const std::string& dataDir) {
    const std::filesystem::path target = std::filesystem::path(dataDir) / "TALK.CNL" / "X.CMM";
    const DataPath place{dataDir, "TALK.CNL\\X.CMM"};
    for (const ModeName& mode : kModes) {
        const auto open = [&] {
            FileHandle file;
            [[maybe_unused]] const quorvel::StoreResult error =
                quorvel::OpenFile(place, mode.mode, file);
        };
        Measure(
            std::string("open ") + mode.name + ", existing", [&] { Touch(target, "x"); }, open);
        Measure(
            std::string("open ") + mode.name + ", missing",
            [&] { std::filesystem::remove(target); }, open);
    }
}

void MeasureCalls(const std::string& dataDir) {
    const std::string line = "<Ann> " + std::string(60, 'x');
    Measure(
        "DeliverRecord", [] {},
        [&] {
            [[maybe_unused]] auto result =
                quorvel::DeliverRecord(dataDir, "TALK.CNL\\BOB.CMM", line);
        });
    Measure(
        "DeliverRecord, missing mailbox", [] {},
        [&] {
            [[maybe_unused]] auto result =
                quorvel::DeliverRecord(dataDir, "TALK.CNL\\GONE.CMM", line);
        });
    Measure(
        "FileReadable", [] {},
        [&] {
            [[maybe_unused]] bool readable = quorvel::FileReadable(DataPath{dataDir, "JOHN.CMM"});
        });
    Measure(
        "FileHeld", [] {},
        [&] {
            [[maybe_unused]] bool held = quorvel::FileHeld(DataPath{dataDir, "JOHN.CMM"});
        });
    Measure(
        "ListNames, data directory", [] {},
        [&] {
            [[maybe_unused]] auto names = quorvel::ListNames(DataPath{dataDir, ""}, ".CMM", false);
        });
    Measure(
        "ListNames, channel directory", [] {},
        [&] {
            [[maybe_unused]] auto names =
                quorvel::ListNames(DataPath{dataDir, "TALK.CNL"}, ".CMM", false);
        });
}

}  // namespace

int main(int argc, char** argv) {
    g_kinds = argc > 1 && std::string_view(argv[1]) == "kinds";
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvel-calls-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const std::filesystem::path root(pattern);
    const std::string dataDir = MakeRoot(root);

    // John is signed on: his copy holds his personal mailbox.
    FileHandle john;
    if (quorvel::OpenFile(DataPath{dataDir, "JOHN.CMM"}, OpenMode::SharedReadWrite, john) !=
        quorvel::kOk) {
        return 1;
    }
    MeasureOpens(dataDir);
    MeasureCalls(dataDir);
    john.close();
    std::filesystem::remove_all(root);
    return 0;
}
