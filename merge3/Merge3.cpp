#include "merge3/Merge3.h"

#include "merge3/RecordIndex.h"
#include "merge3/TableEditor.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace merge3 {

namespace {

constexpr std::uint32_t None = RecordIndex::None;
using Index = RecordIndex;

// One key's records in one table, for comparing its values with another's.
struct KeyIn {
    const TableText& table;
    const Index& index;
    std::uint32_t first;
};

bool SameValues(const KeyIn& a, const KeyIn& b) {
    std::uint32_t i = a.first, j = b.first;
    for (; i != None && j != None; i = a.index.Next(i), j = b.index.Next(j))
        if (a.table.Value(i) != b.table.Value(j))
            return false;
    return i == None && j == None;
}

enum class Outcome { KeepOurs, TakeTheirs, Conflict };

// The rules, on the values of one key (none, one, or more than one).
Outcome Decide(const KeyIn& base, const KeyIn& ours, const KeyIn& theirs) {
    if (SameValues(ours, theirs))
        return Outcome::KeepOurs;
    // Which of two records of a key changed, or went, cannot be told.
    for (const KeyIn* side : {&base, &ours, &theirs})
        if (side->first != None && side->index.Next(side->first) != None)
            return Outcome::Conflict;
    if (SameValues(ours, base))
        return Outcome::TakeTheirs;
    if (SameValues(theirs, base))
        return Outcome::KeepOurs;
    return Outcome::Conflict;
}

enum class Action { Keep, Replace, Delete, Fence, MoveIntoFence };

// What THEIRS brings in after a record of OURS: a record it adds, or the
// conflict of a key OURS lacks.
struct Insert {
    long after;
    std::size_t theirs;
    bool conflict;
};

class Merger {
public:
    Merger(const TableText& base, const TableText& ours, const TableText& theirs,
           const MergeOptions& options)
        : base_(base), ours_(ours), theirs_(theirs), options_(options), baseIndex_(base),
          oursIndex_(ours), theirsIndex_(theirs), eol_(LineEndOf(ours, theirs, base)) {}

    MergeResult Run() {
        Decide();
        PlaceTheirs();
        Write();
        // After a byte-order mark the reader skips no blank and no comment:
        // they would be read into the first key. Where the merge would put
        // one there (a key deleted or added above a comment), git's lines
        // are the user's to sort out.
        const std::string_view body = std::string_view(result_.bytes).substr(ours_.bodyStart);
        if (ours_.bodyStart > 0 && !body.empty() &&
            std::string_view(" \t\r\n/#").find(body[0]) != std::string_view::npos)
            return {{},
                    {},
                    "a comment or a blank line would stand right after " + options_.oursLabel +
                        "'s byte-order mark"};
        return std::move(result_);
    }

private:
    // Only keys OURS or THEIRS holds can change anything: a key BASE alone
    // holds is absent from both, and stays so.
    void Decide() {
        actions_.assign(ours_.records.size(), Action::Keep);
        newValues_.resize(ours_.records.size());
        theirsOutcomes_.assign(theirs_.records.size(), Outcome::KeepOurs);
        const auto decide = [&](std::string_view key, std::uint32_t mine) {
            return merge3::Decide({base_, baseIndex_, baseIndex_.First(key)},
                                  {ours_, oursIndex_, mine},
                                  {theirs_, theirsIndex_, theirsIndex_.First(key)});
        };
        for (std::uint32_t i = 0; i < ours_.records.size(); ++i) {
            const std::string_view key = ours_.Key(i);
            if (oursIndex_.First(key) != i)
                continue;
            const Outcome outcome = decide(key, i);
            if (outcome == Outcome::Conflict) {
                actions_[i] = Action::Fence;
                for (std::uint32_t k = oursIndex_.Next(i); k != None; k = oursIndex_.Next(k))
                    actions_[k] = Action::MoveIntoFence;
            } else if (outcome == Outcome::TakeTheirs) {
                const std::uint32_t taken = theirsIndex_.First(key);
                if (taken == None) {
                    actions_[i] = Action::Delete;
                } else {
                    actions_[i] = Action::Replace;
                    newValues_[i] = theirs_.Value(taken);
                }
            }
        }
        for (std::uint32_t j = 0; j < theirs_.records.size(); ++j) {
            const std::string_view key = theirs_.Key(j);
            if (theirsIndex_.First(key) == j && oursIndex_.First(key) == None)
                theirsOutcomes_[j] = decide(key, None);
        }
    }

    // Each key THEIRS brings goes after the record before it in THEIRS that
    // OURS holds or that comes in itself: before the first record of OURS
    // when none does.
    void PlaceTheirs() {
        long anchor = -1;
        for (std::uint32_t j = 0; j < theirs_.records.size(); ++j) {
            const std::string_view key = theirs_.Key(j);
            const std::uint32_t mine = oursIndex_.First(key);
            if (mine != None) {
                anchor = static_cast<long>(mine);
                continue;
            }
            const Outcome outcome = theirsOutcomes_[j];
            if (theirsIndex_.First(key) != j || outcome == Outcome::KeepOurs)
                continue;
            inserts_.push_back({anchor, j, outcome == Outcome::Conflict});
        }
    }

