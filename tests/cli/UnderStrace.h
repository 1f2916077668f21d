#pragma once

#include "tests/cli/RunResmerge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace resmerge_test {

// resmerge under strace, given `straceOptions` (what to trace, log or fail,
// as whom), run in `cwd`. Empty `skip` when it ran; otherwise why it could
// not. strace's own messages, if any, come with the program's on `err`.
inline Result UnderStrace(const std::filesystem::path& cwd,
                          const std::vector<std::string>& straceOptions,
                          const std::vector<std::string>& args, std::string& skip) {
    const std::filesystem::path strace = "/usr/bin/strace";
    if (!std::filesystem::exists(strace)) {
        skip = "strace is not installed";
        return {};
    }
    const char* program = std::getenv("RESMERGE");
    if (program == nullptr) {
        ADD_FAILURE() << "RESMERGE is not set; run this test through CTest";
        return {};
    }
    // The leak checker cannot run in a traced process; the sanitizer build's
    // leaks are checked by every other test.
    std::vector<std::string> command = {"-qq", "-E", "ASAN_OPTIONS=detect_leaks=0"};
    command.insert(command.end(), straceOptions.begin(), straceOptions.end());
    command.push_back(program);
    command.insert(command.end(), args.begin(), args.end());
    testing_support::ProcessOptions options;
    options.workingDir = cwd;
    const Result r = testing_support::RunProcess(strace, command, options);
    if (r.err.find("ptrace") != std::string::npos)
        skip = "this system lets no process trace another: " + r.err;
    return r;
}

} // namespace resmerge_test
