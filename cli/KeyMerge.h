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

// Reads one input ("-": standard input); false, with the message told,
// ending with `consequence`.
bool ReadMergeInput(const std::string& given, merge3::TableText& table,
                    const std::string& consequence);

// Why the three sides cannot be merged by key: the first of them (0 BASE,
// 1 OURS, 2 THEIRS) that holds a conflict marker of the size in force, or
// that is no table (see merge3::TableText::notTableLine). side is -1 when
// all three can be.
struct NotByKey {
    int side = -1;
    std::size_t line = 0;
    bool marker = false;
    std::string why; // for no table
};
NotByKey WhyNotByKey(const merge3::TableText& base, const merge3::TableText& ours,
                     const merge3::TableText& theirs, int markerSize);

// "LABEL holds a conflict marker at line N" or "LABEL is no table: line N
// holds ...", labelled as `options` labels the sides.
std::string NotByKeyText(const NotByKey& why, const merge3::MergeOptions& options);

// What git's merges share: the merge by key, or in `why` the reason it
// cannot be (NotByKeyText, or the files' own conflict) and no result.
merge3::MergeResult MergeByKey(const merge3::TableText& base, const merge3::TableText& ours,
                               const merge3::TableText& theirs, const merge3::MergeOptions& options,
                               std::string& why);

// Tells each conflict as FILE:LINE: conflict: KEY, with the lines of a key
// held twice.
void ReportConflicts(const std::string& file, const merge3::MergeResult& result,
                     const merge3::MergeOptions& options);

// Writes the result to `output` ("-": standard output) through the careful
// save; false, with the message told, when it was not written.
bool WriteMerged(const std::string& output, const std::string& bytes);

} // namespace resmerge
