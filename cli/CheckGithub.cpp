// check --format github: each finding as a workflow command, which GitHub
// Actions shows as an annotation on the line, titled by the check's id.

#include "cli/CheckReport.h"
#include "cli/CiOutput.h"
#include "cli/Escaping.h"
#include "cli/Streams.h"

namespace resmerge {

namespace {

std::string_view CommandOf(checks::Level level) {
    switch (level) {
    case checks::Level::Error:
        return "error";
    case checks::Level::Warning:
        return "warning";
    case checks::Level::Note:
        break;
    }
    return "notice";
}

} // namespace

void PrintGithub(const FileReport& report) {
    // The path as the repository has it, its bytes as they are: GitHub finds
    // the file by them. The line escapes what a terminal would act on.
    const std::string file = report.file == "-" ? "" : PathFromRoot(report.file, RepositoryRoot());
    if (!report.error.empty())
        Out().Command(WorkflowCommand("error", file, 0, "resmerge",
                                      ShownName(report.file) + ": " + report.error));
    for (const Finding& f : report.findings) {
        Out().Command(WorkflowCommand(CommandOf(f.Level()), file, f.line,
                                      checks::Info(f.check).name, f.body));
    }
}

} // namespace resmerge
