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

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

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
    // `held`: how many slots the table filled before the source is read.
    SourceWatch(const Options& options, const catalog::KeyedTable& previous, Tally& tally, int held)
        : options_(options), previous_(previous), tally_(tally), held_(held),
          inSource_(EntryTable::MaxEntries, false), changed_(EntryTable::MaxEntries, false) {}

    void Read(const std::string& key, const std::string& value, std::size_t line, Fate fate,
              int slot) override {
        switch (fate) {
        case Fate::Stored:
            // Its later records meet the slot as the source's own: the first
            // record of a key wins, and a repeat is no change of the source.
            inSource_[static_cast<std::size_t>(slot)] = true;
            Added(key);
            added_.push_back({lastHeld_, slot});
            break;
        case Fate::AlreadyPresent:
            if (slot < held_)
                lastHeld_ = slot;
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
            if (options_.dropObsolete)
                waiting_.push_back({lastHeld_, key, value});
            else
                ++tally_.noRoom;
            break;
        case Fate::NoKey:
            break;
        }
    }

    // Stores the records that found no room, in their order, into the table
    // that dropped the obsolete keys, whose slots `kept` gives for the
    // table's and which holds `stored` records; a key they repeat is stored
    // once.
    void StoreWaiting(EntryTable& table, EntryTable::Fill& fill, std::vector<int>& kept,
                      int stored) {
        for (Waiting& w : waiting_) {
            if (table.FirstSlot(w.key) >= 0)
                continue;
            if (!fill.CanStore(w.key)) {
                ++tally_.noRoom;
                continue;
            }
            Added(w.key);
            kept.push_back(stored);
            added_.push_back({w.after, static_cast<int>(kept.size()) - 1});
            fill.Store(std::move(w.key), std::move(w.value));
            ++stored;
        }
        waiting_.clear();
    }

    bool HasWaiting() const { return !waiting_.empty(); }

    // The slots of the updated table in the order that places each key the
    // source added after the first record of the key the table held before
    // it in the source, or first where none did: where the source has it.
    // `kept` gives the updated table's slot of each slot of the table read
    // and of those stored later (-1: left out); empty when they are the same.
    // `isAdded` is set for each slot the source added.
    std::vector<int> Order(int count, const std::vector<int>& kept,
                           std::vector<bool>& isAdded) const {
        const auto slotOf = [&](int slot) {
            return slot < 0 || kept.empty() ? slot : kept[static_cast<std::size_t>(slot)];
        };
        std::vector<std::pair<int, int>> added; // (after, slot) in the updated table
        isAdded.assign(static_cast<std::size_t>(count), false);
        for (const auto& [after, slot] : added_) {
            added.push_back({slotOf(after), slotOf(slot)});
            isAdded[static_cast<std::size_t>(added.back().second)] = true;
        }
        std::stable_sort(added.begin(), added.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<int> order;
        order.reserve(static_cast<std::size_t>(count));
        auto next = added.begin();
        const auto addAfter = [&](int slot) {
            for (; next != added.end() && next->first == slot; ++next)
                order.push_back(next->second);
        };
        addAfter(-1);
        for (int slot = 0; slot < count; ++slot) {
            if (isAdded[static_cast<std::size_t>(slot)])
                continue;
            order.push_back(slot);
            addAfter(slot);
        }
        return order;
    }

    bool InSource(int firstSlot) const { return inSource_[static_cast<std::size_t>(firstSlot)]; }
    bool Changed(int firstSlot) const { return changed_[static_cast<std::size_t>(firstSlot)]; }
    const std::vector<std::pair<int, std::string>>& Resets() const { return resets_; }

private:
    void Added(const std::string& key) {
        ++tally_.added;
        if (options_.verbosity == Verbosity::Verbose)
            Err().Line("+ " + Shown(key));
    }

    struct Waiting {
        int after;
        std::string key, value;
    };

    const Options& options_;
    const catalog::KeyedTable& previous_;
    Tally& tally_;
    const int held_;
    // The slot of the key the table held that the source last had (-1:
    // none yet), and each slot the source added with the slot it follows.
    int lastHeld_ = -1;
    std::vector<std::pair<int, int>> added_;
    std::vector<bool> inSource_;
    std::vector<bool> changed_;
    std::vector<std::pair<int, std::string>> resets_;
    std::vector<Waiting> waiting_;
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
bool HoldsLetters(const text::Utf8Scan& read) {
    return read.Sequences() + read.InvalidBytes() > 0;
}

// The table as the window's Load stores it, from the records the one reader
// found in its bytes: each in the next slot while there is room, the first
// key with the byte-order mark that Load reads into it.
void LoadFrom(const merge3::TableText& text, EntryTable& table, LineWatch& lines) {
    EntryTable::Fill fill(table);
    for (std::size_t i = 0; i < text.records.size(); ++i) {
        std::string key(text.Key(i));
        if (i == 0 && text.bodyStart > 0 && text.records[0].KeyOffset == text.bodyStart)
            key.insert(0, text.bytes, 0, text.bodyStart);
        const std::size_t line = text.records[i].KeyLine;
        if (!fill.CanStore(key)) {
            lines.Read(key, std::string(text.Value(i)), line,
                       commands::RecordObserver::Fate::NoRoom, -1);
            continue;
        }
        const int slot = fill.NextIndex();
        fill.Store(std::move(key), std::string(text.Value(i)));
        lines.Read(table.Keys()[slot], table.Values()[slot], line,
                   commands::RecordObserver::Fate::Stored, slot);
    }
    fill.Finish();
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
    // The table's bytes, which the update edits rather than rewrites, and
    // its records as the window's Load stores them, from one reading.
    EditedFrom edited;
    if (std::string error; !merge3::ReadTableFile(inputs[0].path, edited.text, error)) {
        Message(ShownName(tableName) + ": cannot read: " + error + notWritten);
        return ExitFailed;
    }
    LoadFrom(edited.text, table, lines);
    const int tableEntries = table.EntryCount();
    SourceWatch source(options, previous, tally, tableEntries);
    GivenFileName sourceFile(inputs[1].path);
    const commands::Outcome sourceRead =
        commands::LoadAndMerge(table, quiet, quiet, sourceFile, &source);
    if (!ReadWhole(sourceRead, options.source, notWritten))
        return ExitFailed;
    // As the window's log says of a merge: the source's text comes in with
    // its bytes, so a source in another encoding leaves a table of two.
    const text::TableEncoding tableEncoding = text::TableEncoding::Of(edited.text.utf8);
    const text::TableEncoding sourceEncoding = text::TableEncoding::Of(sourceRead.utf8);
    if (options.verbosity != Verbosity::Quiet && tableEncoding != sourceEncoding &&
        HoldsLetters(edited.text.utf8) && HoldsLetters(sourceRead.utf8) &&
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
    std::vector<int> keptSlot; // with --drop-obsolete: each slot's in `kept`, or -1
    int stored = 0;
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
        if (fill) {
            keptSlot.push_back(obsolete ? -1 : static_cast<int>(stored));
            if (!obsolete) {
                fill->Store(key, table.Values()[slot]);
                ++stored;
            }
        }
    }
    if (fill) {
        source.StoreWaiting(*kept, *fill, keptSlot, stored);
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
    edited.order = source.Order(updated.EntryCount(), keptSlot, edited.added);
    LogLines log(options.verbosity != Verbosity::Quiet, true);
    return WriteTable(updated, options.output, options.dryRun, log, &edited) ? ExitOk : ExitFailed;
}

} // namespace resmerge
