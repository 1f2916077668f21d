// merge3 against a small model of its rules, on thousands of generated
// triples: the model knows only keys and values, merge3 works on bytes, so
// the two can only agree when the bytes merge3 writes read back as the
// records the rules give, in the order the rules place them.

#include "merge3/Merge3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Record = std::pair<std::string, std::string>;
using Records = std::vector<Record>;

// ---- The model ----

std::vector<std::string> ValuesOf(const Records& records, const std::string& key) {
    std::vector<std::string> values;
    for (const Record& r : records)
        if (r.first == key)
            values.push_back(r.second);
    return values;
}

enum class Rule { Ours, Theirs, Conflict };

Rule RuleFor(const Records& base, const Records& ours, const Records& theirs,
             const std::string& key) {
    const auto b = ValuesOf(base, key), o = ValuesOf(ours, key), t = ValuesOf(theirs, key);
    if (o == t)
        return Rule::Ours;
    if (b.size() > 1 || o.size() > 1 || t.size() > 1)
        return Rule::Conflict;
    if (o == b)
        return Rule::Theirs;
    if (t == b)
        return Rule::Ours;
    return Rule::Conflict;
}

enum class Resolve { Ours, Theirs };

struct ModelResult {
    Records records;
    std::set<std::string> conflicts;
};

// What the merge gives once each conflict is resolved to one side: the
// records OURS keeps in place, a key whose values change at OURS's first
// record of it, and what THEIRS brings right after the record before it
// in THEIRS that the result holds.
ModelResult Model(const Records& base, const Records& ours, const Records& theirs,
                  Resolve resolve) {
    ModelResult m;
    std::map<std::string, Rule> rules;
    for (const Records* side : {&base, &ours, &theirs})
        for (const Record& r : *side)
            rules.emplace(r.first, RuleFor(base, ours, theirs, r.first));
    const auto resultValues = [&](const std::string& key) {
        const Rule rule = rules.at(key);
        const bool theirsWins =
            rule == Rule::Theirs || (rule == Rule::Conflict && resolve == Resolve::Theirs);
        return theirsWins ? ValuesOf(theirs, key) : ValuesOf(ours, key);
    };
    for (const auto& [key, rule] : rules)
        if (rule == Rule::Conflict)
            m.conflicts.insert(key);

    // Groups of what THEIRS brings, after OURS's record i (index i + 1) or
    // at the start (index 0).
    std::vector<std::vector<std::string>> groups(ours.size() + 1);
    std::size_t anchor = 0;
    std::set<std::string> placed;
    for (const Record& r : theirs) {
        const auto inOurs = std::find_if(ours.begin(), ours.end(),
                                         [&](const Record& o) { return o.first == r.first; });
        if (inOurs != ours.end()) {
            anchor = static_cast<std::size_t>(inOurs - ours.begin()) + 1;
            continue;
        }
        if (rules.at(r.first) != Rule::Ours && placed.insert(r.first).second)
            groups[anchor].push_back(r.first);
    }
    const auto emitGroup = [&](std::size_t g) {
        for (const std::string& key : groups[g])
            for (const std::string& v : resultValues(key))
                m.records.emplace_back(key, v);
    };
    emitGroup(0);
    std::set<std::string> done;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const std::string& key = ours[i].first;
        if (rules.at(key) == Rule::Ours && !m.conflicts.count(key)) {
            m.records.push_back(ours[i]);
        } else if (done.insert(key).second) {
            for (const std::string& v : resultValues(key))
                m.records.emplace_back(key, v);
        }
        emitGroup(i + 1);
    }
    return m;
}