    void Marker(TableEditor::Pen& pen, char c, const std::string& label) {
        pen.Append(std::string(static_cast<std::size_t>(std::max(options_.markerSize, 1)), c));
        if (!label.empty())
            pen.Append(" "), pen.Append(label);
        pen.Append(pen.LineEnd());
    }

    std::vector<HeldTwice> HeldTwiceOf(std::string_view key) const {
        std::vector<HeldTwice> held;
        const auto add = [&](Side side, const TableText& table, const Index& index) {
            const std::vector<std::size_t> records = index.All(key);
            if (records.size() < 2)
                return;
            HeldTwice h{side, {}};
            for (const std::size_t i : records)
                h.lines.push_back(table.records[i].KeyLine);
            held.push_back(std::move(h));
        };
        add(Side::Ours, ours_, oursIndex_);
        add(Side::Base, base_, baseIndex_);
        add(Side::Theirs, theirs_, theirsIndex_);
        return held;
    }

    // The fence from the base marker on: BASE's and THEIRS's records of the key.
    void FenceRest(TableEditor::Pen& pen, std::string_view key) {
        if (options_.baseSection) {
            Marker(pen, '|', options_.baseLabel);
            for (const std::size_t i : baseIndex_.All(key))
                pen.AppendRecord(base_, i);
        }
        Marker(pen, '=', "");
        for (const std::size_t i : theirsIndex_.All(key))
            pen.AppendRecord(theirs_, i);
        Marker(pen, '>', options_.theirsLabel);
    }

    // OURS's records of the key, then BASE's and THEIRS's, fenced.
    void Fence(TableEditor::Pen& pen, std::size_t i) {
        const std::string_view key = ours_.Key(i);
        result_.conflicts.push_back({std::string(key), pen.LineOfOut(), HeldTwiceOf(key)});
        Marker(pen, '<', options_.oursLabel);
        pen.CopyRecord(i);
        pen.StartLine();
        const std::vector<std::size_t> mine = oursIndex_.All(key);
        for (std::size_t k = 1; k < mine.size(); ++k)
            pen.AppendRecord(ours_, mine[k]);
        FenceRest(pen, key);
    }

    void Write() {
        TableEditor editor(ours_, eol_);
        for (std::size_t i = 0; i < ours_.records.size(); ++i) {
            switch (actions_[i]) {
            case Action::Keep:
                break;
            case Action::Replace:
                editor.Replace(i, newValues_[i]);
                break;
            case Action::Delete:
            case Action::MoveIntoFence:
                editor.Delete(i);
                break;
            case Action::Fence:
                editor.ReplaceWith(i, [this, i](TableEditor::Pen& pen) { Fence(pen, i); });
                break;
            }
        }
        for (const Insert& in : inserts_) {
            if (in.conflict) {
                const std::string_view key = theirs_.Key(in.theirs);
                editor.InsertAfter(in.after, [this, key](TableEditor::Pen& pen) {
                    result_.conflicts.push_back(
                        {std::string(key), pen.LineOfOut(), HeldTwiceOf(key)});
                    Marker(pen, '<', options_.oursLabel);
                    FenceRest(pen, key);
                });
            } else {
                editor.InsertAfter(in.after, theirs_, in.theirs, CommentsAbove(theirs_, in.theirs));
            }
        }
        result_.bytes = editor.Finish();
    }

    const TableText& base_;
    const TableText& ours_;
    const TableText& theirs_;
    const MergeOptions& options_;
    const Index baseIndex_, oursIndex_, theirsIndex_;
    const std::string eol_;

    std::vector<Outcome> theirsOutcomes_; // at the first record of a key OURS lacks
    std::vector<Action> actions_;
    std::vector<std::string_view> newValues_;
    std::vector<Insert> inserts_; // in the order of THEIRS
    MergeResult result_;
};

} // namespace

std::string LineEndOf(const TableText& ours, const TableText& theirs, const TableText& base) {
    for (const TableText* table : {&ours, &theirs, &base})
        if (table->bytes.find('\n') != std::string::npos)
            return LineEndOf(*table);
    return "\r\n";
}

MergeResult Merge(const TableText& base, const TableText& ours, const TableText& theirs,
                  const MergeOptions& options) {
    AgreedForm agreed;
    AgreeOnForm(base, ours, theirs, {options.baseLabel, options.oursLabel, options.theirsLabel},
                agreed);
    if (!agreed.conflict.empty()) {
        MergeResult result;
        result.fileConflict = std::move(agreed.conflict);
        return result;
    }
    return Merger(*agreed.base, *agreed.ours, *agreed.theirs, options).Run();
}

} // namespace merge3
