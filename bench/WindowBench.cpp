// The costs a user feels in the window: filling the key list after a Load,
// showing and reading back a value, creating and showing the window.
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen build/bench/window_bench
#include "text/Encoding.h"
#include "vcl/Vcl.h"

#include <QApplication>
#include <QListView>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back("SKILL_" + std::to_string(i) + "_DESC");
    return keys;
}

// What Load does to the key list: 10,000 appends to a shown list. Arg 1 is
// the setting the window uses (rows of one height), arg 0 the Qt default.
void BM_FillShownKeyList(benchmark::State& state) {
    const std::vector<std::string> keys = Keys(10'000);
    vcl::TListBox list(nullptr);
    list.List()->setUniformItemSizes(state.range(0) != 0);
    list.SetBounds(0, 0, 153, 545);
    list.Widget()->show();
    for (auto _ : state) {
        state.PauseTiming();
        list.Clear();
        QApplication::processEvents();
        state.ResumeTiming();
        for (const std::string& key : keys)
            list.AddItem(key);
        QApplication::processEvents(); // the layout and paint that follow
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_FillShownKeyList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Showing a large value in a memo and reading it back.
void BM_MemoRoundTrip(benchmark::State& state) {
    vcl::TMemo memo(nullptr);
    memo.SetBounds(0, 0, 321, 129);
    memo.Widget()->show();
    std::string value;
    while (value.size() < static_cast<std::size_t>(state.range(0)))
        value += "A line of a long value, with caf\xc3\xa9 and a stray \xff byte.\n";
    for (auto _ : state) {
        memo.SetText(value);
        benchmark::DoNotOptimize(memo.Text());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(value.size()));
}
BENCHMARK(BM_MemoRoundTrip)->Arg(1 << 10)->Arg(1 << 17)->Unit(benchmark::kMicrosecond);

// The same in a code page (arg): 128 KiB of its letters, a pair it does not
// map back and a byte it leaves undefined.
void BM_MemoRoundTripInCodePage(benchmark::State& state) {
    const text::Encoding& encoding = *text::Encoding::CodePage(static_cast<int>(state.range(0)));
    vcl::TMemo memo(nullptr);
    memo.SetEncoding(encoding);
    memo.SetBounds(0, 0, 321, 129);
    memo.Widget()->show();
    const std::string line = state.range(0) == 932
                                 ? "A line of a long value, \x82\xa0\x82\xa2 \x87\x90 \x81\x7f.\n"
                                 : "A line of a long value, with caf\xe9 and a stray \x81 byte.\n";
    std::string value;
    while (value.size() < 1 << 17)
        value += line;
    for (auto _ : state) {
        memo.SetText(value);
        benchmark::DoNotOptimize(memo.Text());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(value.size()));
}
BENCHMARK(BM_MemoRoundTripInCodePage)->Arg(1252)->Arg(932)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vcl::TApplication application;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
