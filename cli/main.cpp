// resmerge: the window's Load, Load-and-merge and Save for scripts and
// pipelines, with check and diff beside them. This file turns the command
// line into options; each command lives in a file of its own.

#include "cli/Help.h"
#include "cli/Interface.h"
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

// The option `arg` names with its value, if it takes one: "-o OUT", "-oOUT",
// "--output OUT" and "--output=OUT" all give OUT.
const OptionInfo* FindOptionWithValue(const std::string& arg, Place place, int argc, char** argv,
                                      int& i, std::string& value) {
    if (const OptionInfo* o = FindOption(arg, place)) {
        if (!o->value.empty()) {
            if (i + 1 >= argc)
                throw UsageError{"option " + arg + " needs a value"};
            value = argv[++i];
        }
        return o;
    }
    for (const OptionInfo& o : Options()) {
        if (o.value.empty() || !(o.places & place))
            continue;
        const std::string longPrefix = "--" + std::string(o.longName) + "=";
        if (arg.starts_with(longPrefix)) {
            value = arg.substr(longPrefix.size());
            return &o;
        }
        if (o.shortName != '\0' && arg.size() > 2 && arg[0] == '-' && arg[1] == o.shortName) {
            value = arg.substr(2);
            return &o;
        }
    }
    return nullptr;
}

void Apply(const OptionInfo& option, const std::string& value, CommandLine& line) {
    switch (option.id) {
    case OptionId::Help:
        line.help = true;
        break;
    case OptionId::Version:
        line.version = true;
        break;
    case OptionId::Quiet:
        SetVerbosity(line, Verbosity::Quiet);
        break;
    case OptionId::Verbose:
        SetVerbosity(line, Verbosity::Verbose);
        break;
    case OptionId::Output:
        line.merge.output = value;
        break;
    case OptionId::DryRun:
        line.merge.dryRun = true;
        break;
    case OptionId::AllowFull:
        line.merge.allowFull = true;
        break;
    case OptionId::FailOnConflict:
        line.merge.failOnConflict = true;
        break;
    case OptionId::Log:
        line.merge.log = true;
        break;
    case OptionId::Json:
        line.check.json = true;
        break;
    }
}

// Options may stand before the command or anywhere after it; "--" ends them.
// Which option a command takes is the tables' business alone.
void Parse(int argc, char** argv, CommandLine& line) {
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!options || arg == "-" || arg.empty() || arg[0] != '-') {
            if (line.command.empty()) {
                if (!FindCommand(arg))
                    throw UsageError{"unknown command '" + arg + "'"};
                line.command = arg;
            } else {
                line.operands.push_back(arg);
            }
            continue;
        }
        if (arg == "--") {
            options = false;
            continue;
        }
        const std::string& cmd = line.command;
        std::string value;
        const OptionInfo* option = FindOptionWithValue(arg, PlaceOf(cmd), argc, argv, i, value);
        if (!option)
            throw UsageError{"unknown option '" + arg + "'" + (cmd.empty() ? "" : " for " + cmd)};
        Apply(*option, value, line);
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
