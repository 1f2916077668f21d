/*
 * Builds a throwaway git repository and runs git and resmerge in it as child processes, so that
 * tests judge real exit statuses, output and file bytes. The constructor redirects git's
 * configuration through environment variables, which belong to the whole test process: the
 * repository built last sets them for all. A test configures the driver, if it wants one, before
 * the merge, then commits the versions and calls Git or Resmerge for the step under test. MustGit
 * is for the preparing steps, where a failure is the test's failure.
 */
#pragma once

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// A git repository for a test, and git and resmerge run in it.
namespace resmerge_test {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Returns the first executable git in the folders of PATH, or an empty path if there is none. Git
// is started by this path later, so a test may hand the child a different PATH and still start the
// same git.
inline fs::path FindGit() {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string dir; std::getline(path, dir, ':');)
        if (!dir.empty() && ::access((fs::path(dir) / "git").c_str(), X_OK) == 0)
            return fs::path(dir) / "git";
    return {};
}

// A repository of its own in a fresh folder, with HOME there too so that no
// configuration of the machine's user takes part. Conflicts show BASE's
// side (diff3), as the scenarios show them.
class Repository {
public:
    explicit Repository(std::string autocrlf = "false")
        : repo_(dir_ / "repo"), autocrlf_(std::move(autocrlf)) {
        ::setenv("HOME", dir_.Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        fs::create_directory(repo_);
        Git({"init", "-q", "-b", "main"});
        MustGit({"config", "merge.conflictStyle", "diff3"});
        // Git passes this setting with -c as well; Resmerge has no such option, so the value must
        // also stand in the repository's own configuration.
        MustGit({"config", "core.autocrlf", autocrlf_});
    }

    const fs::path& Path() const { return repo_; }

    ProcessResult Git(const std::vector<std::string>& args,
                      testing_support::ProcessOptions options = {}) const {
        // The options must precede the subcommand. HOME is a fresh folder without a user name, so
        // commits need the identity given here.
        std::vector<std::string> all{"-c", "user.name=Tester",
                                     "-c", "user.email=tester@example.org",
                                     "-c", "core.autocrlf=" + autocrlf_};
        all.insert(all.end(), args.begin(), args.end());
        options.workingDir = repo_;
        return testing_support::RunProcess(git_, all, options);
    }
    // ASSERT_EQ needs a void function and leaves just this one: the caller runs on after a
    // failure. args must not be empty.
    void MustGit(const std::vector<std::string>& args) const {
        const ProcessResult r = Git(args);
        ASSERT_EQ(r.status, 0) << args[0] << ": " << r.err << r.out;
    }

    ProcessResult Resmerge(const std::vector<std::string>& args,
                           testing_support::ProcessOptions options = {}) const {
        options.workingDir = repo_;
        return testing_support::RunProgramNamedBy("RESMERGE", args, options);
    }

    // The driver with this program, routed to by `pattern` in
    // .git/info/attributes.
    void ConfigureDriver(const std::string& pattern = "*.txt") const {
        const std::string program = std::getenv("RESMERGE");
        // Git runs the line through the shell, hence the quotes round the path. The placeholders
        // are base, ours, theirs, the marker size and the file's path.
        ConfigureDriverLine("'" + program + "' merge-driver %O %A %B %L %P", pattern);
    }
    void ConfigureDriverLine(const std::string& driver, const std::string& pattern) const {
        MustGit({"config", "merge.resmerge.name", "resource tables by key"});
        MustGit({"config", "merge.resmerge.driver", driver});
        // This file is not part of any commit, so the routing stays out of the merged trees. The
        // pattern may carry more attributes, such as a marker size.
        WriteBytes(repo_ / ".git" / "info" / "attributes", pattern + " merge=resmerge\n");
    }

    // The bytes must differ from what is committed, or git finds nothing to commit and MustGit
    // fails. The -- lets a name begin with a dash.
    void Commit(const std::string& file, const std::string& bytes, const std::string& message) {
        fs::create_directories((repo_ / file).parent_path());
        WriteBytes(repo_ / file, bytes);
        MustGit({"add", "--", file});
        MustGit({"commit", "-q", "-m", message});
    }
    std::string Read(const std::string& file) const { return ReadBytes(repo_ / file); }

private:
    // dir_ must be declared before repo_, whose initializer uses it.
    TempDir dir_;
    fs::path repo_;
    std::string autocrlf_;
    fs::path git_ = FindGit();
};

} // namespace resmerge_test
