// resmerge merge against a small model of the merge, on random tables whose
// records and lines the generator knows: the model never reads a file.

#include "tests/cli/RunResmerge.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Builds random tables, merges them with the real program and with a model in memory, and demands
// the same two output streams in each round. A generated file carries its bytes for the program
// and its records, with their line numbers, for the model, so a mistake in reading cannot hide on
// both sides. Records hold a key as an index into one shared list; its raw and its shown form are
// looked up only when text is produced.
struct Key {
    std::string bytes;
    std::string shown; // as resmerge must show it
};

// Few keys, so that files collide often; bytes that must be shown escaped.
const std::vector<Key> Keys = {
    {"A", "A"},
    {"B", "B"},
    {"k\\x", "k\\\\x"},
    {"\xFF\xFE", "\\xFF\\xFE"},
    {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    {"a b", "a b"},
    {"t\tab", "t\\x09ab"},
    {"Z/z", "Z/z"},
};
// Values start with no blank (the reader would drop it) and hold no CR.
const std::vector<std::string> Values = {
    "", "1", "2", "x y ", "two\nlines", "/not a comment", "\xC3\xA9", "3\n\n4"};

struct Record {
    std::size_t key;
    std::string value;
    long line;
};

struct TableFile {
    std::string name;
    std::string bytes;
    std::vector<Record> records;
};

long Lines(const std::string& text) {
    return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

// Appends up to eight items, about two thirds of them records. Throughout, `line` is the line on
// which the next item will start, so whatever adds a line feed to the bytes must also advance it.
TableFile Generate(std::mt19937& rng, const std::string& name) {
    TableFile file{name, {}, {}};
    long line = 1;
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const int items = static_cast<int>(pick(9));
    for (int i = 0; i < items; ++i) {
        switch (pick(6)) {
        case 0:
            file.bytes += "/ a comment # with marks\r\n";
            ++line;
            break;
        case 1:
            file.bytes += pick(2) ? "\r\n" : "  \n";
            ++line;
            break;
        default: {
            // Stores the line where the key begins, before the separator and value move it on.
            // Braces evaluate from left to right, so the key is drawn before the value and a seed
            // always gives the same table.
            Record r{pick(Keys.size()), Values[pick(Values.size())], line};
            const std::string between = pick(3) == 0 ? "#\r\n  " : "#";
            file.bytes += Keys[r.key].bytes + between + r.value + "#";
            // A record can span lines: a line break between its marks and the value "two\nlines"
            // advance the count by 2.
            line += Lines(between) + Lines(r.value);
            const std::size_t after = pick(3);
            // After a blank the next item starts on this same line, so the count stays.
            file.bytes += after == 0 ? "\r\n" : after == 1 ? "\n" : " ";
            line += after < 2 ? 1 : 0;
            file.records.push_back(std::move(r));
        }
        }
    }
    return file;
}

// Gives line feeds the CR LF form that merge writes: "two\nlines" becomes "two\r\nlines".
std::string Written(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

struct Expected {
    std::string out;
    std::string err;
};

// Load BASE whole, then from each file every record whose key is not there
// yet; a record meeting its key with another value than the first slot of
// that key is a conflict.
Expected Model(const std::vector<TableFile>& files, bool verbose) {
    struct Slot {
        std::size_t key;
        std::string value;
        const TableFile* file;
        long line;
    };
    std::vector<Slot> slots;
    std::map<std::size_t, std::size_t> first;
    for (const Record& r : files[0].records) {
        // Keeps the earliest slot when the base repeats a key, yet each repeat still gets a slot
        // and is written. For A#1# A#2#, later files are compared with "1".
        first.try_emplace(r.key, slots.size());
        slots.push_back({r.key, r.value, &files[0], r.line});
    }
    Expected e;
    for (std::size_t f = 1; f < files.size(); ++f) {
        long added = 0, same = 0, conflicting = 0;
        for (const Record& r : files[f].records) {
            const auto it = first.find(r.key);
            if (it == first.end()) {
                // The index must be taken before the slot is appended, while the size is still the
                // new slot's position.
                first.emplace(r.key, slots.size());
                slots.push_back({r.key, r.value, &files[f], r.line});
                ++added;
                if (verbose)
                    e.err += "+ " + Keys[r.key].shown + "\n";
                continue;
            }
            const Slot& holder = slots[it->second];
            if (holder.value == r.value) {
                ++same;
                if (verbose)
                    e.err += "= " + Keys[r.key].shown + "\n";
                continue;
            }
            ++conflicting;
            e.err += files[f].name + ":" + std::to_string(r.line) +
                     ": conflict: " + Keys[r.key].shown + " keeps the value from " +
                     holder.file->name + ":" + std::to_string(holder.line) + "\n";
        }
        e.err += "resmerge: " + files[f].name + ": " + std::to_string(added) + " added, " +
                 std::to_string(same) + " already present with the same value, " +
                 std::to_string(conflicting) + " conflicting, 0 left out for want of room\n";
    }
    // Slots are in order of arrival, so added records follow the whole base.
    for (const Slot& s : slots)
        e.out += Written(Keys[s.key].bytes) + "#" + Written(s.value) + "#\r\n";
    return e;
}

TEST(ResmergeDifferential, MergeOfRandomTables_EqualsTheModel) {
    // A fixed seed makes a failing round come back in the next run.
    std::mt19937 rng(20261215);
    int conflictsSeen = 0;
    for (int round = 0; round < 300; ++round) {
        TempDir dir;
        std::vector<TableFile> files;
        const int count = 2 + static_cast<int>(rng() % 3);
        std::vector<std::string> args{"merge"};
        const bool verbose = rng() % 4 == 0;
        if (verbose)
            args.push_back("-v");
        for (int f = 0; f < count; ++f) {
            files.push_back(Generate(rng, "t" + std::to_string(f) + ".txt"));
            WriteBytes(dir / files.back().name, files.back().bytes);
            args.push_back(files.back().name);
        }
        args.insert(args.end(), {"-o", "-"});
        const Expected expected = Model(files, verbose);
        const resmerge_test::Result r = resmerge_test::Run(args, dir.Path());
        // Conflicts alone leave the status at 0. ASSERT ends the test at the first round that
        // differs.
        ASSERT_EQ(r.status, 0) << "round " << round << ": " << r.err;
        ASSERT_EQ(r.out, expected.out) << "round " << round;
        ASSERT_EQ(r.err, expected.err) << "round " << round;
        // Adds 1 for a round with conflicts, however many it has, so the total counts rounds out
        // of 300.
        conflictsSeen += expected.err.find(": conflict: ") != std::string::npos;
    }
    // The generator really makes files collide.
    EXPECT_GT(conflictsSeen, 100);
}

} // namespace
