// resmerge: the window's Load, Load-and-merge and Save for scripts and
// pipelines, with check and diff beside them. This file turns the command
// line into options; each command lives in a file of its own.

#include "cli/Help.h"
#include "cli/Options.h"
#include "cli/Streams.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

using namespace resmerge;

namespace {

struct UsageError {
    std::string message;
};

struct CommandLine {
    std::string command; // merge, check, diff; empty for none
    bool help = false;
    bool version = false;
    std::optional<Verbosity> verbosity;
    MergeOptions merge;
    CheckOptions check;
    std::vector<std::string> operands;
};

void SetVerbosity(CommandLine& line, Verbosity v) {
    if (line.verbosity && *line.verbosity != v)
        throw UsageError{"-q and -v exclude each other"};
    line.verbosity = v;
}

// Options may stand before the command or anywhere after it; "--" ends them.
void Parse(int argc, char** argv, CommandLine& line) {
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const std::string& name) {
            if (i + 1 >= argc)
                throw UsageError{"option " + name + " needs a value"};
            return std::string(argv[++i]);
        };
        if (!options || arg == "-" || arg.empty() || arg[0] != '-') {
            if (line.command.empty()) {
                if (arg != "merge" && arg != "check" && arg != "diff")
                    throw UsageError{"unknown command '" + arg + "'"};
                line.command = arg;
            } else {
                line.operands.push_back(arg);
            }
            continue;
        }
        const std::string& cmd = line.command;
        if (arg == "--")
            options = false;
        else if (arg == "-h" || arg == "--help")
            line.help = true;
        else if (arg == "--version")
            line.version = true;
        else if (arg == "-q" || arg == "--quiet")
            SetVerbosity(line, Verbosity::Quiet);
        else if (arg == "-v" || arg == "--verbose")
            SetVerbosity(line, Verbosity::Verbose);
        else if (cmd == "merge" && (arg == "-o" || arg == "--output"))
            line.merge.output = value(arg);
        else if (cmd == "merge" && arg.rfind("--output=", 0) == 0)
            line.merge.output = arg.substr(9);
        else if (cmd == "merge" && arg.rfind("-o", 0) == 0)
            line.merge.output = arg.substr(2);
        else if (cmd == "merge" && arg == "--allow-full")
            line.merge.allowFull = true;
        else if (cmd == "merge" && (arg == "--dry-run" || arg == "-n"))
            line.merge.dryRun = true;
        else if (cmd == "merge" && arg == "--fail-on-conflict")
            line.merge.failOnConflict = true;
        else if (cmd == "merge" && arg == "--log")
            line.merge.log = true;
        else if (cmd == "check" && arg == "--json")
            line.check.json = true;
        else
            throw UsageError{"unknown option '" + arg + "'" + (cmd.empty() ? "" : " for " + cmd)};
    }
}

void CheckStandardInputOnce(const std::vector<std::string>& inputs) {
    if (std::count(inputs.begin(), inputs.end(), "-") > 1)
        throw UsageError{"standard input (\"-\") can be read only once"};
}

int Run(int argc, char** argv) {
    CommandLine line;
    try {
        Parse(argc, argv, line);
        if (line.help) {
            Out().Write(HelpText(line.command));
            return FinishStandardOutput() ? ExitOk : ExitFailed;
        }
        if (line.version) {
            Out().Line("resmerge " RM_VERSION);
            return FinishStandardOutput() ? ExitOk : ExitFailed;
        }
        const Verbosity verbosity = line.verbosity.value_or(Verbosity::Normal);
        if (line.command == "merge") {
            line.merge.inputs = line.operands;
            line.merge.verbosity = verbosity;
            if (line.merge.inputs.empty())
                throw UsageError{"merge needs a BASE file"};
            if (line.merge.output.empty())
                throw UsageError{"merge needs -o OUT"};
            CheckStandardInputOnce(line.merge.inputs);
            return Merge(line.merge);
        }
        if (line.command == "check") {
            line.check.files = line.operands;
            line.check.verbosity = verbosity;
            if (line.check.files.empty())
                throw UsageError{"check needs at least one FILE"};
            CheckStandardInputOnce(line.check.files);
            return Check(line.check);
        }
        if (line.command == "diff") {
            if (line.operands.size() != 2)
                throw UsageError{"diff needs two files, A and B"};
            CheckStandardInputOnce(line.operands);
            return Diff({line.operands[0], line.operands[1]});
        }
        throw UsageError{"no command given"};
    } catch (const UsageError& e) {
        Message(e.message);
        Message("try 'resmerge " + (line.command.empty() ? "" : line.command + " ") + "--help'");
        return ExitUsage;
    }
}

} // namespace

int main(int argc, char** argv) {
    IgnoreWriteSignals();
    int status = ExitFailed;
    try {
        status = Run(argc, argv);
    } catch (const std::exception& e) {
        Message(e.what());
    }
    Out().Flush();
    Err().Flush();
    return status;
}
