// Load of a 10,000-record table into the shown window, through the real
// action, list boxes and log included; the window then paints.
//
//   build/bench/load_window_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "bench/Scratch.h"
#include "bench/ShownWindowMain.h"
#include "table/EntryTable.h"
#include "tests/support/MainWindow.h"
#include "tests/support/SampleTables.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QMainWindow>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_LoadIntoShownWindow(benchmark::State& state) {
    const auto file = bench::ScratchDir() / "table10k.txt";
    testing_support::WriteBytes(file, samples::WordTable(10'000, 40));
    const QString name = QString::fromStdString(file.string());
    for (auto _ : state) {
        Form1->OpenDialog1->AnswerNextWith(name);
        Form1->ALoadRes->Execute();
        QApplication::processEvents(); // layout and paint of the filled lists
    }
    if (Unit1::Table().EntryCount() != 10'000)
        state.SkipWithError("the table was not filled");
}
BENCHMARK(BM_LoadIntoShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same table with one byte that is not UTF-8, in a comment: shown in the
// code page of the locale.
void BM_LoadLegacyIntoShownWindow(benchmark::State& state) {
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_CTYPE");
    const auto file = bench::ScratchDir() / "table10k-1252.txt";
    testing_support::WriteBytes(file, "/ caf\xe9\r\n" + samples::WordTable(10'000, 40));
    const QString name = QString::fromStdString(file.string());
    for (auto _ : state) {
        Form1->OpenDialog1->AnswerNextWith(name);
        Form1->ALoadRes->Execute();
        QApplication::processEvents();
    }
    if (Unit1::Table().EntryCount() != 10'000 || Unit1::TableEncoding().IsUtf8())
        state.SkipWithError("the table was not filled in a code page");
}
BENCHMARK(BM_LoadLegacyIntoShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::RunInShownWindow(argc, argv, [] {});
}
