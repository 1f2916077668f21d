#include "merge3/Merge3.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace merge3 {

namespace {

constexpr std::uint32_t None = UINT32_MAX;

// Where each key's records stand in one table: the first in a hash table
// of record numbers (open addressing), the others chained from it. A node
// or a list per key made merge3 of 10,000 keys spend its time in page
// faults: this takes 4 bytes a slot and 4 a record.
class Index {
public:
    explicit Index(const TableText& table) : table_(table), next_(table.records.size(), None) {
        std::size_t size = 16;
        while (size < 2 * table.records.size())
            size *= 2;
        slots_.assign(size, None);
        for (std::uint32_t i = 0; i < table.records.size(); ++i) {
            std::uint32_t& slot = slots_[SlotOf(table.Key(i))];
            if (slot == None) {
                slot = i;
                continue;
            }
            std::uint32_t last = slot; // a key held twice: rare, so walked
            while (next_[last] != None)
                last = next_[last];
            next_[last] = i;
        }
    }

    // The first record of the key, or None.
    std::uint32_t First(std::string_view key) const { return slots_[SlotOf(key)]; }
    std::uint32_t Next(std::uint32_t i) const { return next_[i]; }
    std::vector<std::size_t> All(std::string_view key) const {
        std::vector<std::size_t> all;
        for (std::uint32_t i = First(key); i != None; i = next_[i])
            all.push_back(i);
        return all;
    }

private:
    // The slot of the key, or the empty one where it would go.
    std::size_t SlotOf(std::string_view key) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = std::hash<std::string_view>()(key) & mask;
        while (slots_[at] != None && table_.Key(slots_[at]) != key)
            at = (at + 1) & mask;
        return at;
    }

    const TableText& table_;
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint32_t> next_;
};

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

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// How a record sits on its lines. A record alone on its lines (blanks and
// a comment of its own aside) is kept, removed and fenced as whole lines;
// one that shares a line with another record, by its own bytes.
struct Layout {
    std::size_t lineStart; // the blanks before the key start here
    bool startsLine;
    std::size_t tail; // after its blanks and comment: a line end, the next record, or the end
    bool endsLine;
    std::size_t lineEnd; // after the line end that follows, if any
};

Layout LayoutOf(const TableText& table, const PlacedRecord& r) {
    const std::string& b = table.bytes;
    const std::size_t limit = table.inputEnd;
    Layout l{};
    l.lineStart = r.KeyOffset;
    while (l.lineStart > 0 && IsBlank(b[l.lineStart - 1]))
        --l.lineStart;
    l.startsLine = l.lineStart == table.bodyStart || b[l.lineStart - 1] == '\n';
    std::size_t p = r.EndOffset;
    while (p < limit && (IsBlank(b[p]) || b[p] == '\r'))
        ++p;
    if (r.Closed && p < limit && b[p] == '/')
        p = std::min(limit, b.find('\n', p));
    l.tail = p;
    l.endsLine = p >= limit || b[p] == '\n';
    l.lineEnd = p < limit && b[p] == '\n' ? p + 1 : p;
    return l;
}

std::string_view LineWithoutEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool IsCommentLine(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '/';
}

bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The comment lines directly above a record (no blank line between), and
// where the first of them starts.
struct CommentBlock {
    std::size_t start;
    std::vector<std::string_view> lines; // without their line ends
};

CommentBlock CommentsAbove(const TableText& table, std::size_t i) {
    const std::string_view b = table.bytes;
    const Layout l = LayoutOf(table, table.records[i]);
    CommentBlock block{l.lineStart, {}};
    if (!l.startsLine)
        return block;
    while (block.start > table.bodyStart) {
        const std::size_t lf = block.start - 1;
        const std::size_t start =
            std::max(table.bodyStart, lf == 0 ? 0 : b.rfind('\n', lf - 1) + 1); // npos + 1 == 0
        const std::string_view line = LineWithoutEnd(b.substr(start, lf - start));
        if (start < table.records[i].previousEnd || !IsCommentLine(line))
            break;
        block.lines.insert(block.lines.begin(), line);
        block.start = start;
    }
    return block;
}

