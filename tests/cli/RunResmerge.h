#pragma once

#include "tests/support/Process.h"

#include <filesystem>
#include <string>
#include <vector>

// Runs the real resmerge executable, found through RESMERGE (CTest sets it).
namespace resmerge_test {

using Result = testing_support::ProcessResult;

// Runs resmerge with these argument bytes, in `cwd`; both streams are
// collected unless `options` sends standard output elsewhere.
inline Result Run(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                  testing_support::ProcessOptions options = {}) {
    options.workingDir = cwd;
    return testing_support::RunProgramNamedBy("RESMERGE", args, options);
}

} // namespace resmerge_test
