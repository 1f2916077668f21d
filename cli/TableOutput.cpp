#include "cli/TableOutput.h"

#include "catalog/HugeBlock.h"
#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/Streams.h"
#include "commands/Commands.h"
#include "commands/SaveCheck.h"
#include "table/ResourceWriter.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace resmerge {

namespace {

// The table is a megabyte that a merge writes from one end to the other. In
// ordinary pages that is some 270 page faults, a good part of a small
// merge's time; in one huge page it is one (bench/README.md, "Figures behind
// the code"). The system may decline the hint and use ordinary pages.
EntryTable* NewTableInHugePages() {
    // Never freed, like the table it holds; kept in static storage, where
    // the leak checker sees it.
    static auto* const block = new catalog::HugeBlock;
    if (!block->Allocate(sizeof(EntryTable)))
        return new EntryTable;
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker looks for pointers in the heap and in static storage,
    // not in memory mapped by hand: the table's strings are referenced here.
    __lsan_register_root_region(block->Data(), block->Size());
#endif
    return new (block->Data()) EntryTable;
}

// The records as the window's Save writes them.
void WriteRecords(const EntryTable& table, save::Sink& out) {
    ResourceWriter writer(out);
    table.ForEachFilled(
        [&](const std::string& key, const std::string& value) { writer.WriteRecord(key, value); });
}

} // namespace

void LogLines::AddItem(const std::string& line) {
    if (shown_ && asMessages_)
        Message(Shown(line));
    else if (shown_)
        Err().Line(ShownLogLine(line));
}

EntryTable& ProcessTable() {
    static EntryTable* const table = NewTableInHugePages();
    return *table;
}

std::string OutputName(const std::string& output) {
    return output == "-" ? std::string("standard output") : ShownName(output);
}

bool WriteTable(const EntryTable& table, const std::string& output, bool dryRun, LineList& log,
                const EditedFrom* from) {
    // A record the format cannot carry would corrupt every record after it
    // on the next read: refused before the file is opened, so it stays as
    // it was. Edits of a given table write the same records, so the same
    // check holds for them.
    const SaveCheck check = CheckTable(table);
    if (!check.CanSave()) {
        for (const std::string& line : check.refusals)
            log.AddItem(line);
        Message(OutputName(output) + (dryRun ? ": would not be written: " : ": not written: ") +
                check.RefusalText());
        return false;
    }
    const auto produce = [&](save::Sink& out) {
        if (from)
            WriteEdited(*from, table, [&](std::string_view bytes) { out.Write(bytes); });
        else
            WriteRecords(table, out);
    };
    const bool written = dryRun || WriteOutput(output, produce, &log);
    if (written)
        for (const std::string& line : check.warnings)
            log.AddItem(line);
    return written;
}

namespace {

// Standard output, made in the same pieces as a file.
class StandardOutput final : public save::Sink {
public:
    void Write(std::string_view bytes) override { Out().Write(bytes); }
};

} // namespace

bool WriteOutput(const std::string& output, const std::function<void(save::Sink&)>& produce,
                 LineList* log) {
    if (output == "-") {
        StandardOutput out;
        produce(out);
        return FinishStandardOutput();
    }
    const save::Result saved = save::Replace(output, produce);
    if (log)
        commands::LogSave(saved, output, *log);
    const std::string name = ShownName(output);
    switch (saved.status) {
    case save::Result::Status::Saved:
        if (!saved.warning.empty())
            Message(name + ": written, but " + saved.warning);
        return true;
    case save::Result::Status::NotOpened:
        Message(name + ": cannot open for writing: " + saved.message);
        return false;
    case save::Result::Status::Failed:
        Message(name + ": writing failed: " + ReasonText(saved.message) +
                "; the file is unchanged");
        return false;
    case save::Result::Status::Damaged:
        // The message ends with the name of the copy that keeps the old
        // bytes: nothing may follow it on the line.
        Message(name + ": writing failed midway, the file may be damaged: " + saved.message);
        return false;
    }
    return false;
}

} // namespace resmerge
