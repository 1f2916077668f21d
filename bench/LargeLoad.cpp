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

// The resident size now, from /proc/self/status.
long ResidentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    long kib = 0;
    char line[256];
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmRSS: %ld", &kib) == 1)
            break;
    }
    if (status != nullptr)
        std::fclose(status);
    return kib;
}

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
    const long residentBefore = ResidentKiB();

    QElapsedTimer timer;
    timer.start();
    Form1->OpenDialog1->AnswerNextWith(QFile::decodeName(argv[1]));
    Form1->ALoadRes->Execute();
    QApplication::processEvents();
    const qint64 ms = timer.elapsed();

    const int entries = Unit1::Table().EntryCount();
    const int logLines = Form1->LBLog->Count();
    const long peak = PeakKiB();
    // What Clear gives back: the resident size after it, against before the Load.
    Form1->AClear->Execute();
    QApplication::processEvents();
    std::printf("entries=%d log_lines=%d time_ms=%lld baseline_kib=%ld peak_kib=%ld "
                "resident_before_kib=%ld resident_after_clear_kib=%ld\n",
                entries, logLines, static_cast<long long>(ms), baseline, peak, residentBefore,
                ResidentKiB());
    return 0;
}
