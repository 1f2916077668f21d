// update: a translated table brought up to a new source table. The table
// keeps its records as they are; the keys the source gained come in with the
// source's text, as the window's Load-and-merge would add them, and the
// keys whose source text changed or went away are named for the translator.

#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/KeyedTable.h"
#include "cli/Options.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "commands/Commands.h"
#include "table/ResourceReader.h"

namespace resmerge {

namespace {

struct Tally {
    long added = 0, changed = 0, obsolete = 0, unchanged = 0, noRoom = 0;
};

std::string Where(const std::string& file, long line) {
    return ShownName(file) + ":" + std::to_string(line) + ": ";
}

} // namespace

int Update(const UpdateOptions& options) {
    const std::string notWritten = "; " + OutputName(options.output) + " was not written";
    KeyedTable source, previous;
    if (!source.Read(options.sources.source))
        return ExitFailed;
    if (!options.sources.previousSource.empty() && !previous.Read(options.sources.previousSource))
        return ExitFailed;

    std::string error;
    const Input input = ResolveInput(options.table, error);
    const std::string tableName = ShownName(options.table);
    if (!error.empty()) {
        Message(tableName + ": cannot read standard input: " + error + notWritten);
        return ExitFailed;
    }
    ResourceReader reader;
    if (!reader.Open(input.path)) {
        Message(tableName + ": cannot open for reading: " + reader.ErrorText() + notWritten);
        return ExitFailed;
    }

    const bool told = options.verbosity != Verbosity::Quiet;
    EntryTable& table = ProcessTable();
    table.Empty();
    Tally tally;
    {
        EntryTable::Fill fill(table);
        while (!reader.AtEnd()) {
            ResourceRecord record = reader.ReadRecord();
            if (record.Key.empty())
                continue;
            const long line = static_cast<long>(record.KeyLine);
            const KeyedRecord* now = source.Find(record.Key);
            if (now == nullptr) {
                ++tally.obsolete;
                if (told)
                    Err().Line(Where(options.table, line) +
                               (options.dropObsolete ? "obsolete, left out: " : "obsolete: ") +
                               Shown(record.Key));
                if (options.dropObsolete)
                    continue;
            } else if (const KeyedRecord* before = previous.Find(record.Key);
                       before != nullptr && before->value != now->value) {
                ++tally.changed;
                if (told)
                    Err().Line(Where(source.given, now->line) +
                               "source changed: " + Shown(record.Key));
                if (options.resetChanged)
                    record.Value = now->value;
            } else {
                ++tally.unchanged;
            }
            if (!fill.Store(std::move(record.Key), std::move(record.Value)))
                ++tally.noRoom;
        }
        if (reader.Failed()) {
            Message(tableName + ": reading failed: " + reader.ErrorText() + notWritten);
            return ExitFailed;
        }
        // The source is not looked up again: its strings can move into the
        // table. A key the table holds, or that an earlier record of the
        // source brought, stays as it is: the first record of a key wins.
        for (KeyedRecord& record : source.records) {
            if (table.FirstSlot(record.key) >= 0)
                continue;
            if (options.verbosity == Verbosity::Verbose)
                Err().Line("+ " + Shown(record.key));
            ++tally.added;
            if (!fill.Store(std::move(record.key), std::move(record.value)))
                ++tally.noRoom;
        }
    }
    if (told)
        Message(tableName + ": " + std::to_string(tally.added) + " new, " +
                std::to_string(tally.changed) + " changed, " + std::to_string(tally.obsolete) +
                " obsolete, " + std::to_string(tally.unchanged) + " unchanged");
    if (tally.noRoom > 0) {
        Message(tableName + ": " + std::to_string(tally.noRoom) +
                (tally.noRoom == 1 ? " record was" : " records were") +
                " not stored: the table holds at most " + std::to_string(EntryTable::MaxEntries) +
                " entries" + (options.allowFull ? "" : notWritten));
        if (!options.allowFull)
            return ExitFailed;
    }
    LogLines log(told, true);
    return WriteTable(table, options.output, options.dryRun, log) ? ExitOk : ExitFailed;
}

} // namespace resmerge
