#pragma once

#include "commands/FileNamePrompt.h"
#include "commands/LineList.h"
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
    // Load and Load-and-merge: the line (from 1) of the first byte of the
    // file that is not UTF-8; 0 when the text read is all UTF-8, or when
    // nothing was read.
    std::size_t firstNonUtf8Line = 0;
    // Load and Load-and-merge: the valid UTF-8 sequences of two bytes or more
    // in the text read, and its bytes that are not UTF-8; both 0 when nothing
    // was read.
    std::size_t utf8Sequences = 0;
    std::size_t nonUtf8Bytes = 0;

    bool Failed() const { return status != Status::Done && status != Status::Cancelled; }
    // A file was read, and its text is not UTF-8.
    bool ReadNonUtf8() const { return firstNonUtf8Line != 0; }
    // Whether the text read is a UTF-8 table, by the rule of text::TakenAsUtf8:
    // a few stray bytes do not make it another encoding.
    bool ReadAsUtf8() const { return text::TakenAsUtf8(utf8Sequences, nonUtf8Bytes); }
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

} // namespace commands
