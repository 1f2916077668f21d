#include "commands/Commands.h"

#include "commands/SaveCheck.h"
#include "save/Save.h"
#include "table/ResourceReader.h"
#include "table/ResourceWriter.h"

#include <string>
#include <utility>

namespace commands {

namespace {

std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Lines that end a read which did not go as planned. Silent when it did.
void ReportReadEnd(const ResourceReader& reader, const std::string& name, int droppedForRoom,
                   LineList& log) {
    // The reason first, the file's name last: the log is narrow, and a long
    // name would push the reason out of sight.
    if (reader.Failed()) {
        log.AddFileLine("Read stopped, " + reader.ErrorText() +
                        "; the records before are kept: " + name);
    }
    if (droppedForRoom > 0) {
        log.AddItem("Not stored, the table is full at " + std::to_string(EntryTable::MaxEntries) +
                    " entries: " + Plural(droppedForRoom, "record", "records"));
    }
}

Outcome CannotOpen(Outcome outcome, const std::string& reason) {
    outcome.status = Outcome::Status::CannotOpen;
    outcome.reason = reason;
    return outcome;
}

// Shows the open dialog and opens the file chosen. False when there is
// nothing to read: the user cancelled, or the file cannot be opened (logged).
bool OpenChosenFile(FileNamePrompt& openDialog, ResourceReader& reader, LineList& log,
                    Outcome& outcome) {
    if (!openDialog.Execute()) {
        outcome.status = Outcome::Status::Cancelled;
        return false;
    }
    outcome.fileName = openDialog.FileName().native();
    if (!reader.Open(outcome.fileName)) {
        log.AddFileLine("Cannot open input file: " + outcome.fileName, reader.ErrorText());
        outcome = CannotOpen(std::move(outcome), reader.ErrorText());
        return false;
    }
    return true;
}

// Ends a read: EntryCount takes the running index, the file is closed, and
// what did not go as planned is logged and told.
Outcome FinishRead(EntryTable::Fill& fill, ResourceReader& reader, int droppedForRoom,
                   LineList& log, Outcome outcome) {
    fill.Finish();
    reader.Close();
    ReportReadEnd(reader, outcome.fileName, droppedForRoom, log);
    outcome.droppedForRoom = droppedForRoom;
    outcome.utf8 = reader.Utf8();
    if (reader.Failed()) {
        outcome.status = Outcome::Status::ReadFailed;
        outcome.reason = reader.ErrorText();
    }
    return outcome;
}

// Stores the record in the next slot and tells the observer where it went.
void StoreNext(EntryTable& table, EntryTable::Fill& fill, ResourceRecord record,
               RecordObserver* observer) {
    const int slot = fill.NextIndex();
    fill.Store(std::move(record.Key), std::move(record.Value));
    if (observer)
        observer->Read(table.Keys()[slot], table.Values()[slot], record.KeyLine,
                       RecordObserver::Fate::Stored, slot);
}

// A record that is not stored for want of a key or of room: one without room
// is counted.
void NotStored(const ResourceRecord& record, int& droppedForRoom, RecordObserver* observer) {
    if (!record.Key.empty())
        ++droppedForRoom;
    if (observer)
        observer->Read(
            record.Key, record.Value, record.KeyLine,
            record.Key.empty() ? RecordObserver::Fate::NoKey : RecordObserver::Fate::NoRoom, -1);
}

} // namespace

void Clear(EntryTable& table, LineList& keys, LineList& log) {
    table.Empty();
    log.Clear();
    log.AddItem("Clear complete");
    keys.Clear();
}

Outcome Load(EntryTable& table, LineList& keys, LineList& log, FileNamePrompt& openDialog,
             RecordObserver* observer) {
    Outcome outcome;
    ResourceReader reader;
    if (!OpenChosenFile(openDialog, reader, log, outcome))
        return outcome;
    EntryTable::Fill fill(table);
    int droppedForRoom = 0;
    while (!reader.AtEnd()) {
        ResourceRecord record = reader.ReadRecord();
        log.AddItem(record.Value); // the value itself: nothing is built
        if (fill.CanStore(record.Key)) {
            keys.AddItem(record.Key);
            StoreNext(table, fill, std::move(record), observer);
        } else {
            NotStored(record, droppedForRoom, observer);
        }
    }
    return FinishRead(fill, reader, droppedForRoom, log, std::move(outcome));
}

Outcome LoadAndMerge(EntryTable& table, LineList& keys, LineList& log, FileNamePrompt& openDialog,
                     RecordObserver* observer) {
    Outcome outcome;
    ResourceReader reader;
    if (!OpenChosenFile(openDialog, reader, log, outcome))
        return outcome;
    log.Clear();
    log.AddItem("Merging: ");
    EntryTable::Fill fill(table);
    const bool logLines = log.WantsLines();
    int droppedForRoom = 0;
    while (!reader.AtEnd()) {
        ResourceRecord record = reader.ReadRecord();
        // Searches every slot, those this merge filled included, so a key
        // that repeats in the merged file is stored once.
        if (const int first = table.FirstSlot(record.Key); first >= 0) {
            if (observer)
                observer->Read(record.Key, record.Value, record.KeyLine,
                               RecordObserver::Fate::AlreadyPresent, first);
            continue;
        }
        if (!fill.CanStore(record.Key)) {
            NotStored(record, droppedForRoom, observer);
            continue;
        }
        keys.AddItem(record.Key);
        if (logLines)
            log.AddItem("+++ " + record.Value);
        StoreNext(table, fill, std::move(record), observer);
    }
    return FinishRead(fill, reader, droppedForRoom, log, std::move(outcome));
}

void LogSave(const save::Result& saved, const std::string& name, LineList& log) {
    switch (saved.status) {
    case save::Result::Status::NotOpened:
        log.AddFileLine("Cannot open output file: " + name, saved.message);
        break;
    case save::Result::Status::Failed:
    case save::Result::Status::Damaged:
        // Only a write into the file itself, failing after the old bytes
        // began to be overwritten, can leave it other than it was.
        log.AddFileLine("Not saved, " + saved.message +
                        (saved.status == save::Result::Status::Damaged
                             ? "; the file may be damaged: "
                             : "; the file on disk is unchanged: ") +
                        name);
        break;
    case save::Result::Status::Saved:
        if (!saved.warning.empty())
            log.AddFileLine("Saved, with a warning: " + saved.warning + ": " + name);
        break;
    }
}

Outcome Save(const EntryTable& table, LineList& log, FileNamePrompt& saveDialog) {
    Outcome outcome;
    if (!saveDialog.Execute()) {
        outcome.status = Outcome::Status::Cancelled;
        return outcome;
    }
    const std::string name = saveDialog.FileName().native();
    outcome.fileName = name;
    // A record the format cannot carry would corrupt every record after it
    // on the next read: refuse before the file is opened, so it stays as it was.
    const SaveCheck check = CheckTable(table);
    if (!check.CanSave()) {
        outcome.status = Outcome::Status::Refused;
        for (const std::string& line : check.refusals)
            log.AddItem(line);
        outcome.reason = check.RefusalText();
        return outcome;
    }
    const save::Result saved = save::Replace(name, [&](save::Sink& out) {
        ResourceWriter writer(out);
        table.ForEachFilled([&](const std::string& key, const std::string& value) {
            writer.WriteRecord(key, value);
        });
    });
    LogSave(saved, name, log);
    if (saved.status == save::Result::Status::NotOpened)
        return CannotOpen(std::move(outcome), saved.message);
    if (!saved.ok()) {
        outcome.status = saved.status == save::Result::Status::Damaged
                             ? Outcome::Status::Damaged
                             : Outcome::Status::WriteFailed;
        outcome.reason = saved.message;
        return outcome;
    }
    outcome.warning = saved.warning;
    for (const std::string& line : check.warnings)
        log.AddItem(line);
    return outcome;
}

} // namespace commands