// ---- Generated tables ----

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    bool Chance(int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random_) < percent;
    }
    std::size_t Below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    std::string Key() {
        static const char* const keys[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
        return keys[Below(std::size(keys))];
    }
    std::string Value() {
        static const char* const values[] = {
            "1", "2", "two words", "x\ny", "", "\xcf\xf0\xe8", "a/b", "line\nline\nline"};
        return values[Below(std::size(values))];
    }

    Records Base() {
        Records records;
        std::set<std::string> keys;
        for (std::size_t n = Below(7); n > 0; --n) {
            std::string key = Key();
            if (keys.count(key) && !Chance(10))
                continue;
            keys.insert(key);
            records.emplace_back(key, Value());
        }
        return records;
    }

    Records Changed(const Records& base) {
        Records records;
        for (const Record& r : base) {
            if (Chance(12))
                continue;
            records.emplace_back(r.first, Chance(15) ? Value() : r.second);
        }
        for (std::size_t n = Below(3); n > 0; --n) {
            const std::string key = Key();
            if (std::any_of(records.begin(), records.end(),
                            [&](const Record& r) { return r.first == key; }) &&
                !Chance(10))
                continue;
            records.insert(records.begin() + static_cast<long>(Below(records.size() + 1)),
                           {key, Value()});
        }
        return records;
    }

    // Sometimes the last record's value emptied, so that it may be written
    // as a bare key.
    Records MaybeEmptyLast(Records records) {
        if (!records.empty() && Chance(15))
            records.back().second.clear();
        return records;
    }

    // The records in bytes: comment lines, blank lines, either line end, a
    // byte-order mark, sometimes no line end after the last record, or no
    // "#" after its value or even its key; sometimes a Ctrl-Z, with bytes
    // after it that are never read.
    std::string Bytes(const Records& records) {
        const std::string eol = Chance(50) ? "\r\n" : "\n";
        std::string bytes = Chance(10) ? "\xEF\xBB\xBF" : "";
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Record& r = records[i];
            // After a mark, the reader skips neither blanks nor a comment.
            const bool markBefore = i == 0 && !bytes.empty();
            if (Chance(10) && !markBefore)
                bytes += eol;
            if (Chance(15) && !markBefore)
                bytes += "/ about " + r.first + eol;
            std::string value;
            for (const char c : r.second)
                value += c == '\n' ? eol : std::string(1, c);
            if (i + 1 == records.size() && Chance(30)) {
                const bool bare = value.empty() && Chance(70);
                bytes += bare ? r.first : r.first + "#" + value;
                break;
            }
            bytes += r.first + "#" + (Chance(10) ? " " : "") + value + "#" + eol;
        }
        if (!bytes.empty() && bytes.back() == '\n' && Chance(10))
            bytes.resize(bytes.size() - eol.size());
        if (Chance(5))
            bytes += "\x1AZ#after the end#";
        return bytes;
    }

private:
    std::mt19937 random_;
};

merge3::TableText Table(const std::string& bytes) {
    merge3::TableText table;
    std::string error;
    EXPECT_TRUE(merge3::TableFromBytes(bytes, table, error)) << error;
    return table;
}

Records Read(const std::string& bytes) {
    Records records;
    const merge3::TableText table = Table(bytes);
    for (std::size_t i = 0; i < table.records.size(); ++i)
        records.emplace_back(table.Key(i), table.Value(i));
    return records;
}

bool HasBom(const std::string& bytes) {
    return bytes.starts_with("\xEF\xBB\xBF");
}

// The result with each conflict resolved to one side, as a person taking
// "ours" or "theirs" in an editor would.
std::string Resolved(std::string merged, Resolve resolve) {
    // An editor shows a byte-order mark as no character: a marker after it
    // starts the first line.
    std::string out = HasBom(merged) ? "\xEF\xBB\xBF" : "";
    merged.erase(0, out.size());
    enum { Outside, InOurs, InBase, InTheirs } state = Outside;
    for (std::size_t start = 0; start < merged.size();) {
        const std::size_t lf = merged.find('\n', start);
        const std::size_t end = lf == std::string::npos ? merged.size() : lf + 1;
        const std::string line = merged.substr(start, end - start);
        start = end;
        if (line.starts_with("<<<<<<<"))
            state = InOurs;
        else if (line.starts_with("|||||||"))
            state = InBase;
        else if (line.starts_with("======="))
            state = InTheirs;
        else if (line.starts_with(">>>>>>>"))
            state = Outside;
        else if (state == Outside || (state == InOurs && resolve == Resolve::Ours) ||
                 (state == InTheirs && resolve == Resolve::Theirs))
            out += line;
    }
    EXPECT_EQ(state, Outside) << "a fence left open";
    return out;
}

std::string Show(const Records& records) {
    std::string s;
    for (const Record& r : records)
        s += "[" + r.first + "=" + r.second + "] ";
    return s;
}

