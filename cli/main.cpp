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
    std::string command; // one of Commands(), a group awaiting its command ("po"), or empty
    bool help = false;
    bool version = false;
    std::optional<Verbosity> verbosity;
    MergeOptions merge;
    CheckOptions check;
    SourceOptions sources;
    bool resetChanged = false;
    bool dropObsolete = false;
    bool failOnMissing = false;
    std::string language;
    std::string encoding;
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
    case OptionId::Source:
        line.sources.source = value;
        break;
    case OptionId::PreviousSource:
        line.sources.previousSource = value;
        break;
    case OptionId::ResetChanged:
        line.resetChanged = true;
        break;
    case OptionId::DropObsolete:
        line.dropObsolete = true;
        break;
    case OptionId::FailOnMissing:
        line.failOnMissing = true;
        break;
    case OptionId::Language:
        line.language = value;
        break;
    case OptionId::Encoding:
        line.encoding = value;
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
            if (line.command.empty() || !FindCommand(line.command)) {
                // The first word, or the second of a group: "po export".
                const std::string name = line.command.empty() ? arg : line.command + " " + arg;
                if (!FindCommand(name) && !(line.command.empty() && IsCommandGroup(arg)))
                    throw UsageError{"unknown command '" + name + "'"};
                line.command = name;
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

std::vector<std::string> Inputs(const std::string& source, const std::string& previous,
                                const std::vector<std::string>& tables) {
    std::vector<std::string> inputs = tables;
    inputs.push_back(source);
    if (!previous.empty())
        inputs.push_back(previous);
    return inputs;
}

SourceOptions SourcesOf(const CommandLine& line, const std::string& command) {
    if (line.sources.source.empty())
        throw UsageError{command + " needs --source SRC"};
    return line.sources;
}

std::string OneOperand(const CommandLine& line, const std::string& command, const char* what) {
    if (line.operands.size() != 1)
        throw UsageError{command + " needs one " + what};
    return line.operands[0];
}

std::string OutputOf(const CommandLine& line, const std::string& command) {
    if (line.merge.output.empty())
        throw UsageError{command + " needs -o OUT"};
    return line.merge.output;
}

// "export or import" for "po".
std::string GroupCommands(const std::string& group) {
    std::string names;
    for (const CommandInfo& c : Commands()) {
        if (c.name.starts_with(group + " "))
            names += (names.empty() ? "" : " or ") + std::string(c.name.substr(group.size() + 1));
    }
    return names;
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
        if (line.command == "status") {
            if (line.sources.source.empty())
                throw UsageError{"status needs --source SRC"};
            if (line.operands.empty())
                throw UsageError{"status needs at least one TABLE"};
            StatusOptions status{line.sources.source, line.operands, line.check.json,
                                 line.failOnMissing, verbosity};
            CheckStandardInputOnce(Inputs(status.source, "", status.tables));
            return Status(status);
        }
        if (line.command == "update") {
            UpdateOptions update;
            update.sources = SourcesOf(line, "update");
            update.table = OneOperand(line, "update", "TABLE");
            update.output = OutputOf(line, "update");
            if (line.resetChanged && line.sources.previousSource.empty())
                throw UsageError{"--reset-changed needs --previous-source OLD"};
            update.resetChanged = line.resetChanged;
            update.dropObsolete = line.dropObsolete;
            update.allowFull = line.merge.allowFull;
            update.dryRun = line.merge.dryRun;
            update.verbosity = verbosity;
            CheckStandardInputOnce(
                Inputs(update.sources.source, update.sources.previousSource, {update.table}));
            return Update(update);
        }
        if (line.command == "po export") {
            PoExportOptions po;
            po.sources = SourcesOf(line, "po export");
            po.table = OneOperand(line, "po export", "TABLE");
            po.output = OutputOf(line, "po export");
            po.language = line.language;
            po.encoding = line.encoding;
            po.dryRun = line.merge.dryRun;
            po.verbosity = verbosity;
            CheckStandardInputOnce(
                Inputs(po.sources.source, po.sources.previousSource, {po.table}));
            return PoExport(po);
        }
        if (line.command == "po import") {
            PoImportOptions po;
            po.po = OneOperand(line, "po import", "FILE.po");
            po.output = OutputOf(line, "po import");
            po.dropObsolete = line.dropObsolete;
            po.allowFull = line.merge.allowFull;
            po.dryRun = line.merge.dryRun;
            po.verbosity = verbosity;
            return PoImport(po);
        }
        if (!line.command.empty())
            throw UsageError{line.command +
                             " needs a command after it: " + GroupCommands(line.command)};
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
