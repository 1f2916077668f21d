// suggest: for each key of a translated table that needs work (missing,
// untranslated, its source changed), what the team already translated: the
// same text's translation, or one of a text alike, from the table itself,
// other tables and PO compendia. It only suggests; --apply-exact writes
// the translations of the very same text, which need no judgement.

#include "catalog/FromTables.h"
#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/MemoryFrom.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "cli/TableEdits.h"
#include "cli/TableOutput.h"
#include "memory/Memory.h"

namespace resmerge {

namespace {

constexpr int DefaultBest = 3;

std::string Quoted(std::string_view bytes) {
    return "\"" + Shown(bytes, true) + "\"";
}

std::string FromText(const memory::Suggestion& s) {
    std::string from = At(s.origin->file, static_cast<std::size_t>(s.origin->line));
    if (!s.origin->key.empty())
        from += " " + Shown(s.origin->key);
    return from;
}

// needing is the sum of exact, alike and none. An ambiguous key is counted in exact as well;
// applied and ambiguous stay 0 without --apply-exact.
struct Tally {
    long needing = 0, exact = 0, alike = 0, none = 0, applied = 0, ambiguous = 0;
};

} // namespace

// Works in two passes. The first walks the table against its source, looks up each key needing
// work in the memory, and prints or gathers what it finds. The second, only with --apply-exact,
// loads the table's records again and writes the gathered translations as edits of its bytes. The
// suggestions are flushed in between, and a failure there ends the run with no table written.
int Suggest(const Options& options) {
    const int minScore = MinScoreOf(options);
    const int best = NumberOption(options.best, DefaultBest, 100, "--best");
    if (options.applyExact && options.output.empty())
        throw UsageError{"--apply-exact needs -o OUT, the table to write"};
    if (!options.applyExact && !options.output.empty())
        throw UsageError{"-o goes with --apply-exact: suggest writes no table otherwise"};
    const std::string& tableName = options.operands[0];
    catalog::KeyedTable table, source, previous;
    // The previous source is optional: when none is named, its table stays empty. The chain of ||
    // stops at the first table that cannot be read.
    if (!ReadKeyed(options.source, source) ||
        (!options.previousSource.empty() && !ReadKeyed(options.previousSource, previous)) ||
        !ReadKeyed(tableName, table))
        return ExitFailed;

    memory::Memory m;
    if (!BuildMemory(options, table, source, previous, m))
        return ExitFailed;

    Tally tally;
    std::vector<std::pair<std::string, std::string>> exact; // key, translation to write
    std::string json;
    catalog::ForEachMessage(
        table, source, previous, [&](const catalog::Message& msg, const catalog::Origin& origin) {
            const bool missing = origin.file == &source;
            if (msg.state != catalog::State::Untranslated && msg.state != catalog::State::Fuzzy)
                return;
            ++tally.needing;
            const std::vector<memory::Suggestion> found =
                m.Find(msg.source, minScore, static_cast<std::size_t>(best));
            // Only the first two results are tested for a full score, so this relies on the best
            // scores standing first.
            const bool same = !found.empty() && found[0].score == 100;
            // Each key adds to just one count: a best score of 100 goes to exact, 80 to alike, an
            // empty result to none.
            ++(same ? tally.exact : found.empty() ? tally.none : tally.alike);
            // A missing key is left out: the table has no record whose value could be replaced,
            // and the second pass adds none.
            if (same && options.applyExact && !missing) {
                // Two translations of the very same text: which one is the
                // translator's to choose.
                if (found.size() > 1 && found[1].score == 100)
                    ++tally.ambiguous;
                else
                    exact.emplace_back(msg.key, found[0].translation);
            }
            // For a missing key msg.line is a line of the source, so the file named with it has to
            // match.
            const std::string& file = missing ? options.source : tableName;
            // A message with hasPrevious set is called changed even when its state is
            // Untranslated.
            const char* need = missing ? "missing"
                               : msg.state == catalog::State::Fuzzy || msg.hasPrevious
                                   ? "changed"
                                   : "untranslated";
            if (options.json) {
                std::string list;
                for (const memory::Suggestion& s : found) {
                    list += std::string(list.empty() ? "" : ", ") +
                            "{\"score\": " + std::to_string(s.score) +
                            ", \"translation\": " + JsonString(s.translation) +
                            ", \"memorySource\": " + JsonString(s.memorySource) +
                            ", \"adapted\": " + (s.adapted ? "true" : "false") +
                            ", \"from\": {\"file\": " + JsonString(s.origin->file) +
                            ", \"line\": " + std::to_string(s.origin->line) +
                            ", \"key\": " + JsonString(s.origin->key) + "}}";
                }
                // Entries are joined here and written in one go after the walk, with a comma in
                // front of each but the first. A key without suggestions still gets an entry, with
                // an empty list.
                json += std::string(json.empty() ? "\n" : ",\n") +
                        "    {\"file\": " + JsonString(file) +
                        ", \"line\": " + std::to_string(msg.line) +
                        ", \"key\": " + JsonString(msg.key) + ", \"needs\": \"" + need +
                        "\", \"source\": " + JsonString(msg.source) + ", \"suggestions\": [" +
                        list + "]}";
                return;
            }
            // A key without suggestions prints no line here and shows up only in the closing
            // count.
            for (const memory::Suggestion& s : found) {
                Out().Line(Where(file, static_cast<std::size_t>(msg.line)) + "suggestion " +
                           std::to_string(s.score) + "%: " + Shown(msg.key) + ": " +
                           Quoted(s.translation) + " (" + (s.adapted ? "numbers changed, " : "") +
                           "for " + Quoted(s.memorySource) + ", " + FromText(s) + ")");
            }
        });
    if (options.json)
        Out().Write("{\"keys\": [" + json + (json.empty() ? "" : "\n  ") + "]}\n");
    if (options.verbosity != Verbosity::Quiet)
        Message(ShownName(tableName) + ": " + std::to_string(tally.needing) + " keys need work: " +
                std::to_string(tally.exact) + " with the same text in the " + "memory, " +
                std::to_string(tally.alike) + " with one alike, " + std::to_string(tally.none) +
                " with none (" + std::to_string(m.Size()) + " pairs in the memory)");
    if (!FinishStandardOutput())
        return ExitFailed;
    if (!options.applyExact)
        return ExitOk;

    // The same text's translation written into the table, which is edited:
    // every other byte stays.
    EditedFrom edited;
    if (std::string error; !merge3::ReadTableFile(tableName, edited.text, error)) {
        Message(ShownName(tableName) + ": cannot read: " + error);
        return ExitFailed;
    }
    EntryTable& entries = ProcessTable();
    entries.Empty();
    {
        EntryTable::Fill fill(entries);
        for (std::size_t i = 0; i < edited.text.records.size(); ++i) {
            // Every record is loaded, duplicates included. WriteEdited deletes each record of the
            // text that the table does not hold, so one left out here would vanish from the
            // output; that is also why a full table stops the run.
            std::string key(edited.text.Key(i));
            if (!fill.CanStore(key)) {
                Message(ShownName(tableName) + ": " + TableFull(1) + "; " +
                        OutputName(options.output) + " was not written");
                return ExitFailed;
            }
            fill.Store(std::move(key), std::string(edited.text.Value(i)));
        }
        fill.Finish();
    }
    for (const auto& [key, translation] : exact) {
        // Only the first record of a key gets the translation; later duplicates keep their values.
        const int slot = entries.FirstSlot(key);
        // A negative slot means the key was not found, and applied counts only replacements that
        // took place.
        if (slot >= 0 && entries.Replace(slot, translation))
            ++tally.applied;
    }
    if (options.verbosity != Verbosity::Quiet)
        Message(ShownName(tableName) + ": " + Plural(tally.applied, "translation", "translations") +
                " of the same text written" +
                (tally.ambiguous > 0
                     ? ", " + std::to_string(tally.ambiguous) + " left to choose between two"
                     : ""));
    LogLines log(options.verbosity != Verbosity::Quiet, true);
    // edited leaves order and added empty, so WriteEdited takes the slots in their own order and
    // looks for each one's record in the text.
    return WriteTable(entries, options.output, options.dryRun, log, &edited) ? ExitOk : ExitFailed;
}

} // namespace resmerge
