// git-resolve: merges by key again the tables git left conflicted by lines
// (a merge or rebase without the driver, a merge on a web page): the three
// stages come from git's index, the result goes to the work tree.

#include "cli/Escaping.h"
#include "cli/Git.h"
#include "cli/KeyMerge.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"

#include <algorithm>
#include <array>

namespace resmerge {

namespace {

enum class Resolved { Clean, Conflicts, Trouble };

struct Stage {
    std::string object; // empty: the stage is missing, an empty table
    std::string path;
};

// The stages git's index holds for `file`, from
// `git ls-files -u -z`: "MODE OBJECT STAGE\tPATH\0" each.
bool StagesOf(const std::string& file, std::array<Stage, 4>& stages, bool& conflicted) {
    const GitRun run = RunGit({"ls-files", "-u", "-z", "--", file});
    if (run.status != 0) {
        Message(ShownName(file) + ": git ls-files failed" +
                (run.error.empty() ? "" : ": " + run.error));
        return false;
    }
    conflicted = false;
    std::string path;
    for (std::size_t start = 0; start < run.out.size();) {
        std::size_t end = run.out.find('\0', start);
        if (end == std::string::npos)
            end = run.out.size();
        const std::string entry = run.out.substr(start, end - start);
        start = end + 1;
        const std::size_t tab = entry.find('\t');
        const std::size_t space1 = entry.find(' ');
        const std::size_t space2 = entry.find(' ', space1 + 1);
        if (tab == std::string::npos || space2 == std::string::npos || space2 + 2 != tab)
            continue;
        const int stage = entry[tab - 1] - '0';
        if (stage < 1 || stage > 3)
            continue;
        const std::string entryPath = entry.substr(tab + 1);
        if (!path.empty() && entryPath != path) {
            Message(ShownName(file) + ": names more than one conflicted file; name each table");
            return false;
        }
        path = entryPath;
        stages[static_cast<std::size_t>(stage)] = {entry.substr(space1 + 1, space2 - space1 - 1),
                                                   entryPath};
        conflicted = true;
    }
    return true;
}

bool ReadStage(const std::string& file, const Stage& stage, merge3::TableText& table) {
    std::string bytes;
    if (!stage.object.empty()) {
        GitRun run = RunGit({"cat-file", "blob", stage.object});
        if (run.status != 0) {
            Message(ShownName(file) + ": git cat-file failed" +
                    (run.error.empty() ? "" : ": " + run.error));
            return false;
        }
        bytes = std::move(run.out);
    }
    std::string error;
    if (merge3::TableFromBytes(std::move(bytes), table, error))
        return true;
    Message(ShownName(file) + ": cannot read git's stage: " + ReasonText(error));
    return false;
}

Resolved Resolve(const std::string& file, const merge3::MergeOptions& mergeOptions, bool add) {
    std::array<Stage, 4> stages;
    bool conflicted = false;
    if (!StagesOf(file, stages, conflicted))
        return Resolved::Trouble;
    if (!conflicted) {
        Message(ShownName(file) + ": git's index holds no conflict of it; left as it is");
        return Resolved::Trouble;
    }
    merge3::TableText base, ours, theirs;
    if (!ReadStage(file, stages[1], base) || !ReadStage(file, stages[2], ours) ||
        !ReadStage(file, stages[3], theirs))
        return Resolved::Trouble;
    if (const std::string marked = MarkedSide(base, ours, theirs, mergeOptions); !marked.empty()) {
        Message(ShownName(file) + ": " + marked + ", so it cannot be merged by key; left as it is");
        return Resolved::Conflicts;
    }
    const merge3::MergeResult result = merge3::Merge(base, ours, theirs, mergeOptions);
    if (!WriteMerged(file, result.bytes))
        return Resolved::Trouble;
    ReportConflicts(file, result, mergeOptions);
    if (!result.conflicts.empty())
        return Resolved::Conflicts;
    if (add && RunGit({"add", "--", file}, false).status != 0) {
        Message(ShownName(file) + ": resolved, but git add failed");
        return Resolved::Trouble;
    }
    return Resolved::Clean;
}

} // namespace

int GitResolve(const Options& options) {
    const merge3::MergeOptions mergeOptions = MergeOptionsOf(options.labels, options.markerSize);
    Resolved worst = Resolved::Clean;
    for (const std::string& file : options.operands)
        worst = std::max(worst, Resolve(file, mergeOptions, options.add));
    switch (worst) {
    case Resolved::Clean:
        return ExitOk;
    case Resolved::Conflicts:
        return ExitFailed;
    default:
        return ExitTrouble;
    }
}

} // namespace resmerge
