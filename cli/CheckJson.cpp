// check --format json: the findings as one document for scripts; its
// members are listed under JSON OUTPUT in the manual page.

#include "cli/CheckReport.h"
#include "cli/Escaping.h"
#include "cli/Streams.h"

namespace resmerge {

// Writes the document piece by piece, without building it in memory first. Files and findings keep
// the order they have in `run`, and an empty `source` becomes null.
void PrintJson(const CheckRun& run) {
    Stream& out = Out();
    out.Write("{\"version\": 1, \"source\": " +
              (run.source.empty() ? std::string("null") : JsonString(run.source)) +
              ", \"files\": [");
    for (std::size_t i = 0; i < run.files.size(); ++i) {
        const FileReport& r = run.files[i];
        // The separator goes before an element, not after it, so no comma trails the last one.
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
            out.Write("    {\"line\": " + std::to_string(f.line) + ", \"kind\": \"" +
                      std::string(checks::Info(f.check).name) + "\", \"severity\": \"" +
                      std::string(checks::LevelName(f.Level())) + "\"");
            // The key, first_line and source_line members are left out where they do not apply, so
            // a script must not count on them. The key is raw bytes, unlike the message, which is
            // built from text already made fit to show.
            if (f.key)
                out.Write(", \"key\": " + JsonString(*f.key));
            if (f.firstLine != 0)
                out.Write(", \"first_line\": " + std::to_string(f.firstLine));
            if (f.sourceLine != 0)
                out.Write(", \"source_line\": " + std::to_string(f.sourceLine));
            out.Write(", \"message\": " + JsonText(FindingText(f)) + "}");
        }
        // With no findings the bracket closes on the same line, giving "[]"; the files list below
        // ends likewise.
        out.Write(r.findings.empty() ? "]}" : "\n  ]}");
    }
    out.Write(run.files.empty() ? "]}\n" : "\n]}\n");
}

} // namespace resmerge
