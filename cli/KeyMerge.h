#pragma once

#include "merge3/Merge3.h"

#include <string>

// What merge3, merge-driver and git-resolve share: reading the three
// tables, telling the conflicts, writing the result with the window's care.
namespace resmerge {

// The exit status of a merge that could not be done: an input unreadable,
// the result not written.
constexpr int ExitTrouble = 2;

// The labels of -L (OURS, BASE, THEIRS, as git merge-file takes them) and
// --marker-size, checked: a UsageError for more than three labels or a
// size that is no number from 1 to 1000.
merge3::MergeOptions MergeOptionsOf(const std::vector<std::string>& labels,
                                    const std::string& markerSize);

// Reads one input; false, with the message told, ending with `consequence`.
bool ReadMergeInput(const std::string& given, merge3::TableText& table,
                    const std::string& consequence);

// The line of the first conflict marker in the table, 0 for none.
std::size_t MarkerLineOf(const merge3::TableText& table);

// "LABEL holds a conflict marker at line N" for the first of the three sides
// (labelled as `options` labels them) that holds one; empty when none does.
std::string MarkedSide(const merge3::TableText& base, const merge3::TableText& ours,
                       const merge3::TableText& theirs, const merge3::MergeOptions& options);

// Tells each conflict as FILE:LINE: conflict: KEY, with the lines of a key
// held twice.
void ReportConflicts(const std::string& file, const merge3::MergeResult& result,
                     const merge3::MergeOptions& options);

// Writes the result to `output` ("-": standard output) through the careful
// save; false, with the message told, when it was not written.
bool WriteMerged(const std::string& output, const std::string& bytes);

} // namespace resmerge
