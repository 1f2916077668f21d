// resmerge: the window's Load, Load-and-merge and Save for scripts and
// pipelines, the checks, the translators' commands and git's merges by key.
// This file turns the command line into options (from the tables of
// Interface.cpp); each command lives in a file of its own.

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

// The option `arg` names with its value, if it takes one: "-o OUT", "-oOUT",
// "--output OUT" and "--output=OUT" all give OUT.
const OptionInfo* FindOptionWithValue(const std::string& arg, std::string_view command, int argc,
                                      char** argv, int& i, std::string& value) {
    if (const OptionInfo* o = FindOption(arg, command)) {
        if (!o->value.empty()) {
            if (i + 1 >= argc)
                throw UsageError{"option " + arg + " needs a value"};
            value = argv[++i];
        }
        return o;
    }
    for (const OptionInfo& o : OptionRows()) {
        if (o.value.empty() || !Takes(o, command))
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

void Apply(const OptionInfo& option, const std::string& value, Options& line,
           std::optional<Verbosity>& verbosity) {
    if (option.list) {
        (line.*option.list).push_back(value);
    } else if (option.text) {
        line.*option.text = value;
    } else if (option.flag) {
        line.*option.flag = true;
    } else {
        if (verbosity && *verbosity != option.verbosity)
            throw UsageError{"-q and -v exclude each other"};
        verbosity = option.verbosity;
    }
}

// Options may stand before the command or anywhere after it; "--" ends them.
// Which option a command takes is the tables' business alone.
void Parse(int argc, char** argv, Options& line) {
    std::optional<Verbosity> verbosity;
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
                if (FindCommand(line.command)->optionsEndAtOperand)
                    options = false;
            }
            continue;
        }
        if (arg == "--") {
            options = false;
            continue;
        }
        const std::string& cmd = line.command;
        // A group still awaiting its command ("po") takes what may stand
        // before any command.
        const std::string_view takenBy = FindCommand(cmd) ? std::string_view(cmd) : "";
        std::string value;
        const OptionInfo* option = FindOptionWithValue(arg, takenBy, argc, argv, i, value);
        if (!option)
            throw UsageError{"unknown option '" + arg + "'" + (cmd.empty() ? "" : " for " + cmd)};
        Apply(*option, value, line, verbosity);
    }
    line.verbosity = verbosity.value_or(Verbosity::Normal);
}

// What every command needs before it reads anything, as its row says.
void CheckNeeds(const CommandInfo& c, const Options& line) {
    const std::string name(c.name);
    if (c.needsSource && line.source.empty())
        throw UsageError{name + " needs --source SRC"};
    if (line.operands.size() < c.operands.min || line.operands.size() > c.operands.max)
        throw UsageError{name + " needs " + std::string(c.operands.needed)};
    if (c.needsOutput && line.output.empty())
        throw UsageError{name + " needs -o OUT"};
    std::vector<std::string> inputs = line.operands;
    for (const std::string* source : {&line.source, &line.previousSource})
        if (!source->empty())
            inputs.push_back(*source);
    if (std::count(inputs.begin(), inputs.end(), "-") > 1)
        throw UsageError{"standard input (\"-\") can be read only once"};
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
    Options line;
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
        if (const CommandInfo* c = FindCommand(line.command)) {
            CheckNeeds(*c, line);
            return c->run(line);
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
