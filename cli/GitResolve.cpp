// git-resolve: merges by key again the tables git left conflicted by lines
// (a merge or rebase without the driver, a merge on a web page): the three
// stages come from git's index, the result goes to the work tree in the form
// git would check it out in. What is no conflict of two texts of a table is
// left as git left it.

#include "cli/Escaping.h"
#include "cli/Git.h"
#include "cli/KeyMerge.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"

#include "save/SystemCalls.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace resmerge {

namespace {

enum class Resolved { Clean, Conflicts, Trouble };

struct Stage {
    std::string mode;
    std::string object; // empty: the stage is missing, an empty table
    std::string path;
};

// A name is a name to git as to the user: "fr[1].txt" is that file, not a
// pattern that also matches fr1.txt.
GitRun Git(std::vector<std::string> args, bool keepOutput = true, int input = -1) {
    args.insert(args.begin(), "--literal-pathspecs");
    return RunGit(args, keepOutput, input);
}

void TellGitFailed(const std::string& file, const char* what, const GitRun& run) {
    Message(ShownName(file) + ": git " + what + " failed" +
            (run.error.empty() ? "" : ": " + run.error));
}

// The stages git's index holds for `file`, from
// `git ls-files -u -z`: "MODE OBJECT STAGE\tPATH\0" each.
bool StagesOf(const std::string& file, std::array<Stage, 4>& stages, bool& conflicted) {
    const GitRun run = Git({"ls-files", "-u", "-z", "--", file});
    if (run.status != 0) {
        TellGitFailed(file, "ls-files", run);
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
        stages[static_cast<std::size_t>(stage)] = {
            entry.substr(0, space1), entry.substr(space1 + 1, space2 - space1 - 1), entryPath};
        conflicted = true;
    }
    return true;
}

// Why the conflict is not one of two texts of a table: a side deleted or
// renamed the file, or a stage is a link or a submodule. Whether the file
// is to be, and what it is, are the user's to decide; empty when neither.
std::string NotATextConflict(const std::array<Stage, 4>& stages) {
    static const char* const sides[] = {"", "base", "ours", "theirs"};
    for (std::size_t i = 1; i <= 3; ++i) {
        const std::string& mode = stages[i].mode;
        if (stages[i].object.empty() || mode == "100644" || mode == "100755")
            continue;
        const std::string what = mode == "120000"   ? "a symbolic link"
                                 : mode == "160000" ? "a submodule"
                                                    : "no regular file";
        return std::string("it is ") + what + " in " + sides[i] + " (mode " + mode + ")";
    }
    const bool ours = !stages[2].object.empty(), theirs = !stages[3].object.empty();
    if (!ours && !theirs)
        return "neither side has it (deleted or renamed on both)";
    if (!ours || !theirs)
        return std::string(sides[ours ? 3 : 2]) + " deleted or renamed it, " + sides[ours ? 2 : 3] +
               " changed it";
    return {};
}

bool ReadStage(const std::string& file, const Stage& stage, merge3::TableText& table) {
    std::string bytes;
    if (!stage.object.empty()) {
        GitRun run = Git({"cat-file", "blob", stage.object});
        if (run.status != 0) {
            TellGitFailed(file, "cat-file", run);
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

// The marker size git uses for the file: --marker-size, else its
// conflict-marker-size attribute, else 7.
std::string MarkerSizeOf(const std::string& file, const std::string& given) {
    if (!given.empty())
        return given;
    // "PATH\0conflict-marker-size\0VALUE\0"
    const GitRun run = Git({"check-attr", "-z", "conflict-marker-size", "--", file});
    const std::size_t valueAt = run.out.find('\0', run.out.find('\0') + 1) + 1;
    if (run.status != 0 || valueAt == 0 || valueAt >= run.out.size())
        return {};
    const std::string value = run.out.substr(valueAt, run.out.find('\0', valueAt) - valueAt);
    return value == "unspecified" || value == "set" || value == "unset" ? std::string() : value;
}

// The stages are what git keeps, and the merge of them is too: the file in
// the work tree is what git would check out of it, through the file's own
// line ends, working-tree-encoding and filters, so that the next git add
// gives the merge back and not a conversion of it.
bool WorkTreeForm(const std::string& file, std::string& bytes) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> merged(std::tmpfile(), &std::fclose);
    const int fd = merged ? ::fileno(merged.get()) : -1;
    if (const int failed = fd < 0 ? errno : WriteAll(fd, bytes.data(), bytes.size())) {
        Message(ShownName(file) + ": cannot keep the merge for git: " + SystemMessage(failed));
        return false;
    }
    ::lseek(fd, 0, SEEK_SET);
    const GitRun blob = Git({"hash-object", "-w", "--no-filters", "--stdin"}, true, fd);
    if (blob.status != 0 || blob.out.size() < 2) {
        TellGitFailed(file, "hash-object", blob);
        return false;
    }
    GitRun checkout =
        Git({"cat-file", "--filters", "--path=" + file, blob.out.substr(0, blob.out.find('\n'))});
    if (checkout.status != 0) {
        TellGitFailed(file, "cat-file --filters", checkout);
        return false;
    }
    bytes = std::move(checkout.out);
    return true;
}

Resolved Resolve(const std::string& file, const Options& options) {
    std::array<Stage, 4> stages;
    bool conflicted = false;
    if (!StagesOf(file, stages, conflicted))
        return Resolved::Trouble;
    if (!conflicted) {
        Message(ShownName(file) + ": git's index holds no conflict of it; left as it is");
        return Resolved::Trouble;
    }
    if (const std::string why = NotATextConflict(stages); !why.empty()) {
        Message(ShownName(file) + ": " + why + ": left as git left it, for you to decide");
        return Resolved::Conflicts;
    }
    merge3::MergeOptions mergeOptions =
        MergeOptionsOf(options.labels, MarkerSizeOf(file, options.markerSize));
    mergeOptions.baseSection = ConflictsShowBase();
    merge3::TableText base, ours, theirs;
    if (!ReadStage(file, stages[1], base) || !ReadStage(file, stages[2], ours) ||
        !ReadStage(file, stages[3], theirs))
        return Resolved::Trouble;
    std::string why;
    merge3::MergeResult result = MergeByKey(base, ours, theirs, mergeOptions, why);
    if (!why.empty()) {
        Message(ShownName(file) + ": " + why + ", so it cannot be merged by key; left as it is");
        return Resolved::Conflicts;
    }
    if (!WorkTreeForm(file, result.bytes) || !WriteMerged(file, result.bytes))
        return Resolved::Trouble;
    ReportConflicts(file, result, mergeOptions);
    if (!result.conflicts.empty())
        return Resolved::Conflicts;
    if (options.add && Git({"add", "--", file}, false).status != 0) {
        Message(ShownName(file) + ": resolved, but git add failed");
        return Resolved::Trouble;
    }
    return Resolved::Clean;
}

} // namespace

int GitResolve(const Options& options) {
    MergeOptionsOf(options.labels, options.markerSize); // a usage error before any work
    Resolved worst = Resolved::Clean;
    for (const std::string& file : options.operands)
        worst = std::max(worst, Resolve(file, options));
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
