// check: what a merge or a reader of each file would trip over, one finding
// per line in the FILE:LINE: form that editors and CI parse, or as JSON.

#include "cli/Escaping.h"
#include "cli/Options.h"
#include "cli/Streams.h"
#include "commands/SaveCheck.h"
#include "table/EntryTable.h"
#include "table/ResourceReader.h"
#include "text/TableEncoding.h"

#include <algorithm>
#include <optional>
#include <unistd.h>
#include <unordered_map>

namespace resmerge {

namespace {

struct Finding {
    long line = 0;
    const char* kind = "";
    bool note = false;
    std::string message;
    std::optional<std::string> key; // raw bytes
    long firstLine = 0;             // duplicate-key: where the key first stands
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

FileReport Examine(const std::string& given) {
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
    std::unordered_map<std::string, long> firstLine;
    long dropped = 0;
    long firstDroppedLine = 0;
    while (!reader.AtEnd()) {
        const ResourceRecord record = reader.ReadRecord();
        const long keyLine = static_cast<long>(record.KeyLine);
        if (record.Key.empty())
            continue;
        ++report.records;
        if (record.LoneCrLine != 0) {
            Finding f{static_cast<long>(record.LoneCrLine), "carriage-return", false,
                      std::string(record.LoneCrInKey ? "the key " : "the value of ") +
                          Shown(record.Key) +
                          " holds a carriage return that ends no line; reading drops it",
                      record.Key};
            report.findings.push_back(std::move(f));
        }
        const auto [it, isFirst] = firstLine.try_emplace(record.Key, keyLine);
        if (!isFirst) {
            Finding f{
                keyLine,
                "duplicate-key",
                false,
                "duplicate key " + Shown(record.Key) + ", first at line " + std::to_string(it->second),
                record.Key,
                it->second};
            report.findings.push_back(std::move(f));
        }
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
                report.findings.push_back({keyLine, "unfaithful", false,
                                           "would not read back unchanged if saved: " + Shown(line),
                                           record.Key});
            }
        }
    }
    if (reader.Failed())
        report.error = "reading failed: " + reader.ErrorText() +
                       "; the findings cover the records read before the failure";
    if (dropped > 0) {
        report.findings.push_back({firstDroppedLine, "no-room", false,
                                   "this record and " + std::to_string(dropped - 1) +
                                       " after it are not stored: the table holds at most " +
                                       std::to_string(EntryTable::MaxEntries) + " entries",
                                   std::nullopt});
    }
    if (reader.CtrlZLine() != 0 && reader.BytesAfterCtrlZ()) {
        report.findings.push_back({static_cast<long>(reader.CtrlZLine()), "ctrl-z", false,
                                   "a Ctrl-Z ends the input here: the bytes after it are "
                                   "never read",
                                   std::nullopt});
    }
    report.firstNonUtf8Line = static_cast<long>(reader.Utf8().FaultLine());
    report.nonUtf8Bytes = static_cast<long>(reader.Utf8().InvalidBytes());
    report.utf8 = text::TableEncoding::Of(reader.Utf8()).IsUtf8();
    if (report.firstNonUtf8Line != 0) {
        report.findings.push_back({report.firstNonUtf8Line, "not-utf8", true,
                                   "note: " + NonUtf8Note(report), std::nullopt});
    }
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return report;
}

bool Failing(const FileReport& report) {
    return !report.error.empty() || std::any_of(report.findings.begin(), report.findings.end(),
                                                [](const Finding& f) { return !f.note; });
}

void PrintText(const FileReport& report, Verbosity verbosity) {
    const std::string file = ShownName(report.file);
    if (!report.error.empty())
        Message(file + ": " + report.error);
    for (const Finding& f : report.findings) {
        if (f.note && verbosity == Verbosity::Quiet)
            continue;
        Out().Line(file + ":" + std::to_string(f.line) + ": " + f.message);
    }
    if (verbosity == Verbosity::Verbose && report.error.empty()) {
        Message(file + ": " + std::to_string(report.stored) + " of " +
                std::to_string(report.records) + " records with a key would be stored; " +
                (report.firstNonUtf8Line == 0 ? std::string("UTF-8")
                 : report.utf8 ? "UTF-8 but for " + Bytes(report.nonUtf8Bytes) + " from line " +
                                     std::to_string(report.firstNonUtf8Line)
                               : "not UTF-8 from line " + std::to_string(report.firstNonUtf8Line)));
    }
}

void PrintJson(const std::vector<FileReport>& reports) {
    Stream& out = Out();
    out.Write("{\"version\": 1, \"files\": [");
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const FileReport& r = reports[i];
        out.Write(i == 0 ? "\n" : ",\n");
        out.Write("  {\"file\": " + JsonString(r.file) +
                  ", \"error\": " + (r.error.empty() ? "null" : JsonString(r.error)) +
                  ", \"records\": " + std::to_string(r.records) +
                  ", \"stored\": " + std::to_string(r.stored) + ", \"encoding\": " +
                  (r.utf8 ? "\"UTF-8\"" : "\"other\"") + ", \"first_non_utf8_line\": " +
                  (r.firstNonUtf8Line == 0 ? "null" : std::to_string(r.firstNonUtf8Line)) +
                  ", \"findings\": [");
        for (std::size_t j = 0; j < r.findings.size(); ++j) {
            const Finding& f = r.findings[j];
            out.Write(j == 0 ? "\n" : ",\n");
            out.Write("    {\"line\": " + std::to_string(f.line) + ", \"kind\": \"" + f.kind +
                      "\", \"severity\": \"" + (f.note ? "note" : "error") + "\"");
            if (f.key)
                out.Write(", \"key\": " + JsonString(*f.key));
            if (f.firstLine != 0)
                out.Write(", \"first_line\": " + std::to_string(f.firstLine));
            out.Write(", \"message\": " + JsonText(f.message) + "}");
        }
        out.Write(r.findings.empty() ? "]}" : "\n  ]}");
    }
    out.Write(reports.empty() ? "]}\n" : "\n]}\n");
}

} // namespace

int Check(const Options& options) {
    bool failing = false;
    std::vector<FileReport> reports;
    for (const std::string& file : options.operands) {
        FileReport report = Examine(file);
        failing = failing || Failing(report);
        if (options.json) {
            if (!report.error.empty())
                Message(ShownName(report.file) + ": " + report.error);
            reports.push_back(std::move(report));
        } else {
            PrintText(report, options.verbosity);
        }
    }
    if (options.json)
        PrintJson(reports);
    const bool printed = FinishStandardOutput();
    return failing || !printed ? ExitFailed : ExitOk;
}

} // namespace resmerge
