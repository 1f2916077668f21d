#pragma once

// resmerge's commands and options, once: the parser, --help, the manual page
// (help2man reads --help) and the bash completion are all made from these
// tables, so none of them can accept or describe what the others do not.

#include <span>
#include <string_view>

namespace resmerge {

// Where an option may stand: before the command, or after one of them.
enum Place : unsigned {
    BeforeCommand = 1u << 0,
    InMerge = 1u << 1,
    InCheck = 1u << 2,
    InDiff = 1u << 3,
    InStatus = 1u << 4,
    InUpdate = 1u << 5,
    InPoExport = 1u << 6,
    InPoImport = 1u << 7,
    Everywhere =
        BeforeCommand | InMerge | InCheck | InDiff | InStatus | InUpdate | InPoExport | InPoImport,
};

enum class OptionId {
    Help,
    Version,
    Quiet,
    Verbose,
    Output,
    DryRun,
    AllowFull,
    FailOnConflict,
    Log,
    Json,
    Source,
    PreviousSource,
    ResetChanged,
    DropObsolete,
    FailOnMissing,
    Language,
    Encoding
};

struct CommandInfo {
    // One word, or a group and its command ("po export"): the words the
    // command line gives, one argument each.
    std::string_view name;
    Place place;
    std::string_view operands;    // as in the usage line
    std::string_view summary;     // in the program's help
    std::string_view description; // in the command's help; paragraphs split by "\n\n"
    std::span<const std::string_view> examples;
};

// One option as one place knows it. An option that means something else in
// another command has a row for each, with its own help, and the places of
// one option's rows never overlap.
struct OptionInfo {
    OptionId id;
    char shortName;            // '\0': none
    std::string_view longName; // without the leading "--"
    std::string_view value;    // the placeholder of its value; empty: takes none
    unsigned places;
    std::string_view help;
};

// What the program's help says around its commands and options.
struct ProgramText {
    std::string_view about; // paragraphs split by "\n\n"
    std::span<const std::string_view> examples;
    std::string_view closing;
};

std::span<const CommandInfo> Commands();
std::span<const OptionInfo> Options();
const ProgramText& Program();

// The command of this name, or nullptr.
const CommandInfo* FindCommand(std::string_view name);
// Whether `word` is the first word of commands of two words ("po").
bool IsCommandGroup(std::string_view word);
// BeforeCommand for no command (""), else the command's place.
Place PlaceOf(std::string_view command);
// The row of the option written `word` ("-o", "--output") that `place`
// accepts, or nullptr.
const OptionInfo* FindOption(std::string_view word, Place place);

} // namespace resmerge
