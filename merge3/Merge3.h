#pragma once

#include "merge3/FileForm.h"
#include "merge3/Markers.h"
#include "merge3/TableText.h"

#include <cstddef>
#include <string>
#include <vector>

// The three-way merge of tables by key. For each key, its values in BASE,
// OURS and THEIRS (absence counts as a value): the same in OURS and THEIRS
// gives that; unchanged in OURS since BASE gives THEIRS's (a change, an
// addition or a deletion); unchanged in THEIRS gives OURS's; anything else,
// and any key held twice by an input unless OURS and THEIRS agree on all its
// records, is a conflict.
//
// The result is OURS's bytes wherever nothing changed: a changed value
// replaces only that value's bytes, a deleted record takes only its own line
// with it, and a key THEIRS adds comes right after the record that precedes
// it in THEIRS, with the comment lines directly above it there. A conflict
// is written as git writes one, around that record alone, so editors that
// know git's markers can resolve it. The line ends, byte-order mark and
// encoding of the result are those a side changed them to (FileForm.h).
namespace merge3 {

enum class Side { Base, Ours, Theirs };

struct MergeOptions {
    // Shown after the markers, as git merge-file's -L gives them.
    std::string oursLabel = "ours";
    std::string baseLabel = "base";
    std::string theirsLabel = "theirs";
    int markerSize = DefaultMarkerSize;
    // Whether a conflict shows BASE's records too, as git's diff3 and
    // zdiff3 styles do; its default "merge" style does not.
    bool baseSection = true;
};

// A key one input holds more than once: where each of its records stands.
struct HeldTwice {
    Side side;
    std::vector<std::size_t> lines;
};

struct Conflict {
    std::string key;
    // The line of the result where the conflict's first marker stands.
    std::size_t line = 0;
    std::vector<HeldTwice> heldTwice;
};

struct MergeResult {
    std::string bytes;
    std::vector<Conflict> conflicts; // in the order of the result
    // Set when the files themselves conflict (line ends or encoding changed
    // differently, see FileForm.h): no bytes then, the merge is the lines'.
    std::string fileConflict;
};

MergeResult Merge(const TableText& base, const TableText& ours, const TableText& theirs,
                  const MergeOptions& options = {});

// "\r\n" or "\n": the line end of the first line OURS ends, else THEIRS's,
// else BASE's, else CR LF as a table is saved.
std::string LineEndOf(const TableText& ours, const TableText& theirs, const TableText& base);

} // namespace merge3
