#pragma once

#include <string>
#include <vector>

// Runs git as a program of its own, never through a shell: the arguments go
// to it as they are, whatever bytes a file name holds.
namespace resmerge {

struct GitRun {
    // git's exit status; -1 when it could not be started or was killed.
    int status = -1;
    std::string out;   // its standard output, when kept
    std::string error; // why it could not be started or did not end
};

// Runs `git ARGS...`, its standard error going to ours, its standard output
// kept in `out` when `keepOutput`, else to ours too; its standard input is
// `input` when given, else ours.
GitRun RunGit(const std::vector<std::string>& args, bool keepOutput = true, int input = -1);

// Whether git's merge.conflictStyle shows BASE's side of a conflict (diff3,
// zdiff3) or not (merge, git's default), in the repository git runs in.
bool ConflictsShowBase();

} // namespace resmerge
