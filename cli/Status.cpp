// status: how far each translated table is from its source table, counted
// the way msgfmt --statistics counts a PO file, with the missing and
// obsolete keys that a PO file made by msgmerge would hide or set aside.

#include "cli/Escaping.h"
#include "cli/KeyedTable.h"
#include "cli/Options.h"
#include "cli/Streams.h"

namespace resmerge {

namespace {

struct Counts {
    std::string file;
    long translated = 0, untranslated = 0, missing = 0, obsolete = 0;
};

std::string Messages(long n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? " message" : " messages");
}

// Counts one table, listing each key when `listed`. The first record of a
// key is the one a merge or a PO file keeps.
Counts Measure(const KeyedTable& source, const KeyedTable& table, bool listed) {
    Counts counts;
    counts.file = table.given;
    const std::string name = ShownName(table.given);
    std::vector<bool> present(source.size(), false);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!table.IsFirst(i))
            continue;
        const KeyedRecord& record = table[i];
        const long at = source.IndexOf(record.key);
        const char* state = "obsolete";
        if (at < 0) {
            ++counts.obsolete;
        } else {
            present[static_cast<std::size_t>(at)] = true;
            const bool same = source[static_cast<std::size_t>(at)].value == record.value;
            ++(same ? counts.untranslated : counts.translated);
            state = same ? "untranslated" : "translated";
        }
        if (listed)
            Out().Line(name + ":" + std::to_string(record.line) + ": " + state + ": " +
                       Shown(record.key));
    }
    const std::string sourceName = ShownName(source.given);
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (present[i] || !source.IsFirst(i))
            continue;
        ++counts.missing;
        if (listed)
            Out().Line(sourceName + ":" + std::to_string(source[i].line) + ": missing in " + name +
                       ": " + Shown(source[i].key));
    }
    return counts;
}

void PrintJson(const std::vector<Counts>& all) {
    Out().Write("[");
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Counts& c = all[i];
        Out().Write(std::string(i == 0 ? "\n" : ",\n") + "  {\"file\": " + JsonString(c.file) +
                    ", \"translated\": " + std::to_string(c.translated) + ", \"untranslated\": " +
                    std::to_string(c.untranslated) + ", \"missing\": " + std::to_string(c.missing) +
                    ", \"obsolete\": " + std::to_string(c.obsolete) + "}");
    }
    Out().Write(all.empty() ? "]\n" : "\n]\n");
}

} // namespace

int Status(const Options& options) {
    KeyedTable source;
    if (!source.Read(options.source))
        return ExitFailed;
    bool failed = false;
    bool missing = false;
    std::vector<Counts> all;
    for (const std::string& file : options.operands) {
        KeyedTable table;
        if (!table.Read(file)) {
            failed = true;
            continue;
        }
        const Counts c =
            Measure(source, table, !options.json && options.verbosity == Verbosity::Verbose);
        missing = missing || c.missing > 0;
        if (options.json) {
            all.push_back(c);
            continue;
        }
        Out().Line(ShownName(c.file) + ": " + Messages(c.translated, "translated") + ", " +
                   Messages(c.untranslated, "untranslated") + ", " +
                   Messages(c.missing, "missing") + ", " + Messages(c.obsolete, "obsolete") + ".");
    }
    if (options.json)
        PrintJson(all);
    const bool printed = FinishStandardOutput();
    if (failed || !printed)
        return ExitFailed;
    if (options.failOnMissing && missing) {
        Message("a key of " + ShownName(options.source) + " is missing, and --fail-on-missing");
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace resmerge
