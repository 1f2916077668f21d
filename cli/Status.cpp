// status: how far each translated table is from its source table, counted
// the way msgfmt --statistics counts a PO file, with the missing and
// obsolete keys that a PO file made by msgmerge would hide or set aside.

#include "catalog/FromTables.h"
#include "cli/CiOutput.h"
#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/JobSummary.h"
#include "cli/Options.h"
#include "cli/Streams.h"

namespace resmerge {

namespace {

// The result for one translated table. Each message that Measure meets adds to exactly one of the
// four counts, so their sum is the number of messages seen.
struct Counts {
    // The name as given, not escaped: each output escapes it in its own way, with ShownName,
    // JsonString or MarkdownText.
    std::string file;
    long translated = 0, untranslated = 0, missing = 0, obsolete = 0;
};

std::string Messages(long n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? " message" : " messages");
}

enum class Form { Text, Json, Github };

Form FormOf(const Options& options) {
    // An empty format, or one that repeats what --json already says, leaves the choice to
    // options.json: --json with --format json gives Json, --format text alone gives Text.
    if (options.format.empty() || options.format == (options.json ? "json" : "text"))
        return options.json ? Form::Json : Form::Text;
    if (options.format == "json" || options.format == "github") {
        if (options.json)
            throw UsageError{"--json and --format " + options.format + " exclude each other"};
        return options.format == "json" ? Form::Json : Form::Github;
    }
    throw UsageError{"--format takes text, json or github, not '" + options.format + "'"};
}

// A key GitHub Actions shows on its line: each missing key (an error when it
// fails the run) and each obsolete one.
void Annotate(std::string_view level, const std::string& file, long line, std::string_view title,
              const std::string& what) {
    const std::filesystem::path root = RepositoryRoot();
    Out().Command(WorkflowCommand(level, PathFromRoot(file, root), line, title, what));
}

// Counts one table, listing each key when `listed`. The first record of a
// key is the one a merge or a PO file keeps.
Counts Measure(const catalog::KeyedTable& source, const catalog::KeyedTable& table, bool listed,
               const char* missingLevel = nullptr) {
    using catalog::State;
    Counts counts;
    counts.file = table.given;
    const std::string name = ShownName(table.given);
    const std::string sourceName = ShownName(source.given);
    const catalog::KeyedTable none;
    catalog::ForEachMessage(table, source, none,
                            [&](const catalog::Message& m, const catalog::Origin& origin) {
                                const char* state = "translated";
                                // Told by address, not by file name. The source and each operand
                                // are read into tables of their own, so the source must reach
                                // ForEachMessage as this same object.
                                if (origin.file == &source) {
                                    ++counts.missing;
                                    if (listed)
                                        Out().Line(sourceName + ":" + std::to_string(m.line) +
                                                   ": missing in " + name + ": " + Shown(m.key));
                                    // The annotation points into the source, since the translated
                                    // table has no line for a key it lacks.
                                    if (missingLevel != nullptr)
                                        Annotate(missingLevel, source.given, m.line, "missing",
                                                 "missing in " + name + ": " + Shown(m.key));
                                    // Leaves before the state is looked at, or a missing key would
                                    // be counted a second time below.
                                    return;
                                }
                                if (m.state == State::Obsolete) {
                                    ++counts.obsolete;
                                    state = "obsolete";
                                    if (missingLevel != nullptr)
                                        Annotate("notice", table.given, m.line, "obsolete",
                                                 "obsolete: " + Shown(m.key));
                                } else if (m.state == State::Untranslated) {
                                    ++counts.untranslated;
                                    state = "untranslated";
                                } else {
                                    ++counts.translated;
                                }
                                // Translated keys are listed too, so a listing has a line for
                                // every message.
                                if (listed)
                                    Out().Line(name + ":" + std::to_string(m.line) + ": " + state +
                                               ": " + Shown(m.key));
                            });
    return counts;
}

void PrintJson(const std::vector<Counts>& all) {
    Out().Write("[");
    // The separator goes before each object, not after it, which leaves no comma behind the last
    // one. With nothing to print, the bracket above and the one below join to "[]".
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Counts& c = all[i];
        Out().Write(std::string(i == 0 ? "\n" : ",\n") + "  {\"file\": " + JsonString(c.file) +
                    ", \"translated\": " + std::to_string(c.translated) + ", \"untranslated\": " +
                    std::to_string(c.untranslated) + ", \"missing\": " + std::to_string(c.missing) +
                    ", \"obsolete\": " + std::to_string(c.obsolete) + "}");
    }
    Out().Write(all.empty() ? "]\n" : "\n]\n");
}

// Under GitHub Actions, the counts as a table on the run's page.
std::string SummaryOf(const std::vector<Counts>& all) {
    const std::filesystem::path root = RepositoryRoot();
    std::string out = "### resmerge status\n\n| File | Translated | Untranslated | Missing | "
                      "Obsolete |\n| --- | ---: | ---: | ---: | ---: |\n";
    for (const Counts& c : all) {
        out += "| " + MarkdownText(Shown(PathFromRoot(c.file, root))) + " | " +
               std::to_string(c.translated) + " | " + std::to_string(c.untranslated) + " | " +
               std::to_string(c.missing) + " | " + std::to_string(c.obsolete) + " |\n";
    }
    // The blank line ends the Markdown table, so text appended to the summary later does not
    // become another row.
    return out + "\n";
}

} // namespace

int Status(const Options& options) {
    const Form form = FormOf(options);
    catalog::KeyedTable source;
    // Without the source nothing can be compared, so the run ends here. A translated table that
    // cannot be read only sets failed, and the others are still counted.
    if (!ReadKeyed(options.source, source))
        return ExitFailed;
    bool failed = false;
    bool missing = false;
    std::vector<Counts> all;
    for (const std::string& file : options.operands) {
        catalog::KeyedTable table;
        if (!ReadKeyed(file, table)) {
            failed = true;
            continue;
        }
        // Keys are listed only in text form, as extra lines would break the JSON array. A null
        // level turns off every annotation in Measure, the obsolete notices included; otherwise it
        // sets how missing keys are marked.
        const Counts c =
            Measure(source, table, form == Form::Text && options.verbosity == Verbosity::Verbose,
                    form != Form::Github    ? nullptr
                    : options.failOnMissing ? "error"
                                            : "warning");
        missing = missing || c.missing > 0;
        all.push_back(c);
        if (form == Form::Json)
            continue;
        const std::string line = ShownName(c.file) + ": " + Messages(c.translated, "translated") +
                                 ", " + Messages(c.untranslated, "untranslated") + ", " +
                                 Messages(c.missing, "missing") + ", " +
                                 Messages(c.obsolete, "obsolete") + ".";
        if (form == Form::Github)
            Annotate("notice", c.file, 0, "status", line);
        else
            Out().Line(line);
    }
    // Printed even when a table failed to read: the array then holds the others, and the exit code
    // tells of the failure.
    if (form == Form::Json)
        PrintJson(all);
    if (JobSummaryWanted() && !AppendJobSummary(SummaryOf(all)))
        failed = true;
    // Called on its own line so that the buffered output is flushed even when failed is already
    // set; inside the condition below, || would skip it.
    const bool printed = FinishStandardOutput();
    if (failed || !printed)
        return ExitFailed;
    // Reached only when every table was read and the output was written. Without
    // --fail-on-missing, missing keys still end in ExitOk.
    if (options.failOnMissing && missing) {
        Message("a key of " + ShownName(options.source) + " is missing, and --fail-on-missing");
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace resmerge
