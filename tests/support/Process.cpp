/*
 * Runs a program to its end with posix_spawn and gathers its exit status and output. RunProcess
 * prepares the streams, arguments and environment, starts the child, waits for it, and only then
 * reads back what it wrote. RunProgramNamedBy adds the lookup of the program and turns a failed
 * start into a test failure.
 */
#include "tests/support/Process.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace testing_support {

namespace {

// The null-ended array that posix_spawn expects. It points into the given strings, so they must
// outlive it and must not be changed or moved while it is in use.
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
        // Whole names are compared: unsetting PATH drops "PATH=/bin" but keeps "PATHEXT=x".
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
    // The folder has to last until the output is read at the end, so it is held in the function's
    // scope.
    if (options.keepOutput || options.input)
        streams.emplace();
    const std::filesystem::path dir = streams ? streams->Path() : std::filesystem::path();
    const std::filesystem::path in = dir / "stdin", out = dir / "stdout", err = dir / "stderr";
    if (options.input)
        WriteBytes(in, *options.input);

    // The program starts in workingDir: a relative name would point elsewhere.
    std::vector<std::string> argvStrings{std::filesystem::absolute(program).string()};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<std::string> unset = options.unset;
    // A variable being set is first removed, or it would appear twice: with A=1 inherited and
    // "A=2" set, only "A=2" remains.
    for (const std::string& entry : options.set)
        unset.push_back(entry.substr(0, entry.find('=')));
    std::vector<std::string> envStrings = EnvironmentWithout(unset);
    envStrings.insert(envStrings.end(), options.set.begin(), options.set.end());
    // Taken after the last insertion, since growing either vector would leave the pointers
    // dangling.
    std::vector<char*> argv = Pointers(argvStrings), env = Pointers(envStrings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The bytes win when both kinds of input are given.
    const char* input = options.input       ? in.c_str()
                        : options.inputFile ? options.inputFile->c_str()
                                            : "/dev/null";
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    const int outFlags = O_WRONLY | O_CREAT | O_TRUNC;
    const char* const collected = options.keepOutput ? out.c_str() : "/dev/null";
    // The descriptor wins over the file, and either one wins over keepOutput, which decides only
    // when neither is given.
    if (options.outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.outputFd, 1);
    else
        posix_spawn_file_actions_addopen(
            &actions, 1, options.outputFile ? options.outputFile->c_str() : collected, outFlags,
            0600);
    posix_spawn_file_actions_addopen(&actions, 2, options.keepOutput ? err.c_str() : "/dev/null",
                                     outFlags, 0600);
    // File actions run in the order they were added, so relative input and output files are still
    // looked up in this process's folder.
    if (!options.workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDir.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Ignored signals stay ignored across exec, so a test holding a FileSizeLimit would otherwise
    // pass its ignored SIGXFSZ on to the program. The set takes effect only with the flag below.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // The error number is the return value, not errno.
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    ProcessResult result;
    // No child exists to wait for here, and status keeps its -1.
    if (spawned != 0) {
        result.startError = std::strerror(spawned);
        return result;
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // An exit with 3 gives 3, and a kill by signal 9 gives 137.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    if (options.keepOutput) {
        // Output sent elsewhere was never written to the folder, so out stays empty while err is
        // still read.
        if (options.outputFd < 0 && !options.outputFile)
            result.out = ReadBytes(out);
        result.err = ReadBytes(err);
    }
    return result;
}

ProcessResult RunProgramNamedBy(const char* variable, const std::vector<std::string>& args,
                                const ProcessOptions& options) {
    const char* given = std::getenv(variable);
    if (given == nullptr) {
        // This failure does not stop the test: the caller goes on with an empty result whose
        // status is -1.
        ADD_FAILURE() << variable << " is not set; run this test through CTest";
        return {};
    }
    ProcessResult result = RunProcess(given, args, options);
    EXPECT_EQ(result.startError, "") << "cannot start " << given;
    return result;
}

} // namespace testing_support
