// The commands on their worst cases, without a window:
//   Load-and-merge of 10,000 new keys into a table holding 5,000 entries
//   (every record looks its key up), and Save of a full table.
// And one memory figure: the resident size before a 300 MB value is loaded,
// with it loaded, and after Clear (counters rss_*_MB; the run is marked as an
// error when Clear does not bring it back within 20 MB).
//
//   build/bench/commands_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "bench/Scratch.h"
#include "commands/Commands.h"
#include "tests/support/FakeCommands.h"
#include "tests/support/SampleTables.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using testing_support::RecordedLines;

struct Fixture {
    std::unique_ptr<EntryTable> table = std::make_unique<EntryTable>();
    RecordedLines keys, log;

    void Load(const fs::path& file) {
        GivenFileName answer(file);
        commands::Clear(*table, keys, log);
        commands::Load(*table, keys, log, answer);
    }
};

const fs::path& File(const char* name, int records, const char* prefix) {
    static std::map<std::string, fs::path> files;
    auto& path = files[name];
    if (path.empty()) {
        path = bench::ScratchDir() / name;
        testing_support::WriteBytes(path, samples::WordTable(records, 40, prefix));
    }
    return path;
}

void BM_MergeNewKeysIntoHalfFullTable(benchmark::State& state) {
    const fs::path& base = File("base5k.txt", 5'000, "BASE");
    const fs::path& more = File("new10k.txt", 10'000, "NEW");
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        f.Load(base);
        state.ResumeTiming();
        GivenFileName answer(more);
        commands::LoadAndMerge(*f.table, f.keys, f.log, answer);
    }
    if (f.table->EntryCount() != EntryTable::MaxEntries)
        state.SkipWithError("merge did not fill the table");
}

void BM_SaveFullTable(benchmark::State& state) {
    Fixture f;
    f.Load(File("full10k.txt", 10'000, "KEY"));
    GivenFileName answer(bench::ScratchDir() / "saved.txt");
    for (auto _ : state)
        commands::Save(*f.table, f.log, answer);
    if (f.table->EntryCount() != EntryTable::MaxEntries)
        state.SkipWithError("table not full");
}

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

// Written in pieces: a 300 MB string here would be the very memory measured.
const fs::path& HugeValueFile() {
    static const fs::path path = [] {
        const fs::path file = bench::ScratchDir() / "huge-value.txt";
        std::ofstream out(file, std::ios::binary);
        out << "HUGE#";
        const std::string piece(1 << 20, 'h');
        for (int i = 0; i < 300; ++i)
            out << piece;
        out << "#\r\nSMALL#s#\r\n";
        return file;
    }();
    return path;
}

void BM_MemoryBackAfterClear(benchmark::State& state) {
    const fs::path& file = HugeValueFile();
    double before = 0, loaded = 0, after = 0;
    for (auto _ : state) {
        Fixture f;
        before = ResidentMegabytes();
        f.Load(file);
        loaded = ResidentMegabytes();
        commands::Clear(*f.table, f.keys, f.log);
        after = ResidentMegabytes();
    }
    state.counters["rss_before_MB"] = before;
    state.counters["rss_loaded_MB"] = loaded;
    state.counters["rss_after_clear_MB"] = after;
    if (loaded - before < 300)
        state.SkipWithError("the value was not loaded");
    else if (after - before > 20)
        state.SkipWithError("Clear kept the memory of the value");
}

} // namespace

BENCHMARK(BM_MemoryBackAfterClear)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeNewKeysIntoHalfFullTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveFullTable)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
