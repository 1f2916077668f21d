// Selecting a key in the shown window, with the mouse, until both memos have
// painted: a value of 100 bytes beside the large shapes that once froze the
// window (a 1 MB line without a break, 1 MB in lines, 100 MB). Values beyond
// the memo's limits show their beginning; the goal is well under a second
// for 1 MB in one line and under two seconds for anything up to 100 MB.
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

#include <cstdlib>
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
const char* const Names[] = {"100 bytes", "1 MB in one line", "1 MB in lines", "100 MB in lines"};

void Fill() {
    const std::vector<std::string> values = {std::string(100, 'v'), Unbroken(1 << 20),
                                             InLines(1 << 20), InLines(100 << 20), "another value"};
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

void BM_SelectValue(benchmark::State& state) {
    const int row = static_cast<int>(state.range(0));
    state.SetLabel(Names[row]);
    for (auto _ : state) {
        state.PauseTiming();
        ClickRow(4);
        state.ResumeTiming();
        ClickRow(row);
    }
    if (Form1->LBKeys->ItemIndex() != row)
        state.SkipWithError("the click did not select the key");
}
BENCHMARK(BM_SelectValue)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::RunInShownWindow(argc, argv, Fill);
}
