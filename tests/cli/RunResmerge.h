#pragma once

#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Runs the real resmerge executable, found through RESMERGE (CTest sets it).
namespace resmerge_test {

namespace fs = std::filesystem;

using Result = testing_support::ProcessResult;

struct Streams {
    std::optional<fs::path> in;  // standard input; /dev/null when not given
    std::optional<fs::path> out; // standard output opened here instead of being collected
    int outFd = -1;              // or this descriptor (e.g. the end of a pipe)
};

// Runs resmerge with these argument bytes, in `cwd`; both streams are
// collected unless `streams` sends standard output elsewhere.
inline Result Run(const std::vector<std::string>& args, const fs::path& cwd,
                  const Streams& streams = {}) {
    const char* given = std::getenv("RESMERGE");
    if (given == nullptr) {
        ADD_FAILURE() << "RESMERGE is not set; run this test through CTest";
        return {};
    }
    testing_support::ProcessOptions options;
    options.workingDir = cwd;
    options.inputFile = streams.in;
    options.outputFile = streams.out;
    options.outputFd = streams.outFd;
    Result result = testing_support::RunProcess(given, args, options);
    EXPECT_EQ(result.startError, "") << "cannot start " << given;
    return result;
}

} // namespace resmerge_test
