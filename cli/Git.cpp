/*
 * Starts git as a child process, collects its output and waits for its end. RunGit fills one
 * GitRun on the way and returns early on an error, with the status still -1. ConflictsShowBase
 * asks one setting through it.
 */
#include "cli/Git.h"

#include "save/SystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace resmerge {

GitRun RunGit(const std::vector<std::string>& args, bool keepOutput, int input) {
    GitRun run;
    std::vector<std::string> words{"git"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers into the strings of `words`, so taken only once it has its final size: growing it
    // later could move them.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (keepOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        run.error = SystemMessage(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (keepOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, "git", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the write end must go before the read loop, or the pipe would never come to its
    // end.
    if (keepOutput)
        ::close(pipeFds[1]);
    // posix_spawnp returns the error number itself and does not set errno.
    if (spawned != 0) {
        if (keepOutput)
            ::close(pipeFds[0]);
        run.error = "cannot run git: " + SystemMessage(spawned);
        return run;
    }
    // Read to the end before waiting: git blocks on a full pipe and would never exit.
    if (keepOutput) {
        char buffer[64 * 1024];
        for (ssize_t n; (n = ReadSome(pipeFds[0], buffer, sizeof buffer)) > 0;)
            run.out.append(buffer, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            run.error = SystemMessage(errno);
            return run;
        }
    }
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    else
        run.error = "git was ended by signal " + std::to_string(WTERMSIG(status));
    return run;
}

bool ConflictsShowBase() {
    // For an unset key git config exits with 1, which makes the answer false.
    const GitRun run = RunGit({"config", "--get", "merge.conflictStyle"});
    const std::string style = run.out.substr(0, run.out.find('\n'));
    return run.status == 0 && (style == "diff3" || style == "zdiff3");
}

} // namespace resmerge
