// merge-driver: git's merge driver, run as
//   resmerge merge-driver -- %O %A %B %L %P
// with git's temporary files for the base (%O), ours (%A, which takes the
// result) and theirs (%B), the marker size and the table's path. Git reads
// the exit status: 0 merged, anything else conflicts left in %A. Git stages
// what the driver leaves without a look, so whatever cannot be merged by key
// safely is merged by git's own lines instead.

#include "cli/Escaping.h"
#include "cli/Git.h"
#include "cli/KeyMerge.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"

namespace resmerge {

namespace {

// Git's own line merge of the three files, for what cannot be merged by
// key, with the same labels and marker size as the merge by key; the style
// of its conflicts is git's merge.conflictStyle, which merge-file reads.
int MergeByLines(const std::string& base, const std::string& ours, const std::string& theirs,
                 const merge3::MergeOptions& options, const std::string& shown) {
    const GitRun run =
        RunGit({"merge-file", "-p", "--marker-size", std::to_string(options.markerSize), "-L",
                options.oursLabel, "-L", options.baseLabel, "-L", options.theirsLabel, "--", ours,
                base, theirs});
    // git merge-file: the number of conflicts (at most 127), or a negative
    // number (an exit status above 127) for trouble.
    if (run.status < 0 || run.status > 127) {
        Message(shown + ": git merge-file failed" + (run.error.empty() ? "" : ": " + run.error) +
                "; left as git gave it");
        return ExitTrouble;
    }
    if (!WriteMerged(ours, run.out))
        return ExitTrouble;
    return run.status == 0 ? ExitOk : ExitFailed;
}

} // namespace

int MergeDriver(const Options& options) {
    const std::vector<std::string>& o = options.operands;
    const std::string& baseName = o[0];
    const std::string& oursName = o[1];
    const std::string& theirsName = o[2];
    const std::string markerSize = o.size() > 3 ? o[3] : options.markerSize;
    const std::string& path = o.size() > 4 ? o[4] : oursName;
    const std::string shown = ShownName(path);
    merge3::MergeOptions mergeOptions = MergeOptionsOf(options.labels, markerSize);
    mergeOptions.baseSection = ConflictsShowBase();

    const std::string consequence = "; merged by lines with git merge-file";
    merge3::TableText base, ours, theirs;
    if (!ReadMergeInput(baseName, base, consequence) ||
        !ReadMergeInput(oursName, ours, consequence) ||
        !ReadMergeInput(theirsName, theirs, consequence))
        return MergeByLines(baseName, oursName, theirsName, mergeOptions, shown);
    std::string why;
    const merge3::MergeResult result = MergeByKey(base, ours, theirs, mergeOptions, why);
    if (!why.empty()) {
        Message(shown + ": " + why +
                ", so it cannot be merged by key: merged by lines with git merge-file");
        return MergeByLines(baseName, oursName, theirsName, mergeOptions, shown);
    }
    if (!WriteMerged(oursName, result.bytes))
        return ExitTrouble;
    ReportConflicts(path, result, mergeOptions);
    return result.conflicts.empty() ? ExitOk : ExitFailed;
}

} // namespace resmerge
