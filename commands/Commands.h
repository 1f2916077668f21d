#pragma once

#include "commands/FileNamePrompt.h"
#include "commands/LineList.h"
#include "save/Save.h"
#include "table/EntryTable.h"
#include "text/Utf8.h"

#include <cstddef>
#include <string>

// The four commands of the File menu. Each reports only through lines in
// `log`; `keys` mirrors the filled slots of the table, position n = slot n.
namespace commands {

// What a command did, for callers that act on it without reading the log (a
// script needs an exit status). The window ignores it: the log says it all.
struct Outcome {
    enum class Status {
        Done,        // the command ran to its end
        Cancelled,   // the prompt was cancelled
        CannotOpen,  // the file could not be opened; nothing was read or written
        ReadFailed,  // reading stopped early; the records read before stay stored
        Refused,     // Save: a record the format cannot carry; nothing was written
        WriteFailed, // Save: writing or replacing failed; the old file is intact
        Damaged      // Save: writing into the file itself failed midway
    };

    Status status = Status::Done;
    // The file name as opened, in the platform's bytes; empty when cancelled.
    std::string fileName;
    // Why it failed, in the system's words (for Refused, the log's lines
    // joined by "; "); empty on success.
    std::string reason;
    // Save: what went wrong after the new file was in place; the save holds.
    std::string warning;
    // Load and Load-and-merge: records with a key that found no free slot.
    int droppedForRoom = 0;
    // Load and Load-and-merge: what the text read holds of UTF-8, where it
    // stops being it and how many bytes are not, for text::TableEncoding::Of
    // to decide the encoding the window shows it in; nothing when nothing
    // was read.
    text::Utf8Scan utf8;

    bool Failed() const { return status != Status::Done && status != Status::Cancelled; }
};

// Told of every record a Load or Load-and-merge reads, in the order of the
// file, with what the command did with it: what a front end needs to say
// which keys collided, without a second table or a second read.
class RecordObserver {
public:
    enum class Fate {
        Stored,         // in `slot`; key and value are the slot's own strings
        AlreadyPresent, // Load-and-merge: a slot holds the key; nothing stored
        NoRoom,         // a non-empty key that found no free slot
        NoKey           // an empty key, which no command stores
    };
    virtual ~RecordObserver() = default;
    // `line`: where the record's key stands in the file. `slot`: where the
    // record was stored, or for AlreadyPresent the first slot that holds its
    // key; -1 otherwise.
    virtual void Read(const std::string& key, const std::string& value, std::size_t line, Fate fate,
                      int slot) = 0;
};

void Clear(EntryTable& table, LineList& keys, LineList& log);

// Fills the table from the file chosen, from slot 0. The caller runs Clear
// first (the window through its action), so the table and lists are empty.
Outcome Load(EntryTable& table, LineList& keys, LineList& log, FileNamePrompt& openDialog,
             RecordObserver* observer = nullptr);

Outcome LoadAndMerge(EntryTable& table, LineList& keys, LineList& log, FileNamePrompt& openDialog,
                     RecordObserver* observer = nullptr);

Outcome Save(const EntryTable& table, LineList& log, FileNamePrompt& saveDialog);

// The log's words for how a save of the file `name` went, for the window's
// Save and every command that saves a table its own way.
void LogSave(const save::Result& saved, const std::string& name, LineList& log);

} // namespace commands
