#pragma once

#include "tests/support/MainWindow.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace bench {

// The main() of a benchmark of the shown window: the window started as the
// program starts it, on the offscreen platform, `prepare` run once it shows,
// then the benchmarks.
template <typename Prepare> int RunInShownWindow(int argc, char** argv, Prepare prepare) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vcl::TApplication application;
    if (!testing_support::ShowMainWindow())
        return 1;
    prepare();
    QApplication::processEvents();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
