#pragma once

#include "cli/CheckReport.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// GitHub Actions' job summary: Markdown a step appends to the file
// GITHUB_STEP_SUMMARY names, which the run's page shows. GitHub shows only
// 10 annotations of each level per step and says nothing of the rest; the
// summary gives the counts and lists what the annotations could not.
namespace resmerge {

// Whether the run is a GitHub Actions step that takes a summary.
bool JobSummaryWanted();

// Appends `markdown` to the summary; false, told on standard error, when
// it could not be written.
bool AppendJobSummary(std::string_view markdown);

// Text that Shown() made safe, with every character Markdown or HTML would
// act on escaped, and line breaks as blanks: a key cannot become a link,
// an image or a table cell.
std::string MarkdownText(std::string_view shown);

// check's summary: what each file holds, by level, and the findings the
// annotations leave out, in the order they were found.
class CheckSummary {
public:
    // `annotated`: its findings went out as workflow commands.
    void Add(const FileReport& report, bool annotated);
    std::string Markdown() const;

private:
    struct File {
        std::string name;
        std::string error;
        std::array<long, 3> counts{}; // by checks::Level
    };
    std::vector<File> files_;
    std::array<long, 3> annotations_{}; // shown so far, by level
    std::vector<std::string> beyond_;   // Markdown lines
    long beyondLeftOut_ = 0;
};

} // namespace resmerge
