#include "commands/Commands.h"

#include "commands/SaveCheck.h"
#include "table/ResourceFile.h"

#include <QFile>

#include <string>
#include <utility>

namespace commands {

namespace {

// The platform's bytes for a file name: what is opened, and what the log
// shows, so the log names exactly the file the dialog returned.
std::string NameBytes(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Lines that end a read which did not go as planned. Silent when it did.
void ReportReadEnd(const ResourceReader& reader, const std::string& name, int droppedForRoom,
                   LineList& log) {
    if (reader.Failed()) {
        log.AddItem("Reading " + name + " failed: " + reader.ErrorText() +
                    "; the records read before the failure are kept");
    }
    if (droppedForRoom > 0) {
        log.AddItem("Table full: " + Plural(droppedForRoom, "record was", "records were") +
                    " not stored; the table holds at most " +
                    std::to_string(EntryTable::MaxEntries) + " entries");
    }
}

} // namespace

void Clear(EntryTable& table, LineList& keys, LineList& log) {
    table.Empty();
    log.Clear();
    log.AddItem("Clear complete");
    keys.Clear();
}

void Load(EntryTable& table, LineList& keys, LineList& log, FileNamePrompt& openDialog,
          const std::function<void()>& executeClear) {
    executeClear();
    if (!openDialog.Execute())
        return;
    const std::string name = NameBytes(openDialog.FileName());
    ResourceReader reader;
    if (!reader.Open(name)) {
        log.AddItem("Cannot open input file: " + name);
        return;
    }
    EntryTable::Fill fill(table);
    int droppedForRoom = 0;
    while (!reader.AtEnd()) {
        ResourceRecord record = reader.ReadRecord();
        log.AddItem(record.Value);
        if (fill.CanStore(record.Key)) {
            keys.AddItem(record.Key);
            fill.Store(std::move(record.Key), std::move(record.Value));
        } else if (!record.Key.empty()) {
            ++droppedForRoom;
        }
    }
    fill.Finish();
    reader.Close();
    ReportReadEnd(reader, name, droppedForRoom, log);
}

void LoadAndMerge(EntryTable& table, LineList& keys, LineList& log, FileNamePrompt& openDialog) {
    if (!openDialog.Execute())
        return;
    const std::string name = NameBytes(openDialog.FileName());
    ResourceReader reader;
    if (!reader.Open(name)) {
        log.AddItem("Cannot open input file: " + name);
        return;
    }
    log.Clear();
    log.AddItem("Merging: ");
    EntryTable::Fill fill(table);
    int droppedForRoom = 0;
    while (!reader.AtEnd()) {
        ResourceRecord record = reader.ReadRecord();
        // Searches every slot, those this merge filled included, so a key
        // that repeats in the merged file is stored once.
        if (table.Contains(record.Key))
            continue;
        if (!fill.CanStore(record.Key)) {
            if (!record.Key.empty())
                ++droppedForRoom;
            continue;
        }
        keys.AddItem(record.Key);
        log.AddItem("+++ " + record.Value);
        fill.Store(std::move(record.Key), std::move(record.Value));
    }
    fill.Finish();
    reader.Close();
    ReportReadEnd(reader, name, droppedForRoom, log);
}

void Save(const EntryTable& table, LineList& log, FileNamePrompt& saveDialog) {
    if (!saveDialog.Execute())
        return;
    const std::string name = NameBytes(saveDialog.FileName());
    // A record the format cannot carry would corrupt every record after it
    // on the next read: refuse before the file is opened, so it stays as it was.
    const SaveCheck check = CheckTable(table);
    if (!check.CanSave()) {
        for (const std::string& line : check.refusals)
            log.AddItem(line);
        return;
    }
    ResourceWriter writer;
    if (!writer.Open(name)) {
        log.AddItem("Cannot open output file: " + name);
        return;
    }
    table.ForEachFilled(
        [&](const std::string& key, const std::string& value) { writer.WriteRecord(key, value); });
    if (!writer.Close()) {
        log.AddItem("Cannot save " + name + ": " + writer.ErrorText() +
                    "; the file on disk is unchanged");
        return;
    }
    for (const std::string& line : check.warnings)
        log.AddItem(line);
}

} // namespace commands
