// check: what a merge or a reader of each file would trip over, and with
// --source what a program reading each translation would: a format or a
// placeholder it cannot fill, a lost line break or accelerator. One finding
// per line in the FILE:LINE: form that editors and CI parse, or as JSON,
// SARIF or GitHub's workflow commands.

#include "catalog/KeyedTable.h"
#include "checks/PairChecks.h"
#include "checks/TableLines.h"
#include "cli/CheckReport.h"
#include "cli/Escaping.h"
#include "cli/GitAttributes.h"
#include "cli/Input.h"
#include "cli/JobSummary.h"
#include "cli/Options.h"
#include "cli/Streams.h"
#include "commands/SaveCheck.h"
#include "table/EntryTable.h"
#include "table/ResourceReader.h"
#include "text/TableEncoding.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <unordered_map>

namespace resmerge {

namespace {

using checks::Id;

enum class Format { Text, Json, Sarif, Github };

struct Settings {
    Format format = Format::Text;
    checks::Mask enabled = checks::Defaults();
    // Unless --fail-on lowers it, warnings and notes are reported but do not make the run fail.
    checks::Level failOn = checks::Level::Error;
};

std::string ShowBytes(std::string_view bytes) {
    return Shown(bytes);
}

// The comparisons with the source and the marker lines, as the records come:
// the raw lines run ahead of the records, so a marker is judged once the
// record after it has started.
class LineChecks {
public:
    LineChecks(checks::Mask enabled, FileReport& report) : enabled_(enabled), report_(report) {}

    void Feed(std::string_view block) { lines_.Feed(block); }

    // A record starts at `line`: the markers above it belong to the one
    // before, which an ignore comment may have silenced.
    void RecordAt(long line) {
        // This must run while ignored_ still holds the previous record's mask; after the next
        // line, the markers would be judged by the new record's comments.
        Markers(line);
        ignored_ = lines_.IgnoredAt(line);
        lines_.DropBefore(line);
    }
    checks::Mask Enabled() const { return enabled_ & ~ignored_; }
    void Finish() {
        // Finish comes first, so that a marker on a last line without an LF is in the list before
        // the rest is judged.
        lines_.Finish();
        Markers(-1);
    }

private:
    void Markers(long before) {
        const auto& markers = lines_.Markers();
        for (; next_ < markers.size() && (before < 0 || markers[next_].line < before); ++next_) {
            if ((Enabled() & checks::Bit(Id::Markers)) == 0)
                continue;
            report_.findings.push_back(
                {markers[next_].line, Id::Markers,
                 "a conflict marker of git, left by a merge: " + Shown(markers[next_].text),
                 std::nullopt});
        }
    }

