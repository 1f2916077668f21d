#pragma once

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// Runs the real resmerge executable, found through RESMERGE (CTest sets it).
namespace resmerge_test {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

struct Streams {
    std::optional<fs::path> in;  // standard input; /dev/null when not given
    std::optional<fs::path> out; // standard output opened here instead of being collected
    int outFd = -1;              // or this descriptor (e.g. the end of a pipe)
};

// Runs resmerge with these argument bytes, in `cwd`, and collects both
// streams through files, so no pipe can fill up and every byte is kept.
// SIGPIPE and SIGXFSZ start at their defaults, whatever this process does
// with them: resmerge must set them itself.
inline Result Run(const std::vector<std::string>& args, const fs::path& cwd,
                  const Streams& streams = {}) {
    const char* given = std::getenv("RESMERGE");
    if (given == nullptr) {
        ADD_FAILURE() << "RESMERGE is not set; run this test through CTest";
        return {};
    }
    // The child starts in `cwd`: a relative path would point elsewhere there.
    const std::string program = fs::absolute(given).string();
    testing_support::TempDir collected;
    const fs::path outFile = collected / "stdout";
    const fs::path errFile = collected / "stderr";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, streams.in ? streams.in->c_str() : "/dev/null",
                                     O_RDONLY, 0);
    if (streams.outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams.outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1,
                                         streams.out ? streams.out->c_str() : outFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return {};
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Result result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    if (streams.outFd < 0 && !streams.out)
        result.out = testing_support::ReadBytes(outFile);
    result.err = testing_support::ReadBytes(errFile);
    return result;
}

} // namespace resmerge_test
