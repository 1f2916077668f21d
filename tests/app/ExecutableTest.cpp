// The real resource-merger executable, started without any display: what it
// answers before it would open a window.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

using testing_support::ReadBytes;
using testing_support::TempDir;

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program with these arguments and an environment that names no
// display of any kind; both streams are collected through files.
Result Start(const std::vector<std::string>& args) {
    const char* given = std::getenv("RESOURCE_MERGER");
    if (given == nullptr) {
        ADD_FAILURE() << "RESOURCE_MERGER is not set; run this test through CTest";
        return {};
    }
    const std::string program = fs::absolute(given).string();
    TempDir streams;
    const fs::path outFile = streams / "stdout";
    const fs::path errFile = streams / "stderr";

    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
            entry.starts_with("QT_QPA_PLATFORM="))
            continue;
        envStrings.push_back(entry);
    }
    std::vector<char*> env;
    for (std::string& entry : envStrings)
        env.push_back(entry.data());
    env.push_back(nullptr);

    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
        return {};
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Result result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = ReadBytes(outFile);
    result.err = ReadBytes(errFile);
    return result;
}

TEST(Executable, Version_AnswersWithoutADisplay) {
    const Result r = Start({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "resource-merger 0.1\n");
    EXPECT_EQ(r.err, "");
}

TEST(Executable, Help_AnswersWithoutADisplay) {
    for (const char* option : {"--help", "-h"}) {
        const Result r = Start({option});
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_TRUE(r.out.starts_with("Usage: resource-merger [Qt options] [FILE]\n")) << r.out;
        EXPECT_NE(r.out.find("--version"), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Executable, WrongCommandLine_IsOneLineOnStandardErrorAndStatus2) {
    const std::vector<std::vector<std::string>> wrong = {
        {"--bogus"}, {"a.txt", "b.txt"}, {"-platform"}, {""}};
    for (const auto& args : wrong) {
        const Result r = Start(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("resource-merger: ")) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
    }
}

// Qt gets its options: a platform that does not exist makes Qt itself fail,
// naming it, where the program's own reading would have said status 2.
TEST(Executable, QtOptions_ReachQt) {
    const Result r = Start({"-platform", "no-such-platform", "table.txt"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.status, 2);
    EXPECT_NE(r.err.find("no-such-platform"), std::string::npos) << r.err;
}

} // namespace
