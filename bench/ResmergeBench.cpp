// resmerge as a user runs it, a whole process per iteration: start-up, Load
// of a 5,000-entry table, Load-and-merge of 10,000 new keys (half of them
// fit), Save. bench/resmerge_vs_python sets it beside bench/merge.py.
//
//   build/bench/resmerge_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "bench/Scratch.h"
#include "tests/support/SampleTables.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs resmerge with its output thrown away; the exit status.
int RunResmerge(std::vector<std::string> args) {
    args.insert(args.begin(), RESMERGE_PATH);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
