// merge: the window's Load, Load-and-merge and Save, in that order, with
// what a script needs besides: which keys collided, counts per file, a dry
// run, pipes.

#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/Options.h"
#include "cli/Streams.h"
#include "commands/Commands.h"
#include "commands/SaveCheck.h"
#include "table/RecordFormat.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace resmerge {

namespace {

// The table is a megabyte that a merge writes from one end to the other. In
// ordinary pages that is some 270 page faults, a good part of a small
// merge's time; in one huge page it is one. The system may decline the hint
// and use ordinary pages.
EntryTable* NewTableInHugePages() {
    constexpr std::size_t Huge = std::size_t{2} << 20;
    const std::size_t size = (sizeof(EntryTable) + Huge - 1) / Huge * Huge;
    void* mapped =
        ::mmap(nullptr, size + Huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return new EntryTable;
    const auto address = reinterpret_cast<std::uintptr_t>(mapped);
    void* aligned = reinterpret_cast<void*>((address + Huge - 1) & ~(Huge - 1));
    ::madvise(aligned, size, MADV_HUGEPAGE);
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker looks for pointers in the heap and in static storage,
    // not in memory mapped by hand: the table's strings are referenced here.
    __lsan_register_root_region(aligned, size);
#endif
    return new (aligned) EntryTable;
}

// The window's log, shown on standard error only when asked for. A printed
// line cannot be taken back, so emptying the log shows nothing.
class LogLines : public LineList {
public:
    explicit LogLines(bool shown) : shown_(shown) {}
    void Clear() override {}
    void AddItem(const std::string& line) override {
        if (shown_)
            Err().Line(line);
    }
    bool WantsLines() const override { return shown_; }

private:
    bool shown_;
};

std::string Plural(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string TableFull(int dropped) {
    return Plural(dropped, "record was", "records were") + " not stored: the table holds at most " +
           std::to_string(EntryTable::MaxEntries) + " entries";
}

// What happened to the records of one merged file that a user is told.
struct Event {
    enum class Kind { Added, Same, Conflict };
    std::size_t line; // of the record's key in its file
    Kind kind;
    int slot; // the slot added to, or the first slot holding the key
};

struct FileState {
    Input input;
    std::vector<Event> events;
    long added = 0, same = 0, conflicting = 0, noRoom = 0;
};

// Where the record in a slot came from, for the conflicts met later.
struct Origin {
    std::size_t file = 0;
    std::size_t line = 0;
};

// Counts and remembers, as the commands read, what a report needs: where
// each stored record came from and which records met a key already there.
class Tally : public commands::RecordObserver {
public:
    Tally(const EntryTable& table, std::vector<FileState>& files, bool verbose)
        : table_(table), files_(files), verbose_(verbose), origins_(EntryTable::MaxEntries) {}

    void StartFile(std::size_t file) { file_ = file; }
    const Origin& OriginOf(int slot) const { return origins_[static_cast<std::size_t>(slot)]; }

    void Read(const std::string&, const std::string& value, std::size_t line, Fate fate,
              int slot) override {
        FileState& f = files_[file_];
        switch (fate) {
        case Fate::Stored:
            origins_[static_cast<std::size_t>(slot)] = {file_, line};
            if (file_ > 0) {
                ++f.added;
                if (verbose_)
                    f.events.push_back({line, Event::Kind::Added, slot});
            }
            break;
        case Fate::AlreadyPresent:
            if (table_.Values()[slot] == value) {
                ++f.same;
                if (verbose_)
                    f.events.push_back({line, Event::Kind::Same, slot});
            } else {
                ++f.conflicting;
                f.events.push_back({line, Event::Kind::Conflict, slot});
            }
            break;
        case Fate::NoRoom:
            ++f.noRoom;
            break;
        case Fate::NoKey:
            break;
        }
    }

private:
    const EntryTable& table_;
    std::vector<FileState>& files_;
    bool verbose_;
    std::size_t file_ = 0;
    std::vector<Origin> origins_;
};

std::string Where(const std::string& file, std::size_t line) {
    return file + ":" + std::to_string(line);
}

// Says what the merge of file `f` did: a line per event, then the counts.
void ReportMerged(const std::vector<FileState>& files, std::size_t f, const EntryTable& table,
                  const Tally& tally, Verbosity verbosity) {
    const FileState& file = files[f];
    if (verbosity == Verbosity::Quiet)
        return;
    for (const Event& e : file.events) {
        const std::string& key = table.Keys()[e.slot];
        switch (e.kind) {
        case Event::Kind::Added:
            Err().Line("+ " + Shown(key));
            break;
        case Event::Kind::Same:
            Err().Line("= " + Shown(key));
            break;
        case Event::Kind::Conflict: {
            const Origin& holder = tally.OriginOf(e.slot);
            Err().Line(Where(file.input.given, e.line) + ": conflict: " + Shown(key) +
                       " keeps the value from " +
                       Where(files[holder.file].input.given, holder.line));
            break;
        }
        }
    }
    Message(file.input.given + ": " + std::to_string(file.added) + " added, " +
            std::to_string(file.same) + " already present with the same value, " +
            std::to_string(file.conflicting) + " conflicting, " + std::to_string(file.noRoom) +
            " left out for want of room");
}

// Reports a read that did not bring in every record of the file; true when
// the merge may go on.
bool ReadWhole(const commands::Outcome& outcome, const std::string& given, bool allowFull,
               const std::string& consequence) {
    using Status = commands::Outcome::Status;
    if (outcome.status == Status::CannotOpen) {
        Message(given + ": cannot open for reading: " + outcome.reason + consequence);
        return false;
    }
    if (outcome.status == Status::ReadFailed) {
        Message(given + ": reading failed: " + outcome.reason + consequence);
        return false;
    }
    if (outcome.droppedForRoom > 0) {
        // Said even when allowed: the records left out are not in OUT.
        Message(given + ": " + TableFull(outcome.droppedForRoom) + (allowFull ? "" : consequence));
        return allowFull;
    }
    return true;
}

// "-o -": the bytes Save would write, to standard output. Save itself
// replaces a file through a temporary one beside it, which a pipe has not.
bool WriteToStandardOutput(const EntryTable& table, LineList& log) {
    const SaveCheck check = CheckTable(table);
    if (!check.CanSave()) {
        for (const std::string& line : check.refusals)
            log.AddItem(line);
        Message("standard output: not written: " + check.RefusalText());
        return false;
    }
    std::string bytes;
    table.ForEachFilled([&](const std::string& key, const std::string& value) {
        record_format::AppendRecord(bytes, key, value);
        if (bytes.size() >= 64 * 1024) {
            Out().Write(bytes);
            bytes.clear();
        }
    });
    Out().Write(bytes);
    const bool written = FinishStandardOutput();
    if (written) {
        for (const std::string& line : check.warnings)
            log.AddItem(line);
    }
    return written;
}

bool Save(const EntryTable& table, const std::string& output, LineList& log) {
    GivenFileName target(output);
    const commands::Outcome saved = commands::Save(table, log, target);
    using Status = commands::Outcome::Status;
    switch (saved.status) {
    case Status::CannotOpen:
        Message(output + ": cannot open for writing: " + saved.reason);
        return false;
    case Status::Refused:
        Message(output + ": not written: " + saved.reason);
        return false;
    case Status::WriteFailed:
        Message(output + ": writing failed: " + ReasonText(saved.reason) +
                "; the file is unchanged");
        return false;
    case Status::Damaged:
        Message(output + ": writing failed midway, the file may be damaged: " + saved.reason);
        return false;
    default:
        if (!saved.warning.empty())
            Message(output + ": written, but " + saved.warning);
        return true;
    }
}

// A dry run: what Save would refuse, without opening anything.
bool CouldSave(const EntryTable& table, const std::string& output, LineList& log) {
    const SaveCheck check = CheckTable(table);
    for (const std::string& line : check.CanSave() ? check.warnings : check.refusals)
        log.AddItem(line);
    if (check.CanSave())
        return true;
    Message((output == "-" ? std::string("standard output") : output) +
            ": would not be written: " + check.RefusalText());
    return false;
}

} // namespace

int Merge(const MergeOptions& options) {
    std::vector<FileState> files(options.inputs.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string error;
        files[i].input = ResolveInput(options.inputs[i], error);
        if (!error.empty()) {
            Message(options.inputs[i] + ": cannot read standard input: " + error);
            return ExitFailed;
        }
    }
    const bool toStdout = options.output == "-";
    const std::string shownOutput = toStdout ? "standard output" : options.output;

    // A merge whose inputs were not all read, or (unless allowed) one that
    // left records out for want of room, is not the merge that was asked
    // for: OUT keeps what it held.
    const std::string notWritten = "; " + shownOutput + " was not written";
    // Never freed: the system takes the memory back faster at exit than
    // thirty thousand string destructors would.
    static EntryTable* const table = NewTableInHugePages();
    LogLines log(options.log);
    LogLines keys(false); // the key list is never shown
    Tally tally(*table, files, options.verbosity == Verbosity::Verbose);

    commands::Clear(*table, keys, log);
    for (std::size_t i = 0; i < files.size(); ++i) {
        GivenFileName prompt(files[i].input.path);
        tally.StartFile(i);
        const commands::Outcome read =
            i == 0 ? commands::Load(*table, keys, log, prompt, &tally)
                   : commands::LoadAndMerge(*table, keys, log, prompt, &tally);
        if (i > 0 && read.status != commands::Outcome::Status::CannotOpen)
            ReportMerged(files, i, *table, tally, options.verbosity);
        files[i].events = {};
        if (!ReadWhole(read, files[i].input.given, options.allowFull, notWritten))
            return ExitFailed;
    }

    long conflicts = 0;
    for (const FileState& f : files)
        conflicts += f.conflicting;

    bool ok = true;
    if (options.dryRun)
        ok = CouldSave(*table, options.output, log);
    else if (toStdout)
        ok = WriteToStandardOutput(*table, log);
    else
        ok = Save(*table, options.output, log);
    if (!ok)
        return ExitFailed;
    if (options.failOnConflict && conflicts > 0) {
        Message(Plural(conflicts, "conflict", "conflicts") + " and --fail-on-conflict" +
                (options.dryRun ? "" : " (" + shownOutput + " was written)"));
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace resmerge
