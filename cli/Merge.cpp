// merge: the window's Load, Load-and-merge and Save, in that order, with
// what a script needs besides: which keys collided, counts per file, a dry
// run, pipes.

#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "commands/Commands.h"

namespace resmerge {

namespace {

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
            Err().Line(Where(file.input.given, e.line) + "conflict: " + Shown(key) +
                       " keeps the value from " + At(files[holder.file].input.given, holder.line));
            break;
        }
        }
    }
    Message(ShownName(file.input.given) + ": " + std::to_string(file.added) + " added, " +
            std::to_string(file.same) + " already present with the same value, " +
            std::to_string(file.conflicting) + " conflicting, " + std::to_string(file.noRoom) +
            " left out for want of room");
}

// Reports a read that did not bring in every record of the file; true when
// the merge may go on.
bool ReadAllOf(const commands::Outcome& outcome, const std::string& file, bool allowFull,
               const std::string& consequence) {
    if (!ReadWhole(outcome, file, consequence))
        return false;
    if (outcome.droppedForRoom > 0) {
        // Said even when allowed: the records left out are not in OUT.
        Message(ShownName(file) + ": " + TableFull(outcome.droppedForRoom) +
                (allowFull ? "" : consequence));
        return allowFull;
    }
    return true;
}

} // namespace

int Merge(const Options& options) {
    const std::vector<std::string>& inputs = options.operands;
    std::vector<FileState> files(inputs.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string error;
        files[i].input = ResolveInput(inputs[i], error);
        if (!error.empty()) {
            Message(ShownName(inputs[i]) + ": cannot read standard input: " + error);
            return ExitFailed;
        }
    }
    const std::string shownOutput = OutputName(options.output);

    // A merge whose inputs were not all read, or (unless allowed) one that
    // left records out for want of room, is not the merge that was asked
    // for: OUT keeps what it held.
    const std::string notWritten = "; " + shownOutput + " was not written";
    EntryTable* const table = &ProcessTable();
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
        if (!ReadAllOf(read, files[i].input.given, options.allowFull, notWritten))
            return ExitFailed;
    }

    long conflicts = 0;
    for (const FileState& f : files)
        conflicts += f.conflicting;

    // BASE's own bytes, edited, where asked: the window's Save writes its
    // records only.
    EditedFrom base;
    if (options.keepLayout) {
        std::string error;
        if (!merge3::ReadTableFile(files[0].input.path, base.text, error)) {
            Message(ShownName(inputs[0]) + ": cannot read: " + error + notWritten);
            return ExitFailed;
        }
    }
    if (!WriteTable(*table, options.output, options.dryRun, log,
                    options.keepLayout ? &base : nullptr))
        return ExitFailed;
    if (options.failOnConflict && conflicts > 0) {
        Message(Plural(conflicts, "conflict", "conflicts") + " and --fail-on-conflict" +
                (options.dryRun ? "" : " (" + shownOutput + " was written)"));
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace resmerge
