#pragma once

#include "cli/TableEdits.h"
#include "commands/LineList.h"
#include "save/Save.h"
#include "table/EntryTable.h"

#include <functional>
#include <string>

// Where the commands that make a table (merge, update, po import, xliff
// import) put it: a file, written with the care of the window's Save from
// the records or as edits of a table given, standard output, or nowhere in a
// dry run.
// One place, so that all of them refuse, warn and keep the old file alike.
namespace resmerge {

// The window's log, shown on standard error only when asked for. A printed
// line cannot be taken back, so emptying the log shows nothing. `asMessages`
// shows each line as a message of resmerge's own, its bytes escaped (the
// log names keys and files as they are).
class LogLines : public LineList {
public:
    explicit LogLines(bool shown, bool asMessages = false)
        : shown_(shown), asMessages_(asMessages) {}
    void Clear() override {}
    void AddItem(const std::string& line) override;
    bool WantsLines() const override { return shown_; }

private:
    bool shown_;
    bool asMessages_;
};

// A table that lives until the process ends, emptied. Never freed: the
// system takes the memory back faster at exit than thirty thousand string
// destructors would.
EntryTable& ProcessTable();

// "standard output" for "-", else the name shown safely.
std::string OutputName(const std::string& output);

// Writes the table to `output` ("-": standard output) as Save would, or in a
// dry run says only what Save would refuse. With `from`, the table is
// written as edits of the table given (TableEdits.h), else from nothing.
// Failures are told; true when the table was written (or would be).
bool WriteTable(const EntryTable& table, const std::string& output, bool dryRun, LineList& log,
                const EditedFrom* from = nullptr);

// Writes what `produce` makes to `output` ("-": standard output), a file
// with the care a table is saved with, made in pieces so that the whole of
// it is never held at once. Failures are told, and logged in `log` as the
// window's Save logs them; true when it was written.
bool WriteOutput(const std::string& output, const std::function<void(save::Sink&)>& produce,
                 LineList* log = nullptr);

} // namespace resmerge
