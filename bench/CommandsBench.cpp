// The commands on their worst cases, without a window:
//   Load-and-merge of 10,000 new keys into a table holding 5,000 entries
//   (every record scans all slots), and Save of a full table.
//
//   build/bench/commands_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "bench/Scratch.h"
#include "commands/Commands.h"
#include "tests/support/FakeCommands.h"
#include "tests/support/SampleTables.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

namespace fs = std::filesystem;

using testing_support::RecordedLines;
using testing_support::ScriptedPrompt;

struct Fixture {
    std::unique_ptr<EntryTable> table = std::make_unique<EntryTable>();
    RecordedLines keys, log;

    void Load(const fs::path& file) {
        ScriptedPrompt answer(file);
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
        ScriptedPrompt answer(more);
        commands::LoadAndMerge(*f.table, f.keys, f.log, answer);
    }
    if (f.table->EntryCount() != EntryTable::MaxEntries)
        state.SkipWithError("merge did not fill the table");
}

void BM_SaveFullTable(benchmark::State& state) {
    Fixture f;
    f.Load(File("full10k.txt", 10'000, "KEY"));
    ScriptedPrompt answer(bench::ScratchDir() / "saved.txt");
    for (auto _ : state)
        commands::Save(*f.table, f.log, answer);
    if (f.table->EntryCount() != EntryTable::MaxEntries)
        state.SkipWithError("table not full");
}

} // namespace

BENCHMARK(BM_MergeNewKeysIntoHalfFullTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveFullTable)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
