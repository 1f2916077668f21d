// merge3: the three-way merge of tables by key, for a person or a script;
// merge-driver and git-resolve bring the same merge to git.

#include "cli/Escaping.h"
#include "cli/KeyMerge.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"

namespace resmerge {

int Merge3(const Options& options) {
    const std::string& baseName = options.operands[0];
    const std::string& oursName = options.operands[1];
    const std::string& theirsName = options.operands[2];
    // The labels git merge-file would show: those given, else the names.
    std::vector<std::string> labels = options.labels;
    const std::string* const names[] = {&oursName, &baseName, &theirsName};
    while (labels.size() < 3)
        labels.push_back(*names[labels.size()]);
    const merge3::MergeOptions mergeOptions = MergeOptionsOf(labels, options.markerSize);

    const std::string consequence = "; " + OutputName(options.output) + " was not written";
    merge3::TableText base, ours, theirs;
    if (!ReadMergeInput(baseName, base, consequence) ||
        !ReadMergeInput(oursName, ours, consequence) ||
        !ReadMergeInput(theirsName, theirs, consequence))
        return ExitTrouble;
    if (const NotByKey why = WhyNotByKey(base, ours, theirs, mergeOptions.markerSize);
        why.side >= 0) {
        const std::string* const names[] = {&baseName, &oursName, &theirsName};
        Message(Where(*names[why.side], why.line) +
                (why.marker
                     ? "holds a conflict marker: a merge left unresolved cannot be merged by key"
                     : "is no table (" + why.why + "), so it cannot be merged by key") +
                consequence);
        return ExitTrouble;
    }
    const merge3::MergeResult result = merge3::Merge(base, ours, theirs, mergeOptions);
    if (!result.fileConflict.empty()) {
        Message(ShownName(oursName) + ": " + result.fileConflict +
                ", so it cannot be merged by key" + consequence);
        return ExitTrouble;
    }
    if (!WriteMerged(options.output, result.bytes))
        return ExitTrouble;
    // The lines are those of the file written, where the markers stand.
    ReportConflicts(options.output, result, mergeOptions);
    return result.conflicts.empty() ? ExitOk : ExitFailed;
}

} // namespace resmerge
