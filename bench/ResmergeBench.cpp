// resmerge as a user runs it, a whole process per iteration: start-up, Load
// of a 5,000-entry table, Load-and-merge of 10,000 new keys (half of them
// fit), Save; and the translators' update, po export and po import, xliff
// export and xliff import beside a merge of the same files; check of a
// 10,000-key translation alone and against its source (goal: at most 50 ms
// with the source). bench/resmerge_vs_tools sets it beside a floor, awk and
// Python.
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
// merge, po export and po import at most 1.1 times; xliff export and import
// are set beside the PO commands.
struct Translation {
    fs::path source = bench::ScratchDir() / "source10k.txt";
    fs::path table = bench::ScratchDir() / "table9500.txt";
    fs::path po = bench::ScratchDir() / "table9500.po";
    fs::path xliff = bench::ScratchDir() / "table9500.xlf";
    fs::path out = bench::ScratchDir() / "out.txt";
    Translation() {
        testing_support::WriteBytes(source, samples::WordTable(10'000, 40, "KEY"));
        testing_support::WriteBytes(table, samples::WordTable(9'500, 44, "KEY"));
        RunResmerge({"po", "export", "--source", source, table, "-o", po});
        RunResmerge({"xliff", "export", "--source", source, table, "-o", xliff});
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

void BM_TranslationXliffExport(benchmark::State& state) {
    const Translation t;
    RunEach(state, {"xliff", "export", "--source", t.source, t.table, "-o", t.out});
}

void BM_TranslationXliffImport(benchmark::State& state) {
    const Translation t;
    RunEach(state, {"xliff", "import", t.xliff, "-o", t.out});
}

// A translation of 10,000 keys whose values hold what every check looks at
// (conversions, placeholders, a line break, an accelerator, a trailing
// blank), all kept right: the comparisons run to their end on every key.
struct Formatted {
    fs::path source = bench::ScratchDir() / "formatted-en.txt";
    fs::path table = bench::ScratchDir() / "formatted-fr.txt";
    Formatted() {
        std::string en, fr;
        for (int i = 0; i < 10'000; ++i) {
            const std::string key = "MSG_" + std::to_string(i);
            en += key + "#&Copy %d of %5.2f%% to {0} for %1$s\nat https://example.com/a%20b " +
                  std::to_string(i) + " #\r\n";
            fr += key + "#&Copier %d sur %5.2f%% vers {0} pour %1$s\nà https://example.com/a%20b " +
                  std::to_string(i) + " #\r\n";
        }
        testing_support::WriteBytes(source, en);
        testing_support::WriteBytes(table, fr);
    }
};

void BM_CheckAlone(benchmark::State& state) {
    const Formatted f;
    RunEach(state, {"check", f.table});
}

void BM_CheckWithSource(benchmark::State& state) {
    const Formatted f;
    RunEach(state, {"check", "--source", f.source, f.table});
}

void BM_CheckWithSourceAllChecksAsSarif(benchmark::State& state) {
    const Formatted f;
    RunEach(state,
            {"check", "--source", f.source, "--checks", "all", "--format", "sarif", f.table});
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
BENCHMARK(BM_TranslationXliffExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TranslationXliffImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CheckAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CheckWithSource)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CheckWithSourceAllChecksAsSarif)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResmergeStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