    checks::TableLines lines_;
    checks::Mask enabled_;
    // The mask of the latest record with a key; 0 until there is one, so markers above the first
    // record are judged by enabled_ alone.
    checks::Mask ignored_ = 0;
    std::size_t next_ = 0;
    // Not owned: the report must outlive this object, as in Examine, where it is declared first.
    FileReport& report_;
};

std::string Bytes(long n) {
    return n == 1 ? "1 byte" : std::to_string(n) + " bytes";
}

// What the window makes of a file that is not valid UTF-8 throughout.
std::string NonUtf8Note(const FileReport& report) {
    if (!report.utf8)
        return "the file is not valid UTF-8 from this line on";
    return Bytes(report.nonUtf8Bytes) +
           (report.nonUtf8Bytes == 1 ? " on this line is" : " from this line on are") +
           " not UTF-8; the file is still taken as UTF-8, as most of it is";
}

// Reads one file in a single pass, adding findings as records come, then those known only at the
// end, and sorts them by line. `enabled` and the ignore comments bear on markers and comparisons
// with the source only; what loading meets, such as a duplicate key, is reported regardless.
// `source` may be null, which leaves the comparisons out.
FileReport Examine(const std::string& given, const catalog::KeyedTable* source,
                   checks::Mask enabled) {
    FileReport report;
    report.file = given;
    // Standard input is read as it comes, not copied whole first: a check
    // keeps keys and line numbers only, so a stream of any length costs the
    // memory of its keys.
    ResourceReader reader;
    const bool opened = given == "-" ? reader.OpenStream(STDIN_FILENO) : reader.Open(given);
    if (!opened) {
        report.error = "cannot open for reading: " + reader.ErrorText();
        return report;
    }
    LineChecks lineChecks(enabled, report);
    // Set before the first record is read: TableLines counts lines from the first byte it is fed,
    // and its numbers must match the records' KeyLine.
    reader.SetRawBlocks([&](std::string_view block) { lineChecks.Feed(block); });
    std::unordered_map<std::string, long> firstLine;
    long dropped = 0;
    long firstDroppedLine = 0;
    while (!reader.AtEnd()) {
        const ResourceRecord record = reader.ReadRecord();
        const long keyLine = static_cast<long>(record.KeyLine);
        // A record without a key is neither counted nor passed to RecordAt, so the mask of the
        // record before it stays in force.
        if (record.Key.empty())
            continue;
        lineChecks.RecordAt(keyLine);
        ++report.records;
        if (record.LoneCrLine != 0) {
            report.findings.push_back(
                {static_cast<long>(record.LoneCrLine), Id::CarriageReturn,
                 std::string(record.LoneCrInKey ? "the key " : "the value of ") +
                     Shown(record.Key) +
                     " holds a carriage return that ends no line; reading drops it",
                 record.Key});
        }
        const auto [it, isFirst] = firstLine.try_emplace(record.Key, keyLine);
        if (!isFirst) {
            report.findings.push_back({keyLine, Id::DuplicateKey,
                                       "duplicate key " + Shown(record.Key) + ", first at line " +
                                           std::to_string(it->second),
                                       record.Key, it->second});
        }
        // A program looks up the first record of a key, as a merge keeps it.
        if (const catalog::KeyedRecord* original =
                source != nullptr && isFirst ? source->Find(record.Key) : nullptr) {
            // RecordAt has run by now, so Enabled() already leaves out what the comments above
            // this record silence.
            for (checks::Problem& p : checks::CheckPair(original->value, record.Value,
                                                        lineChecks.Enabled(), ShowBytes)) {
                report.findings.push_back({keyLine, p.id, Shown(record.Key) + ": " + p.message,
                                           record.Key, 0, original->line});
            }
        }
        // Once the table is full, `stored` stays at the limit and later records are only counted.
        // They have still had the duplicate and source checks above, but skip the save check
        // below. Repeats of a key take up room too.
        if (report.stored == EntryTable::MaxEntries) {
            if (dropped++ == 0)
                firstDroppedLine = keyLine;
            continue;
        }
        ++report.stored;
        // What the window's Save would refuse or warn about.
        SaveCheck check;
        CheckRecord(record.Key, record.Value, check);
        for (const auto* lines : {&check.refusals, &check.warnings}) {
            for (const std::string& line : *lines) {
                report.findings.push_back({keyLine, Id::Unfaithful,
                                           "would not read back unchanged if saved: " + Shown(line),
                                           record.Key});
            }
        }
    }
    // Only now are the markers below the last record judged, since no further record comes to
    // settle them.
    lineChecks.Finish();
    // A failure while reading does not return early: the report keeps its findings next to the
    // error, and the steps below still describe the part that was read.
    if (reader.Failed())
        report.error = "reading failed: " + reader.ErrorText() +
                       "; the findings cover the records read before the failure";
    if (dropped > 0) {
        // The first dropped record is named itself, hence the minus one: three dropped records
        // read "this record and 2 after it".
        report.findings.push_back({firstDroppedLine, Id::NoRoom,
                                   "this record and " + std::to_string(dropped - 1) +
                                       " after it are not stored: the table holds at most " +
                                       std::to_string(EntryTable::MaxEntries) + " entries",
                                   std::nullopt});
    }
    // A Ctrl-Z with nothing behind it loses no data and gives no finding.
    if (reader.CtrlZLine() != 0 && reader.BytesAfterCtrlZ()) {
        report.findings.push_back({static_cast<long>(reader.CtrlZLine()), Id::CtrlZ,
                                   "a Ctrl-Z ends the input here: the bytes after it are "
                                   "never read",
                                   std::nullopt});
    }
    // These three fields cover all the bytes read, so they wait for the end of the loop, and
    // NonUtf8Note needs them set. A file can have a first non-UTF-8 line and still count as UTF-8,
    // when only stray bytes are wrong.
    report.firstNonUtf8Line = static_cast<long>(reader.Utf8().FaultLine());
    report.nonUtf8Bytes = static_cast<long>(reader.Utf8().InvalidBytes());
    report.utf8 = text::TableEncoding::Of(reader.Utf8()).IsUtf8();
    if (report.firstNonUtf8Line != 0)
        report.findings.push_back(
            {report.firstNonUtf8Line, Id::NotUtf8, NonUtf8Note(report), std::nullopt});
    // Findings do not arrive in line order: a marker is added once a later record starts, and the
    // notes on room, Ctrl-Z and encoding after the loop. The stable sort keeps the order of
    // discovery within a line.
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return report;
}

bool Failing(const FileReport& report, checks::Level failOn) {
    // This needs Level to rise from note to error, so that --fail-on warning takes in errors as
    // well.
    return std::any_of(report.findings.begin(), report.findings.end(),
                       [&](const Finding& f) { return f.Level() >= failOn; });
}

// The options as check takes them; a usage error before anything is read.
Settings SettingsOf(const Options& options) {
    Settings s;
    std::string format = options.format;
    if (options.json) {
        // --json together with --format json is accepted, as both ask for the same.
        if (!format.empty() && format != "json")
            throw UsageError{"--json and --format " + format + " exclude each other"};
        format = "json";
    }
    if (format.empty()) {
        // The environment is asked only when neither option names a format, so an explicit choice
        // holds inside GitHub Actions too.
        const char* actions = std::getenv("GITHUB_ACTIONS");
        format = actions != nullptr && std::string_view(actions) == "true" ? "github" : "text";
    }
    if (format == "text")
        s.format = Format::Text;
    else if (format == "json")
        s.format = Format::Json;
    else if (format == "sarif")
        s.format = Format::Sarif;
    else if (format == "github")
        s.format = Format::Github;
    else
        throw UsageError{"--format takes text, json, sarif or github, not '" + format + "'"};
    if (!options.checks.empty()) {
        std::string wrong;
        if (!checks::ParseList(options.checks, s.enabled, wrong))
            throw UsageError{"--checks: no check is named '" + wrong + "'"};
    }
    // "all" and "default" run what applies; a check named alone must run.
    for (std::size_t from = 0; options.source.empty() && from <= options.checks.size();) {
        // Without another comma, find gives npos and the size stands in for it. For
        // "printf,braces" the names start at 0 and 7; then `from` is 14, past the size of 13, and
        // the loop ends.
        const std::size_t comma = std::min(options.checks.find(',', from), options.checks.size());
        const checks::CheckInfo* c = checks::Find(options.checks.substr(from, comma - from));
        if (c != nullptr && c->needsSource)
            throw UsageError{"the check " + std::string(c->name) + " needs --source SRC"};
        from = comma + 1;
    }
    if (!options.failOn.empty()) {
        if (options.failOn == "error")
            s.failOn = checks::Level::Error;
        else if (options.failOn == "warning")
            s.failOn = checks::Level::Warning;
        else if (options.failOn == "note")
            s.failOn = checks::Level::Note;
        else
            throw UsageError{"--fail-on takes error, warning or note, not '" + options.failOn +
                             "'"};
    }
    return s;
}

} // namespace

// Examines the operands one by one and turns the outcome into the exit code. Text and GitHub
// output is printed after each file; JSON and SARIF are each one document, so their reports are
// collected in `run` and printed after the last file. An error in one file does not keep the next
// from being checked.
int Check(const Options& options) {
    const Settings settings = SettingsOf(options);
    catalog::KeyedTable source;
    // A source that cannot be read ends the run before any operand is examined.
    if (!options.source.empty() && !ReadKeyed(options.source, source))
        return ExitUsage;
    CheckRun run;
    run.source = options.source;
    bool failing = false, trouble = false;
    const bool summarised = JobSummaryWanted();
    CheckSummary summary;
    for (const std::string& file : options.operands) {
        FileReport report =
            Examine(file, options.source.empty() ? nullptr : &source, settings.enabled);
        // Everything that reads the report has to come before the move into run.files below.
        failing = failing || Failing(report, settings.failOn);
        trouble = trouble || !report.error.empty();
        if (summarised)
            summary.Add(report, settings.format == Format::Github);
        switch (settings.format) {
        case Format::Text:
            PrintText(report, options.verbosity);
            break;
        case Format::Github:
            PrintGithub(report);
            [[fallthrough]];
        case Format::Json:
        case Format::Sarif:
            // GitHub's case falls through to here, so the error also goes out as a plain message
            // beside its annotation.
            if (!report.error.empty())
                Message(ShownName(report.file) + ": " + report.error);
            if (settings.format != Format::Github)
                run.files.push_back(std::move(report));
            break;
        }
    }
    if (settings.format == Format::Json)
        PrintJson(run);
    else if (settings.format == Format::Sarif)
        PrintSarif(run);
    if (summarised && !AppendJobSummary(summary.Markdown()))
        trouble = true;
    if (options.verbosity != Verbosity::Quiet)
        WarnOfNonTablesRoutedToTheDriver();
    const bool printed = FinishStandardOutput();
    // Trouble outranks findings: a run with failing findings and one file that could not be opened
    // gives ExitUsage, not ExitFailed. Output that could not be written counts as trouble too.
    return trouble || !printed ? ExitUsage : failing ? ExitFailed : ExitOk;
}

} // namespace resmerge
