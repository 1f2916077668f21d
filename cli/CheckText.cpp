// check's findings as lines of text: FILE:LINE: what, as compilers print
// them, so that editors jump to the line.

#include "cli/CheckReport.h"
#include "cli/Escaping.h"
#include "cli/Streams.h"

namespace resmerge {

// A finding whose check is not `chosen` shows no check name, and of its levels only Note gets a
// prefix. Otherwise the line reads LEVEL[NAME]: body.
std::string FindingText(const Finding& f) {
    const checks::CheckInfo& info = checks::Info(f.check);
    if (!info.chosen)
        return (info.level == checks::Level::Note ? "note: " : "") + f.body;
    return std::string(checks::LevelName(info.level)) + "[" + std::string(info.name) +
           "]: " + f.body;
}

std::string Summary(const FileReport& report) {
    const auto bytes = [](long n) { return n == 1 ? "1 byte" : std::to_string(n) + " bytes"; };
    return std::to_string(report.stored) + " of " + std::to_string(report.records) +
           " records with a key would be stored; " +
           (report.firstNonUtf8Line == 0 ? std::string("UTF-8")
            : report.utf8 ? "UTF-8 but for " + bytes(report.nonUtf8Bytes) + " from line " +
                                std::to_string(report.firstNonUtf8Line)
                          : "not UTF-8 from line " + std::to_string(report.firstNonUtf8Line));
}

// An error does not hide the findings: it is told first, then they follow. Only the verbose
// summary is left out, since its counts would pass for those of a whole file.
void PrintText(const FileReport& report, Verbosity verbosity) {
    const std::string file = ShownName(report.file);
    if (!report.error.empty())
        Message(file + ": " + report.error);
    for (const Finding& f : report.findings) {
        if (f.Level() == checks::Level::Note && verbosity == Verbosity::Quiet)
            continue;
        Out().Line(file + ":" + std::to_string(f.line) + ": " + FindingText(f));
    }
    if (verbosity == Verbosity::Verbose && report.error.empty())
        Message(file + ": " + Summary(report));
}

} // namespace resmerge
