// resmerge as a user runs it, a whole process per iteration: start-up, Load
// of a 5,000-entry table, Load-and-merge of 10,000 new keys (half of them
// fit), Save; and the translators' update, po export and po import beside a
// merge of the same files. bench/resmerge_vs_tools sets it beside a floor, awk and Python.
//
//   build/bench/resmerge_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "bench/Scratch.h"
#include "tests/support/Process.h"
#include "tests/support/SampleTables.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs resmerge with its output thrown away; the exit status.
int RunResmerge(const std::vector<std::string>& args) {
    testing_support::ProcessOptions options;
    options.keepOutput = false;
    return testing_support::RunProcess(RESMERGE_PATH, args, options).status;
}

void BM_ResmergeMergeNewKeysIntoHalfFullTable(benchmark::State& state) {
    const fs::path base = bench::ScratchDir() / "base5k.txt";
    const fs::path more = bench::ScratchDir() / "new10k.txt";
    const fs::path out = bench::ScratchDir() / "merged.txt";
    testing_support::WriteBytes(base, samples::WordTable(5'000, 40, "BASE"));
    testing_support::WriteBytes(more, samples::WordTable(10'000, 40, "NEW"));
    for (auto _ : state) {
        if (RunResmerge({"-q", "merge", "--allow-full", base, more, "-o", out}) != 0) {
            state.SkipWithError("resmerge failed");
            break;
        }
    }
}

// A translated table of 9,500 keys and its source of 10,000, the same keys
// with other texts: what update and the PO commands are measured on, beside
// a merge of the same two files. update should cost at most 1.5 times the
// merge, po export and po import at most twice.
struct Translation {
    fs::path source = bench::ScratchDir() / "source10k.txt";
    fs::path table = bench::ScratchDir() / "table9500.txt";
    fs::path po = bench::ScratchDir() / "table9500.po";
    fs::path out = bench::ScratchDir() / "out.txt";
    Translation() {
        testing_support::WriteBytes(source, samples::WordTable(10'000, 40, "KEY"));
        testing_support::WriteBytes(table, samples::WordTable(9'500, 44, "KEY"));
        RunResmerge({"po", "export", "--source", source, table, "-o", po});
    }
};

void RunEach(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        if (RunResmerge(args) != 0) {
            state.SkipWithError("resmerge failed");
            break;
        }
    }
}

void BM_TranslationMerge(benchmark::State& state) {
    const Translation t;
    RunEach(state, {"-q", "merge", t.table, t.source, "-o", t.out});
}

void BM_TranslationUpdate(benchmark::State& state) {
    const Translation t;
    RunEach(state, {"-q", "update", "--source", t.source, t.table, "-o", t.out});
}

void BM_TranslationPoExport(benchmark::State& state) {
    const Translation t;
    RunEach(state, {"po", "export", "--source", t.source, t.table, "-o", t.out});
}

void BM_TranslationPoImport(benchmark::State& state) {
    const Translation t;
    RunEach(state, {"po", "import", t.po, "-o", t.out});
}

void BM_ResmergeStartUp(benchmark::State& state) {
    for (auto _ : state) {
        if (RunResmerge({"--version"}) != 0) {
            state.SkipWithError("resmerge failed");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_ResmergeMergeNewKeysIntoHalfFullTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TranslationMerge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TranslationUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TranslationPoExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TranslationPoImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResmergeStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
