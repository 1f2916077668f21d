// The real resource-merger executable, started without any display: what it
// answers before it would open a window.
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Result = testing_support::ProcessResult;

// Runs the program with these arguments and an environment that names no
// display of any kind.
Result Start(const std::vector<std::string>& args) {
    testing_support::ProcessOptions options;
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    return testing_support::RunProgramNamedBy("RESOURCE_MERGER", args, options);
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

TEST(Executable, StartedWithoutADisplay_SaysSoInOneLineAndEndsWithCode1) {
    const Result r = Start({});
    EXPECT_EQ(r.status, 1) << "128 + 6 is Qt's abort";
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("desktop session"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("xvfb-run"), std::string::npos) << r.err;
}

} // namespace
