// update: a translated table brought up to a new source table. It is the
// window's Load of the table and Load-and-merge of the source, as merge runs
// them: the table keeps its records as they are, and the keys the source
// gained come in with the source's text. What a translator must hear of
// besides, keys whose source text changed or went away, is told on the way.

#include "catalog/FromTables.h"
#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "commands/Commands.h"
#include "text/TableEncoding.h"

#include <memory>
#include <string_view>
#include <unordered_map>

namespace resmerge {

namespace {

struct Tally {
    long added = 0, changed = 0, obsolete = 0, unchanged = 0, noRoom = 0;
};

// Follows the source as Load-and-merge reads it: which slots of the table
// the source still has, which of them it changed since the previous source,
// and what it added.
class SourceWatch : public commands::RecordObserver {
public:
    SourceWatch(const Options& options, const catalog::KeyedTable& previous, Tally& tally)
        : options_(options), previous_(previous), tally_(tally),
          inSource_(EntryTable::MaxEntries, false), changed_(EntryTable::MaxEntries, false) {}

    void Read(const std::string& key, const std::string& value, std::size_t line, Fate fate,
              int slot) override {
        switch (fate) {
        case Fate::Stored:
            // Its later records meet the slot as the source's own: the first
            // record of a key wins, and a repeat is no change of the source.
            inSource_[static_cast<std::size_t>(slot)] = true;
            Added(key);
            break;
        case Fate::AlreadyPresent:
            if (!IsNew(key))
                lastHeld_ = key;
            // A key the source repeats was met at its first record.
            if (inSource_[static_cast<std::size_t>(slot)])
                break;
            inSource_[static_cast<std::size_t>(slot)] = true;
            if (const catalog::KeyedRecord* before = previous_.Find(key);
                before != nullptr &&
                catalog::Compare(std::nullopt, value, before->value).sourceChanged) {
                changed_[static_cast<std::size_t>(slot)] = true;
                if (options_.resetChanged)
                    resets_.push_back({slot, value});
                if (options_.verbosity != Verbosity::Quiet)
                    Err().Line(Where(options_.source, line) + "source changed: " + Shown(key));
            }
            break;
        case Fate::NoRoom:
            // Dropping the obsolete keys may make room: such records wait
            // until the table knows what it keeps.
            if (options_.dropObsolete) {
                after_.emplace(key, lastHeld_); // where it goes if it finds room
                waiting_.push_back({key, value});
            } else
                ++tally_.noRoom;
            break;
        case Fate::NoKey:
            break;
        }
    }

    // Stores the records that found no room, in their order, into the table
    // that dropped the obsolete keys; a key they repeat is stored once.
    void StoreWaiting(EntryTable& table, EntryTable::Fill& fill) {
        for (auto& [key, value] : waiting_) {
            if (table.FirstSlot(key) >= 0)
                continue;
            if (!fill.CanStore(key)) {
                ++tally_.noRoom;
                continue;
            }
            Added(key);
            fill.Store(std::move(key), std::move(value));
        }
        waiting_.clear();
    }

    bool HasWaiting() const { return !waiting_.empty(); }

    // The slots of the updated table in the order that places each key the
    // source added after the key the table held before it in the source, or
    // first where none did: where the source has it.
    std::vector<int> Order(const EntryTable& table) const {
        // The keys the source added, by the key they go after; and the
        // last record of each such key, which they follow.
        std::unordered_map<std::string_view, std::vector<int>> added;
        std::unordered_map<std::string_view, int> lastOf;
        for (int slot = 0; slot < table.EntryCount(); ++slot)
            if (const auto it = after_.find(table.Keys()[slot]); it != after_.end())
                added[it->second].push_back(slot);
        for (int slot = 0; slot < table.EntryCount(); ++slot)
            if (added.contains(table.Keys()[slot]))
                lastOf[table.Keys()[slot]] = slot;
        std::vector<int> order;
        order.reserve(static_cast<std::size_t>(table.EntryCount()));
        const auto addAfter = [&](std::string_view key) {
            if (const auto it = added.find(key); it != added.end())
                order.insert(order.end(), it->second.begin(), it->second.end());
        };
        addAfter("");
        for (int slot = 0; slot < table.EntryCount(); ++slot) {
            const std::string& key = table.Keys()[slot];
            if (IsNew(key))
                continue;
            order.push_back(slot);
            if (const auto last = lastOf.find(key); last != lastOf.end() && last->second == slot)
                addAfter(key);
        }
        return order;
    }

    bool InSource(int firstSlot) const { return inSource_[static_cast<std::size_t>(firstSlot)]; }
    bool Changed(int firstSlot) const { return changed_[static_cast<std::size_t>(firstSlot)]; }
    const std::vector<std::pair<int, std::string>>& Resets() const { return resets_; }

private:
    void Added(const std::string& key) {
        after_.emplace(key, lastHeld_);
        ++tally_.added;
        if (options_.verbosity == Verbosity::Verbose)
            Err().Line("+ " + Shown(key));
    }

    bool IsNew(const std::string& key) const { return after_.contains(key); }

