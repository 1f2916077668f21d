// Reading the window's command line, before any application object exists.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using app::ReadCommandLine;
using app::StartRequest;
using Action = StartRequest::Action;
namespace fs = std::filesystem;

namespace {

// One row of the table below. Rows are written by position, so the order of the members is part of
// every row.
struct Case {
    // Without the program name, which only the argc/argv form of ReadCommandLine receives.
    std::vector<std::string> arguments;
    Action action;
    std::string file; // Start: the name before it is made absolute; "" for none
    // Looked for anywhere in the message and read only for Action::Error; other rows leave it ""
    // and must have no error text at all.
    std::string errorPart;
};

class CommandLineCases : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineCases, GiveTheirActionFileOrError) {
    const Case& c = GetParam();
    const StartRequest request = ReadCommandLine(c.arguments);
    // The error is streamed so that a row refused by mistake shows the reason in the test output.
    EXPECT_EQ(request.action, c.action) << request.error;
    // "No file" needs its own branch: current_path() / "" is the directory with a trailing
    // separator, not an empty path. With a name, "table.txt" read in /tmp must come back as
    // /tmp/table.txt.
    if (c.file.empty())
        EXPECT_TRUE(request.file.empty()) << request.file;
    else
        EXPECT_EQ(request.file, fs::current_path() / c.file);
    if (c.action == Action::Error)
        EXPECT_NE(request.error.find(c.errorPart), std::string::npos) << request.error;
    else
        EXPECT_EQ(request.error, "");
}

// No name generator is given, so GoogleTest numbers the rows from 0, and a row inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Window, CommandLineCases,
    ::testing::Values(
        Case{{}, Action::Start, "", ""}, Case{{"table.txt"}, Action::Start, "table.txt", ""},
        Case{{"sub/table.txt"}, Action::Start, "sub/table.txt", ""},
        Case{{"--help"}, Action::Help, "", ""}, Case{{"-h"}, Action::Help, "", ""},
        Case{{"table.txt", "--help"}, Action::Help, "", ""},
        Case{{"--version"}, Action::Version, "", ""},
        // Qt's own options and their values are left to Qt, before or after the
        // file, with one dash or two, and "=" where Qt takes it.
        Case{{"-platform", "offscreen", "table.txt"}, Action::Start, "table.txt", ""},
        Case{{"table.txt", "--style", "Fusion", "-reverse"}, Action::Start, "table.txt", ""},
        Case{{"-style=Fusion", "-qwindowtitle", "x.txt"}, Action::Start, "", ""},
        Case{{"-display", ":1", "-geometry", "100x100", "-widgetcount"}, Action::Start, "", ""},
        // A value that looks like an option is still the option's value.
        Case{{"-qwindowtitle", "--help"}, Action::Start, "", ""},
        // After "--" everything is a file name.
        Case{{"--", "-table.txt"}, Action::Start, "-table.txt", ""},
        Case{{"--", "--version"}, Action::Start, "--version", ""},
        Case{{"--bogus"}, Action::Error, "", "unknown option '--bogus'"},
        Case{{"-x", "table.txt"}, Action::Error, "", "unknown option '-x'"},
        Case{{"-"}, Action::Error, "", "unknown option '-'"},
        Case{{"-platform=offscreen"}, Action::Error, "", "unknown option '-platform=offscreen'"},
        Case{{"table.txt", "-platform"}, Action::Error, "", "'-platform' needs a value"},
        Case{{"a.txt", "b.txt"},
             Action::Error,
             "",
             "one file name at most, got 'a.txt' and 'b.txt'"},
        Case{{""}, Action::Error, "", "an empty file name"}));

TEST(CommandLine, AbsoluteFileName_IsKeptAsGiven) {
    const StartRequest request = ReadCommandLine({"/data/x/table.txt"});
    EXPECT_EQ(request.action, Action::Start);
    EXPECT_EQ(request.file, fs::path("/data/x/table.txt"));
}

TEST(CommandLine, FileNameBytes_AreKeptEvenWhenNotUtf8) {
    // 0xff occurs nowhere in UTF-8. Each hex escape ends where the next character is no hex digit,
    // here at the backslash and at the dot.
    const std::string name = "t\xe9\xff.txt";
    const StartRequest request = ReadCommandLine({name});
    // The name was made absolute, so only its last component is compared, as raw bytes with no
    // conversion in between.
    EXPECT_EQ(request.file.filename().native(), name);
}

TEST(CommandLine, ArgvForm_SkipsTheProgramName) {
    const char* argv[] = {"resource-merger", "--version", nullptr};
    EXPECT_EQ(ReadCommandLine(2, argv).action, Action::Version);
    // The array still holds "--version", but a count of 1 covers the program name alone, so the
    // count decides what is read and not the closing null.
    EXPECT_EQ(ReadCommandLine(1, argv).action, Action::Start);
}

// What one command line must write and return. A status of nullopt means that nothing was answered
// and the start goes on.
struct Answer {
    std::vector<std::string> arguments;
    std::optional<int> status;
    std::string out;
    std::string err;
};

TEST(CommandLine, Answers_GoToTheirStreamWithTheirStatus) {
    // Only the first line of the help. The row holding this text is compared over usage.size()
    // characters, so the lines after it may change without touching this test.
    const std::string usage = "Usage: resource-merger [Qt options] [FILE]\n";
    const Answer answers[] = {
        {{"table.txt"}, std::nullopt, "", ""},
        {{"--version"}, 0, "resource-merger 0.1\n", ""},
        {{"--help"}, 0, usage, ""},
        {{"--nope"},
         2,
         "",
         "resource-merger: unknown option '--nope' (see resource-merger --help)\n"},
    };
    for (const Answer& a : answers) {
        // New streams for each row, or the text of one answer would be counted towards the next.
        std::ostringstream out, err;
        const std::optional<int> status =
            app::AnswerWithoutWindow(ReadCommandLine(a.arguments), out, err);
        // The label takes the first argument, so each row here needs at least one.
        EXPECT_EQ(status, a.status) << a.arguments[0];
        if (a.out == usage)
            EXPECT_EQ(out.str().substr(0, usage.size()), usage);
        else
            EXPECT_EQ(out.str(), a.out);
        EXPECT_EQ(err.str(), a.err);
    }
}

} // namespace
