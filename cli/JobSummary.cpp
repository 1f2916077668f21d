/*
 * Gathers check results one report at a time, renders them as a Markdown table with a list of
 * leftover findings, and appends text to the file the environment names. Add does the counting and
 * sorting out, and Markdown only reads what Add stored, so it covers just the reports added before
 * it. The annotation counters run on across reports, which makes the order of the Add calls
 * matter.
 */
#include "cli/JobSummary.h"

#include "cli/CiOutput.h"
#include "cli/Escaping.h"
#include "cli/Streams.h"
#include "save/SystemCalls.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace resmerge {

namespace {

// GitHub shows so many annotations of each level in a step.
constexpr long AnnotationsShown = 10;
// A step's summary may hold 1 MiB; the findings listed stay well inside it.
constexpr std::size_t MostListed = 1000;

// The level's value is the slot in the three-element arrays, so the levels must stay within 0 to
// 2.
std::size_t LevelIndex(checks::Level level) {
    return static_cast<std::size_t>(level);
}

} // namespace

bool JobSummaryWanted() {
    const char* actions = std::getenv("GITHUB_ACTIONS");
    const char* summary = std::getenv("GITHUB_STEP_SUMMARY");
    return actions != nullptr && std::string_view(actions) == "true" && summary != nullptr &&
           *summary != '\0';
}

// The path goes to open unchecked, so call this only where JobSummaryWanted has returned true.
bool AppendJobSummary(std::string_view markdown) {
    const char* path = std::getenv("GITHUB_STEP_SUMMARY");
    // O_APPEND keeps what the file already holds.
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    int failed = fd < 0 ? errno : WriteAll(fd, markdown.data(), markdown.size());
    // A close can report a write that failed late; an earlier error is kept, since it came first.
    if (fd >= 0 && ::close(fd) != 0 && failed == 0)
        failed = errno;
    if (failed != 0)
        Message("the job summary " + ShownName(path) + " was not written: " + SystemText(failed));
    return failed == 0;
}

std::string MarkdownText(std::string_view shown) {
    std::string out;
    out.reserve(shown.size() + 16);
    for (const char c : shown) {
        // These cases come before the punctuation ranges, which also contain the angle brackets
        // and the ampersand and would give them a backslash instead.
        if (c == '\n' || c == '\r') {
            out += ' ';
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            out += "&amp;";
        } else if ((c >= '!' && c <= '.') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
                   (c >= '{' && c <= '~')) {
            // CommonMark takes any ASCII punctuation escaped as itself; "/"
            // acts on nothing once ":" and "." (autolinks) are escaped.
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

void CheckSummary::Add(const FileReport& report, bool annotated) {
    const std::filesystem::path root = RepositoryRoot();
    File file;
    file.name = report.file == "-" ? "standard input" : Shown(PathFromRoot(report.file, root));
    file.error = report.error;
    // A report's own error uses up one error annotation before its findings are counted, leaving
    // nine of the ten for them.
    if (!report.error.empty() && annotated)
        ++annotations_[LevelIndex(checks::Level::Error)];
    for (const Finding& f : report.findings) {
        const std::size_t level = LevelIndex(f.Level());
        ++file.counts[level];
        // With 12 annotated warnings and none before, the first 10 are taken as shown and the last
        // 2 go on to the list. Findings that were not annotated all go on.
        if (annotated && annotations_[level] < AnnotationsShown) {
            ++annotations_[level];
            continue;
        }
        // Past the limit a finding is only tallied; the file's counts already include it.
        if (beyond_.size() == MostListed) {
            ++beyondLeftOut_;
            continue;
        }
        beyond_.push_back(
            "- " + MarkdownText(file.name + ":" + std::to_string(f.line) + ": " + FindingText(f)));
    }
    files_.push_back(std::move(file));
}

std::string CheckSummary::Markdown() const {
    std::string out = "### resmerge check\n\n| File | Errors | Warnings | Notes |\n"
                      "| --- | ---: | ---: | ---: |\n";
    for (const File& f : files_) {
        out += "| " + MarkdownText(f.name) + " | ";
        if (!f.error.empty()) {
            // The error stands in the first count column, and two empty cells keep the row at four
            // columns.
            out += MarkdownText(f.error) + " | | |\n";
            continue;
        }
        out += std::to_string(f.counts[LevelIndex(checks::Level::Error)]) + " | " +
               std::to_string(f.counts[LevelIndex(checks::Level::Warning)]) + " | " +
               std::to_string(f.counts[LevelIndex(checks::Level::Note)]) + " |\n";
    }
    if (!beyond_.empty()) {
        out += "\nFindings beyond the annotations GitHub shows (10 of each level in a step):\n\n";
        for (const std::string& line : beyond_)
            out += line + "\n";
        if (beyondLeftOut_ > 0)
            out += "\nand " + std::to_string(beyondLeftOut_) +
                   " more, which the text form of check lists.\n";
    }
    // The extra line break leaves a blank line, so text appended later starts a new block.
    return out + "\n";
}

} // namespace resmerge