// Where, from `pos` at the start of a line of OURS, blank lines and then
// exactly `comments` end; npos when they do not stand there. A key THEIRS
// adds under a comment both sides have goes under OURS's copy of it
// instead of bringing a second one.
std::size_t AfterSameComments(const TableText& ours, std::size_t pos,
                              const std::vector<std::string_view>& comments) {
    const std::string_view b(ours.bytes.data(), ours.inputEnd);
    std::size_t matched = 0;
    while (matched < comments.size()) {
        const std::size_t lf = b.find('\n', pos);
        if (lf == std::string_view::npos)
            return std::string_view::npos;
        const std::string_view line = LineWithoutEnd(b.substr(pos, lf - pos));
        if (matched == 0 && IsBlankLine(line)) {
            pos = lf + 1;
            continue;
        }
        if (line != comments[matched])
            return std::string_view::npos;
        ++matched;
        pos = lf + 1;
    }
    return pos;
}

// Bytes of another input in OURS's line ends.
void AppendInLineEnds(std::string& out, std::string_view text, std::string_view eol) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n')
            out.append(eol);
        else
            out.push_back(text[i]);
    }
}

// What the last record of a file lacks once something follows it: the
// input may end before the "#" of its value, or before that of its key (a
// bare key reads as the key with an empty value). A lone "#" after a bare
// key would end the key, and the next record's key would be read as its
// value.
std::string_view MissingEnd(const PlacedRecord& r) {
    return !r.KeyClosed ? "##" : !r.Closed ? "#" : "";
}

// A record of any input as it stands there, on lines of its own: its bytes
// from the key to the closing "#" (which it gets if the input ended first).
void AppendRecord(std::string& out, const TableText& table, std::size_t i, std::string_view eol) {
    const PlacedRecord& r = table.records[i];
    AppendInLineEnds(
        out, std::string_view(table.bytes).substr(r.KeyOffset, r.EndOffset - r.KeyOffset), eol);
    out.append(MissingEnd(r));
    out.append(eol);
}

enum class Action { Keep, Replace, Delete, Fence, MoveIntoFence };