// What a side's bytes say of the file: its byte-order mark, and its line
// ends ('?' for none or both kinds).
char LineEndsOf(const std::string& bytes) {
    const std::string read = bytes.substr(0, bytes.find('\x1A'));
    std::size_t crlf = 0, lf = 0;
    for (std::size_t i = 0; i < read.size(); ++i)
        if (read[i] == '\n')
            ++(i > 0 && read[i - 1] == '\r' ? crlf : lf);
    return crlf > 0 && lf == 0 ? 'C' : lf > 0 && crlf == 0 ? 'L' : '?';
}

// The line ends the result must be in, as the rules of a whole-file property
// give them ('?' where they are not for the merge to say).
char ExpectedLineEnds(char b, char o, char t) {
    if (o != '?' && t != '?' && o != t)
        return b == o ? t : o; // b == '?': OURS's stand
    return o != '?' ? o : t;
}

TEST(Merge3Differential, AgreesWithTheModelOnGeneratedTriples) {
    Generator g(20261215);
    int conflicted = 0, fileConflicts = 0;
    for (int n = 0; n < 10000; ++n) {
        const Records base = g.MaybeEmptyLast(g.Base());
        const Records ours = g.MaybeEmptyLast(g.Changed(base));
        const Records theirs = g.MaybeEmptyLast(g.Changed(base));
        const std::string b = g.Bytes(base), o = g.Bytes(ours), t = g.Bytes(theirs);
        const merge3::MergeResult result = merge3::Merge(Table(b), Table(o), Table(t));
        if (!result.fileConflict.empty()) {
            // The one conflict of the file these sides can make: a comment
            // or a blank line of one side after the other's mark.
            ASSERT_TRUE(HasBom(t) || HasBom(o)) << result.fileConflict;
            ASSERT_NE(result.fileConflict.find("byte-order mark"), std::string::npos)
                << result.fileConflict;
            ++fileConflicts;
            continue;
        }

        std::set<std::string> conflicts;
        for (const merge3::Conflict& c : result.conflicts)
            conflicts.insert(c.key);
        for (const Resolve side : {Resolve::Ours, Resolve::Theirs}) {
            const ModelResult model = Model(base, ours, theirs, side);
            // The mark is the file's (checked below); a person resolving the
            // first record's conflict decides what follows it.
            std::string resolved = Resolved(result.bytes, side);
            if (HasBom(resolved))
                resolved.erase(0, 3);
            const Records merged = Read(resolved);
            ASSERT_EQ(conflicts, model.conflicts) << "BASE\n"
                                                  << b << "OURS\n"
                                                  << o << "THEIRS\n"
                                                  << t;
            ASSERT_EQ(Show(merged), Show(model.records))
                << (side == Resolve::Ours ? "taking ours" : "taking theirs") << "\nBASE\n"
                << b << "\nOURS\n"
                << o << "\nTHEIRS\n"
                << t << "\nRESULT\n"
                << result.bytes;
        }
        // The file's own properties, as the side that changed them left them.
        const bool bom = HasBom(o) == HasBom(t) || HasBom(o) != HasBom(b) ? HasBom(o) : HasBom(t);
        ASSERT_EQ(HasBom(result.bytes), bom) << "BASE\n"
                                             << b << "\nOURS\n"
                                             << o << "\nTHEIRS\n"
                                             << t;
        const char lineEnds = ExpectedLineEnds(LineEndsOf(b), LineEndsOf(o), LineEndsOf(t));
        const char written = LineEndsOf(result.bytes);
        const bool noLineEnd = result.bytes.find('\n') == std::string::npos;
        if (lineEnds != '?' && !noLineEnd) {
            ASSERT_EQ(written, lineEnds) << "BASE\n"
                                         << b << "\nOURS\n"
                                         << o << "\nTHEIRS\n"
                                         << t << "\nRESULT\n"
                                         << result.bytes;
        }
        conflicted += !conflicts.empty();
    }
    // The generator must reach both kinds of merge often enough to matter.
    EXPECT_GT(conflicted, 1000);
    EXPECT_LT(conflicted, 9000);
    EXPECT_LT(fileConflicts, 500);
}

} // namespace
