#pragma once

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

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
    // Under GitHub Actions check would print workflow commands by default,
    // name files from the workspace and write a job summary; a test that
    // wants them sets the variables itself.
    for (const char* name : {"GITHUB_ACTIONS", "GITHUB_WORKSPACE", "GITHUB_STEP_SUMMARY"})
        options.unset.push_back(name);
    return testing_support::RunProgramNamedBy("RESMERGE", args, options);
}

// A test that runs resmerge in a fresh folder of its own.
class InFolder : public ::testing::Test {
protected:
    std::filesystem::path File(const std::string& name, const std::string& bytes) {
        testing_support::WriteBytes(dir / name, bytes);
        return dir / name;
    }
    Result Run(const std::vector<std::string>& args,
               const testing_support::ProcessOptions& options = {}) {
        return resmerge_test::Run(args, dir.Path(), options);
    }
    // po export of `table` (as t.txt) against itself to t.po, with `more`.
    Result ExportItself(const std::string& table, const std::vector<std::string>& more = {}) {
        File("t.txt", table);
        std::vector<std::string> args = {"po",    "export", "--source", "t.txt",
                                         "t.txt", "-o",     "t.po"};
        args.insert(args.end(), more.begin(), more.end());
        return Run(args);
    }

    testing_support::TempDir dir;
};

} // namespace resmerge_test
