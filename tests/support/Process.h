#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Starts a real executable and collects what it did: for tests of programs
// as a user or a script meets them, and for benchmarks of whole processes.
namespace testing_support {

struct ProcessResult {
    // The exit status, 128 + the signal for a killed process, -1 when it
    // could not be started.
    int status = -1;
    std::string out;
    std::string err;
    // Why it could not be started.
    std::string startError;
};

struct ProcessOptions {
    // Where it runs; empty: this process's working folder.
    std::filesystem::path workingDir;
    // Variables removed from this process's environment for it.
    std::vector<std::string> unset;
    // Variables set for it, "NAME=value", over this process's.
    std::vector<std::string> set;
    // Its standard input: these bytes, or this file; neither: /dev/null.
    std::optional<std::string> input;
    std::optional<std::filesystem::path> inputFile;
    // Its standard output goes to this file, or to this descriptor (the end
    // of a pipe, say), instead of being collected.
    std::optional<std::filesystem::path> outputFile;
    int outputFd = -1;
    // Whether its output is kept; false sends both streams to /dev/null.
    bool keepOutput = true;
};

// SIGPIPE and SIGXFSZ start at their defaults in the program, whatever this
// process does with them: a program that needs them ignored must do it
// itself.

ProcessResult RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

// Runs the program that the environment variable `variable` names (CTest sets
// it). The test fails when the variable is unset or the program cannot start.
ProcessResult RunProgramNamedBy(const char* variable, const std::vector<std::string>& args,
                                const ProcessOptions& options = {});

} // namespace testing_support