// What THEIRS brings in at one place of OURS: a record it adds, or the
// conflict of a key OURS lacks.
struct Insert {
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
            inserts_[anchor].push_back({j, outcome == Outcome::Conflict});
        }
    }

    void CopyTo(std::size_t pos) {
        if (pos > cursor_)
            out_.append(ours_.bytes, cursor_, pos - cursor_);
        cursor_ = std::max(cursor_, pos);
    }

    // The byte-order mark, where OURS has one, stands before the first line.
    void StartLine() {
        if (out_.size() > ours_.bodyStart && out_.back() != '\n')
            out_.append(eol_);
    }

    // The line of the result that the next byte written starts on.
    std::size_t LineOfOut() {
        lines_ += static_cast<std::size_t>(
            std::count(out_.begin() + static_cast<long>(counted_), out_.end(), '\n'));
        counted_ = out_.size();
        return lines_ + 1;
    }

    void Marker(char c, const std::string& label) {
        out_.append(static_cast<std::size_t>(std::max(options_.markerSize, 1)), c);
        if (!label.empty())
            out_.append(" ").append(label);
        out_.append(eol_);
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
    void FenceRest(std::string_view key) {
        if (options_.baseSection) {
            Marker('|', options_.baseLabel);
            for (const std::size_t i : baseIndex_.All(key))
                AppendRecord(out_, base_, i, eol_);
        }
        Marker('=', "");
        for (const std::size_t i : theirsIndex_.All(key))
            AppendRecord(out_, theirs_, i, eol_);
        Marker('>', options_.theirsLabel);
    }

    void Fence(std::size_t i) {
        const PlacedRecord& r = ours_.records[i];
        const Layout l = LayoutOf(ours_, r);
        const bool whole = l.startsLine && l.endsLine;
        CopyTo(whole ? l.lineStart : r.KeyOffset);
        StartLine();
        const std::size_t fenceLine = LineOfOut();
        Marker('<', options_.oursLabel);
        CopyTo(whole ? l.lineEnd : r.EndOffset);
        out_.append(MissingEnd(r));
        StartLine();
        const std::string_view key = ours_.Key(i);
        const std::vector<std::size_t> mine = oursIndex_.All(key);
        for (std::size_t k = 1; k < mine.size(); ++k)
            AppendRecord(out_, ours_, mine[k], eol_);
        FenceRest(key);
        if (!whole) {
            // The marker ended the line: what followed the record on it
            // starts the next one, and a bare line end is not doubled.
            std::size_t q = r.EndOffset;
            while (q < ours_.inputEnd && (IsBlank(ours_.bytes[q]) || ours_.bytes[q] == '\r'))
                ++q;
            if (q < ours_.inputEnd && ours_.bytes[q] == '\n')
                cursor_ = q + 1;
        }
        result_.conflicts.push_back({std::string(key), fenceLine, HeldTwiceOf(key)});
    }

    void Remove(std::size_t i) {
        const PlacedRecord& r = ours_.records[i];
        const Layout l = LayoutOf(ours_, r);
        if (l.startsLine && l.endsLine) {
            CopyTo(l.lineStart);
            cursor_ = std::max(cursor_, l.lineEnd);
        } else {
            CopyTo(l.endsLine ? l.lineStart : r.KeyOffset);
            cursor_ = std::max(cursor_, l.tail);
        }
    }

    // Writes what THEIRS brings at `pos` of OURS, which is at a line start
    // when `atLineStart`.
    void WriteInserts(const std::vector<Insert>& inserts, std::size_t pos, bool atLineStart) {
        std::vector<std::string_view> firstComments;
        if (!inserts.front().conflict)
            firstComments = CommentsAbove(theirs_, inserts.front().theirs).lines;
        if (atLineStart && !firstComments.empty()) {
            const std::size_t after = AfterSameComments(ours_, pos, firstComments);
            if (after != std::string_view::npos) {
                pos = after;
                firstComments.clear();
            }
        }
        CopyTo(pos);
        StartLine();
        for (std::size_t n = 0; n < inserts.size(); ++n) {
            const Insert& in = inserts[n];
            const std::string_view key = theirs_.Key(in.theirs);
            if (in.conflict) {
                result_.conflicts.push_back({std::string(key), LineOfOut(), HeldTwiceOf(key)});
                Marker('<', options_.oursLabel);
                FenceRest(key);
                continue;
            }
            const std::vector<std::string_view> comments =
                n == 0 ? firstComments : CommentsAbove(theirs_, in.theirs).lines;
            for (const std::string_view line : comments)
                out_.append(line).append(eol_);
            AppendRecord(out_, theirs_, in.theirs, eol_);
        }
    }

    void Write() {
        out_.reserve(ours_.bytes.size() + ours_.bytes.size() / 8);
        const auto startInserts = inserts_.find(-1);
        if (startInserts != inserts_.end()) {
            const std::size_t pos =
                ours_.records.empty() ? ours_.inputEnd : CommentsAbove(ours_, 0).start;
            WriteInserts(startInserts->second, pos,
                         pos == ours_.bodyStart || ours_.bytes[pos - 1] == '\n');
        }
        for (std::size_t i = 0; i < ours_.records.size(); ++i) {
            const PlacedRecord& r = ours_.records[i];
            switch (actions_[i]) {
            case Action::Keep:
                break;
            case Action::Replace:
                // Written closed whatever the input lacked: a value given
                // to a bare key needs the "#" before it as much as after.
                CopyTo(r.KeyClosed ? r.ValueOffset : r.EndOffset);
                if (!r.KeyClosed)
                    out_.push_back('#');
                AppendInLineEnds(out_, newValues_[i], eol_);
                if (!r.Closed)
                    out_.push_back('#');
                cursor_ = r.Closed ? r.EndOffset - 1 : r.EndOffset;
                break;
            case Action::Delete:
            case Action::MoveIntoFence:
                Remove(i);
                break;
            case Action::Fence:
                Fence(i);
                break;
            }
            const auto after = inserts_.find(static_cast<long>(i));
            if (after == inserts_.end())
                continue;
            std::size_t pos = cursor_;
            if (actions_[i] != Action::Fence) {
                const Layout l = LayoutOf(ours_, r);
                pos = l.endsLine ? l.lineEnd : r.EndOffset;
                CopyTo(pos);
                if (actions_[i] == Action::Keep)
                    out_.append(MissingEnd(r));
            }
            WriteInserts(after->second, pos,
                         pos > 0 && ours_.bytes[pos - 1] == '\n' && out_.back() == '\n');
        }
        CopyTo(ours_.bytes.size());
        result_.bytes = std::move(out_);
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
    std::unordered_map<long, std::vector<Insert>> inserts_;

    std::string out_;
    std::size_t cursor_ = 0;
    std::size_t counted_ = 0, lines_ = 0; // LFs in out_ up to counted_
    MergeResult result_;
};

} // namespace

std::string LineEndOf(const TableText& ours, const TableText& theirs, const TableText& base) {
    for (const TableText* table : {&ours, &theirs, &base}) {
        const std::size_t lf = table->bytes.find('\n');
        if (lf != std::string::npos)
            return lf > 0 && table->bytes[lf - 1] == '\r' ? "\r\n" : "\n";
    }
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
