#include "tests/support/Process.h"

#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace testing_support {

namespace {

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& unset) {
    std::vector<std::string> kept;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(unset.begin(), unset.end(), name) == unset.end())
            kept.push_back(entry);
    }
    return kept;
}

} // namespace

ProcessResult RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
    // Files rather than pipes: nothing can block however much it writes. No
    // folder at all when nothing is kept, so a benchmark times the process.
    std::optional<TempDir> streams;
    if (options.keepOutput || options.input)
        streams.emplace();
    const std::filesystem::path dir = streams ? streams->Path() : std::filesystem::path();
    const std::filesystem::path in = dir / "stdin", out = dir / "stdout", err = dir / "stderr";
    if (options.input)
        WriteBytes(in, *options.input);

    std::vector<std::string> argvStrings{program.string()};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = EnvironmentWithout(options.unset);
    std::vector<char*> argv = Pointers(argvStrings), env = Pointers(envStrings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, options.input ? in.c_str() : "/dev/null",
                                     O_RDONLY, 0);
    const int outFlags = O_WRONLY | O_CREAT | O_TRUNC;
    posix_spawn_file_actions_addopen(&actions, 1, options.keepOutput ? out.c_str() : "/dev/null",
                                     outFlags, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, options.keepOutput ? err.c_str() : "/dev/null",
                                     outFlags, 0600);
    if (!options.workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDir.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);

    ProcessResult result;
    if (spawned != 0) {
        result.startError = std::strerror(spawned);
        return result;
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    if (options.keepOutput) {
        result.out = ReadBytes(out);
        result.err = ReadBytes(err);
    }
    return result;
}

} // namespace testing_support
