#pragma once

// resmerge's commands and options, once: the parser, --help, the manual page
// (help2man reads --help) and the bash completion are all made from these
// tables, so none of them can accept or describe what the others do not.

#include "cli/Options.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace resmerge {

struct CommandInfo {
    // One word, or a group and its command ("po export"): the words the
    // command line gives, one argument each.
    std::string_view name;
    std::string_view usage;       // the operands, as in the usage line
    std::string_view summary;     // in the program's help
    std::string_view description; // in the command's help; paragraphs split by "\n\n"
    std::string_view examples;    // one command line a line

    int (*run)(const Options&) = nullptr;
    // What the command cannot run without, checked in this order before it
    // runs: --source, then the operands, then -o.
    bool needsSource = false;
    struct Operands {
        std::size_t min = 0;
        std::size_t max = 0;
        std::string_view needed; // too few or too many: "NAME needs " + needed
    } operands;
    bool needsOutput = false;
    // Options end at the first operand: for a command another program runs
    // with names it made up (git's merge driver), whose operands may start
    // with "-".
    bool optionsEndAtOperand = false;
};

constexpr std::size_t AnyNumber = static_cast<std::size_t>(-1);

// Where an option may stand, in OptionInfo::where: before the command, or
// everywhere (before it and after every command).
constexpr std::string_view BeforeCommand = "-";
constexpr std::string_view Everywhere = "*";

// One option as the commands in `where` know it. An option that means
// something else in another command has a row for each, with its own help,
// and the rows of one option never share a command.
struct OptionInfo {
    char shortName;            // '\0': none
    std::string_view longName; // without the leading "--"
    std::string_view value;    // the placeholder of its value; empty: takes none
    // The commands that take it, separated by '|' ("update|po export"), or
    // BeforeCommand, or Everywhere.
    std::string_view where;
    std::string_view help;
    // What it sets: a text field for an option with a value, else a flag or,
    // for -q and -v, the verbosity.
    std::string Options::*text = nullptr;
    bool Options::*flag = nullptr;
    Verbosity verbosity = Verbosity::Normal;
    // An option given more than once, each value kept in order.
    std::vector<std::string> Options::*list = nullptr;
};

// What the program's help says around its commands and options.
struct ProgramText {
    std::string_view about;    // paragraphs split by "\n\n"
    std::string_view examples; // one command line a line
    std::string_view closing;
};

std::span<const CommandInfo> Commands();
std::span<const OptionInfo> OptionRows();
const ProgramText& Program();

// The command of this name, or nullptr.
const CommandInfo* FindCommand(std::string_view name);
// Whether `word` is the first word of commands of two words ("po").
bool IsCommandGroup(std::string_view word);
// Whether the row is taken after `command` ("" for before any command).
bool Takes(const OptionInfo& option, std::string_view command);
// The row of the option written `word` ("-o", "--output") that `command`
// ("" for none) takes, or nullptr.
const OptionInfo* FindOption(std::string_view word, std::string_view command);

} // namespace resmerge