    const Options& options_;
    const catalog::KeyedTable& previous_;
    Tally& tally_;
    // Each key the source added, and the key held before it ("" for none).
    std::unordered_map<std::string, std::string> after_;
    std::string lastHeld_;
    std::vector<bool> inSource_;
    std::vector<bool> changed_;
    std::vector<std::pair<int, std::string>> resets_;
    std::vector<std::pair<std::string, std::string>> waiting_;
};

// Remembers the line of each record the table's Load stores, for the
// obsolete keys named once the source has been read.
class LineWatch : public commands::RecordObserver {
public:
    void Read(const std::string&, const std::string&, std::size_t line, Fate fate,
              int slot) override {
        if (fate == Fate::Stored) {
            if (lines_.size() <= static_cast<std::size_t>(slot))
                lines_.resize(static_cast<std::size_t>(slot) + 1);
            lines_[static_cast<std::size_t>(slot)] = line;
        } else if (fate == Fate::NoRoom) {
            ++noRoom;
        }
    }
    std::size_t LineOf(int slot) const { return lines_[static_cast<std::size_t>(slot)]; }
    long noRoom = 0;

private:
    std::vector<std::size_t> lines_;
};

// Whether a file read holds anything but ASCII, which every encoding of a
// table writes alike.
bool HoldsLetters(const commands::Outcome& read) {
    return read.utf8.Sequences() + read.utf8.InvalidBytes() > 0;
}

} // namespace

int Update(const Options& options) {
    if (options.resetChanged && options.previousSource.empty())
        throw UsageError{"--reset-changed needs --previous-source OLD"};
    const std::string& tableName = options.operands[0];
    const std::string notWritten = "; " + OutputName(options.output) + " was not written";
    catalog::KeyedTable previous;
    if (!options.previousSource.empty() && !ReadKeyed(options.previousSource, previous))
        return ExitFailed;
    Input inputs[2];
    const std::string* names[2] = {&tableName, &options.source};
    for (int i = 0; i < 2; ++i) {
        std::string error;
        inputs[i] = ResolveInput(*names[i], error);
        if (!error.empty()) {
            Message(ShownName(*names[i]) + ": cannot read standard input: " + error + notWritten);
            return ExitFailed;
        }
    }

    EntryTable& table = ProcessTable();
    LogLines quiet(false);
    commands::Clear(table, quiet, quiet);
    Tally tally;
    LineWatch lines;
    GivenFileName tableFile(inputs[0].path);
    const commands::Outcome tableRead = commands::Load(table, quiet, quiet, tableFile, &lines);
    if (!ReadWhole(tableRead, tableName, notWritten))
        return ExitFailed;
    const int tableEntries = table.EntryCount();
    // The table's bytes, which the update edits rather than rewrites.
    EditedFrom edited;
    {
        std::string error;
        if (!merge3::ReadTableFile(inputs[0].path, edited.text, error)) {
            Message(ShownName(tableName) + ": cannot read: " + error + notWritten);
            return ExitFailed;
        }
    }
    SourceWatch source(options, previous, tally);
    GivenFileName sourceFile(inputs[1].path);
    const commands::Outcome sourceRead =
        commands::LoadAndMerge(table, quiet, quiet, sourceFile, &source);
    if (!ReadWhole(sourceRead, options.source, notWritten))
        return ExitFailed;
    // As the window's log says of a merge: the source's text comes in with
    // its bytes, so a source in another encoding leaves a table of two.
    const text::TableEncoding tableEncoding = text::TableEncoding::Of(tableRead.utf8);
    const text::TableEncoding sourceEncoding = text::TableEncoding::Of(sourceRead.utf8);
    if (options.verbosity != Verbosity::Quiet && tableEncoding != sourceEncoding &&
        HoldsLetters(tableRead) && HoldsLetters(sourceRead) &&
        (tally.added > 0 || source.HasWaiting() || !source.Resets().empty()))
        Message(ShownName(options.source) + ": warning: in " + sourceEncoding.Name() +
                ", the table in " + tableEncoding.Name() +
                ": the text taken from it keeps its bytes, and the table mixes both");
    tally.noRoom += lines.noRoom;
    for (const auto& [slot, value] : source.Resets())
        table.Replace(slot, value);

    // The table's own records, in its order: obsolete, changed or unchanged.
    // Dropping the obsolete ones makes a new table of the others.
    std::unique_ptr<EntryTable> kept;
    std::unique_ptr<EntryTable::Fill> fill;
    if (options.dropObsolete) {
        kept = std::make_unique<EntryTable>();
        fill = std::make_unique<EntryTable::Fill>(*kept);
    }
    for (int slot = 0; slot < table.EntryCount(); ++slot) {
        const std::string& key = table.Keys()[slot];
        const int first = table.FirstSlot(key);
        const bool obsolete = slot < tableEntries && !source.InSource(first);
        if (slot < tableEntries) {
            if (obsolete)
                ++tally.obsolete;
            else if (source.Changed(first))
                ++tally.changed;
            else
                ++tally.unchanged;
            if (obsolete && options.verbosity != Verbosity::Quiet)
                Err().Line(Where(tableName, lines.LineOf(slot)) +
                           (options.dropObsolete ? "obsolete, left out: " : "obsolete: ") +
                           Shown(key));
        }
        if (fill && !obsolete)
            fill->Store(key, table.Values()[slot]);
    }
    if (fill) {
        source.StoreWaiting(*kept, *fill);
        fill->Finish();
    }

    const std::string shownTable = ShownName(tableName);
    if (options.verbosity != Verbosity::Quiet)
        Message(shownTable + ": " + std::to_string(tally.added) + " new, " +
                std::to_string(tally.changed) + " changed, " + std::to_string(tally.obsolete) +
                " obsolete, " + std::to_string(tally.unchanged) + " unchanged");
    if (tally.noRoom > 0) {
        Message(shownTable + ": " + TableFull(tally.noRoom) +
                (options.allowFull ? "" : notWritten));
        if (!options.allowFull)
            return ExitFailed;
    }
    const EntryTable& updated = kept ? *kept : table;
    edited.order = source.Order(updated);
    LogLines log(options.verbosity != Verbosity::Quiet, true);
    return WriteTable(updated, options.output, options.dryRun, log, &edited) ? ExitOk : ExitFailed;
}

} // namespace resmerge
