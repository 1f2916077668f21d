#pragma once

#include "checks/CheckIds.h"
#include "cli/Options.h"

#include <optional>
#include <string>
#include <vector>

// What check found in each file, and the forms it prints them in: text
// lines for people and editors, JSON for scripts, SARIF for code scanning,
// workflow commands for GitHub's annotations.
namespace resmerge {

struct Finding {
    long line = 0;
    checks::Id check = checks::Id::Markers;
    std::string body;               // shown safely: "KEY: %d in the source is %s here"
    std::optional<std::string> key; // raw bytes
    long firstLine = 0;             // duplicate-key: where the key first stands
    long sourceLine = 0;            // a comparison with the source: the source's record

    checks::Level Level() const { return checks::Info(check).level; }
};

struct FileReport {
    std::string file;
    std::string error; // could not be opened or read; the findings cover what was read
    long records = 0;  // records with a key
    long stored = 0;
    long firstNonUtf8Line = 0; // 0: the file is UTF-8 (ASCII included)
    long nonUtf8Bytes = 0;
    bool utf8 = true; // as the window takes it: stray bytes need not make it another encoding
    std::vector<Finding> findings;
};

struct CheckRun {
    std::string source; // --source; empty for none
    std::vector<FileReport> files;
};

// What follows "FILE:LINE: " in the text form: "error[printf]: KEY: ...".
// The checks of loading keep the words they always had ("duplicate key
// ..."; "note: " before a note), which scripts already read.
std::string FindingText(const Finding& finding);

// What --verbose adds after a file's findings.
std::string Summary(const FileReport& report);

void PrintText(const FileReport& report, Verbosity verbosity);
void PrintJson(const CheckRun& run);
void PrintSarif(const CheckRun& run);
void PrintGithub(const FileReport& report);

} // namespace resmerge
