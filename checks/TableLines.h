#pragma once

#include "checks/CheckIds.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// What the lines of a table say that its records do not: git's conflict
// markers, and the comments that silence a check for the record below them.
namespace checks {

// Whether `line` (without its line end) is one of git's conflict markers of
// the default size: "<<<<<<<", "|||||||", "=======" or ">>>>>>>", alone or
// followed by a blank and a label.
bool IsConflictMarker(std::string_view line);

// The checks a comment line "/ resmerge: ignore printf, braces" silences
// (ids separated by commas or blanks); false for any other line. Names of
// no check that may be silenced go to `unknown`.
bool ParseIgnore(std::string_view line, Mask& ids, std::vector<std::string>* unknown = nullptr);

// Reads a table's bytes as they come, a block at a time, and keeps its
// marker lines and ignore comments, numbered by LF from 1 as the record
// reader numbers them. A CR before LF belongs to the line end; the first
// Ctrl-Z ends the table, as it ends reading.
class TableLines {
public:
    struct Marker {
        long line;
        std::string text; // the marker and the start of its label
    };

    void Feed(std::string_view bytes);
    // Takes the last line, which no LF ends.
    void Finish();

    const std::vector<Marker>& Markers() const { return markers_; }
    // What the ignore comments directly above line `line` silence: the
    // comment on the line before it and those right above that one.
    Mask IgnoredAt(long line) const;
    // Forgets what stands above `line`: the records are read in order.
    void DropBefore(long line);

private:
    void EndLine();

    // The start of the current line: enough to tell a marker or an ignore
    // comment; a longer line is neither or is cut in its message only.
    static constexpr std::size_t Kept = 512;
    std::string line_;
    long number_ = 1;
    bool ended_ = false; // at a Ctrl-Z
    std::vector<Marker> markers_;
    std::map<long, Mask> ignores_; // by line, with the comments right above it
};

} // namespace checks
