// Selecting a key in the shown window, with the mouse, until both memos have
// painted: a value of 100 bytes beside the shapes that once froze the window
// (a 1 MB line without a break, 4 MB of short or empty lines, 100 MB).
// Values beyond the memo's limits show their beginning; the goal is under
// half a second and 300 MB of peak memory for every shape. peak_MB is the
// process's peak resident size during the measured selection, above its
// size before it.
//
//   build/bench/select_value_bench --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true

#include "bench/ShownWindowMain.h"
#include "table/EntryTable.h"
#include "tests/support/MainWindow.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// `n` bytes of `piece` over and over.
std::string Repeated(std::string_view piece, std::size_t n) {
    std::string s;
    s.reserve(n + piece.size());
    while (s.size() < n)
        s += piece;
    s.resize(n);
    return s;
}

// One line without a break point, and text in lines of about seventy bytes.
std::string Unbroken(std::size_t n) {
    return Repeated("caf\xC3\xA9-x", n);
}
std::string InLines(std::size_t n) {
    return Repeated(
        "A line of a long value, with caf\xC3\xA9 and words, some seventy bytes long.\n", n);
}

// Keys in the order the benchmark's argument names them; the last is the
// one selected between two measured selections.
const char* const Names[] = {"100 bytes",      "1 MB in one line", "1 MB in lines",
                             "4 MB of LF",     "4 MB of x LF",     "4 MiB in 10-byte lines",
                             "100 MB in lines"};
constexpr int Shapes = sizeof Names / sizeof Names[0];

void Fill() {
    const std::vector<std::string> values = {
        std::string(100, 'v'),      Unbroken(1 << 20),
        InLines(1 << 20),           std::string(4'000'000, '\n'),
        Repeated("x\n", 4'000'000), Repeated("123456789\n", 4 << 20),
        InLines(100 << 20),         "another value"};
    EntryTable::Fill fill(Unit1::Table());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string key = "KEY_" + std::to_string(i);
        fill.Store(key, values[i]);
        Form1->LBKeys->AddItem(key);
    }
}

void ClickRow(int row) {
    QTest::mouseClick(Form1->LBKeys->List()->viewport(), Qt::LeftButton, {},
                      Form1->LBKeys->ItemRect(row).center());
    // Both memos lay out and paint what they show.
    Form1->Memo1->Editor()->viewport()->repaint();
    Form1->Memo2->Editor()->viewport()->repaint();
    QApplication::processEvents();
}

// A field of /proc/self/status, in kB.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    }
    return 0;
}

// The kernel's peak resident size starts again from the present one.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_SelectValue(benchmark::State& state) {
    const int row = static_cast<int>(state.range(0));
    state.SetLabel(Names[row]);
    long peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClickRow(Shapes);
        const long before = StatusKb("VmRSS:");
        ResetPeak();
        state.ResumeTiming();
        ClickRow(row);
        state.PauseTiming();
        peakKb = std::max(peakKb, StatusKb("VmHWM:") - before);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024;
    if (Form1->LBKeys->ItemIndex() != row)
        state.SkipWithError("the click did not select the key");
}
BENCHMARK(BM_SelectValue)->DenseRange(0, Shapes - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::RunInShownWindow(argc, argv, Fill);
}
