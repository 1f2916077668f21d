// Loads one file into the shown window through the real Load action and
// prints the wall time and the process's peak memory, before and after:
//
//   large_load <file>      (bench/large_files runs it on generated files)
//
// One file per process, so the peak belongs to that file alone.

#include "table/EntryTable.h"
#include "tests/support/MainWindow.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vcl::TApplication application;
    if (!testing_support::ShowMainWindow()) {
        std::fprintf(stderr, "the window did not come up\n");
        return 1;
    }
    QApplication::processEvents();
    const long baseline = PeakKiB();

    QElapsedTimer timer;
    timer.start();
    Form1->OpenDialog1->AnswerNextWith(QFile::decodeName(argv[1]));
    Form1->ALoadRes->Execute();
    QApplication::processEvents();
    const qint64 ms = timer.elapsed();

    std::printf("entries=%d log_lines=%d time_ms=%lld baseline_kib=%ld peak_kib=%ld\n",
                Unit1::Table().EntryCount(), Form1->LBLog->Count(), static_cast<long long>(ms),
                baseline, PeakKiB());
    return 0;
}
