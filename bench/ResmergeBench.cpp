// resmerge as a user runs it, a whole process per iteration: start-up, Load
// of a 5,000-entry table, Load-and-merge of 10,000 new keys (half of them
// fit), Save. bench/resmerge_vs_tools sets it beside a floor, awk and Python.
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
BENCHMARK(BM_ResmergeStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
