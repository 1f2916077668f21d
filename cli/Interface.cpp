#include "cli/Interface.h"

#include <array>

namespace resmerge {

namespace {

constexpr std::array<std::string_view, 3> MergeExamples = {
    "resmerge merge base.txt fr.txt extra.txt -o merged.txt",
    "resmerge merge --dry-run --fail-on-conflict base.txt fr.txt -o base.txt",
    "cat fr.txt | resmerge merge base.txt - -o - > merged.txt",
};
constexpr std::array<std::string_view, 2> CheckExamples = {
    "resmerge check base.txt fr.txt",
    "resmerge check --json fr.txt > findings.json",
};
constexpr std::array<std::string_view, 2> DiffExamples = {
    "resmerge diff old.txt new.txt",
    "git show HEAD:fr.txt | resmerge diff - fr.txt",
};

constexpr std::array CommandTable = {
    CommandInfo{
        "merge",
        InMerge,
        "BASE [MORE...] -o OUT",
        "Load BASE, add the keys it lacks from each MORE in order (the first record "
        "of a key wins), save to OUT.",
        "Loads BASE, adds from each MORE in order every record whose key the table "
        "lacks (the first record of a key wins, at most 10000 entries) and saves the "
        "table to OUT, which may be BASE itself. OUT is replaced only when every input "
        "was read whole and, unless --allow-full, every record found room.\n\n"
        "A record whose key the table holds with another value is a conflict, told on "
        "standard error as FILE:LINE: conflict: KEY keeps the value from FILE:LINE, "
        "followed by a line of counts for each MORE.",
        MergeExamples,
    },
    CommandInfo{
        "check",
        InCheck,
        "FILE...",
        "Report duplicate keys, records beyond the 10000 entries, text that would not "
        "read back unchanged, a Ctrl-Z that cuts a file, and files that are not valid "
        "UTF-8.",
        "Reads each FILE as the window's Load does and prints what it finds, one line "
        "each, as FILE:LINE: message on standard output: duplicate keys (each later "
        "occurrence, naming the first), records beyond the 10000 entries, keys and "
        "values that would not read back unchanged, a Ctrl-Z that cuts the file, and a "
        "file that is not valid UTF-8 (a note, which alone does not fail the check).",
        CheckExamples,
    },
    CommandInfo{
        "diff",
        InDiff,
        "A B",
        "Compare the records of two files: keys only in one, changed values, moved "
        "records.",
        "Compares the records of A and B as the reader gives them (every record with a "
        "key, however many), pairing the n-th occurrence of a key in A with the n-th in "
        "B. Prints, in A's order and then B's, one line per key only in A, only in B, "
        "with a changed value (both values shown), or moved to another place.\n\n"
        "Exit status: 0 when A and B hold the same records in the same order, 1 when "
        "they differ, 2 on trouble.",
        DiffExamples,
    },
};

// The rows of an option stand together, the rows for one command in the order
// its help lists them; the program's help lists the rows for every command
// first, then each command's own.
constexpr std::array OptionTable = {
    OptionInfo{OptionId::Output, 'o', "output", "OUT", InMerge,
               "The file to write, which may be BASE itself; \"-\" writes the table to "
               "standard output."},
    OptionInfo{OptionId::DryRun, 'n', "dry-run", "", InMerge,
               "Read and report everything, write nothing."},
    OptionInfo{OptionId::AllowFull, '\0', "allow-full", "", InMerge,
               "Write what fits when records find no room in the table; those left out "
               "are still counted."},
    OptionInfo{OptionId::FailOnConflict, '\0', "fail-on-conflict", "", InMerge,
               "Exit with status 1 when there was a conflict, after writing (unless "
               "--dry-run)."},
    OptionInfo{OptionId::Log, '\0', "log", "", InMerge,
               "Print on standard error, in order, every line the window would append to "
               "its log."},
    OptionInfo{OptionId::Json, '\0', "json", "", InCheck,
               "Print the findings as one JSON document (see JSON OUTPUT in resmerge(1))."},
    OptionInfo{OptionId::Quiet, 'q', "quiet", "", BeforeCommand,
               "Say less (see the options of each command); -q and -v exclude each other."},
    OptionInfo{OptionId::Quiet, 'q', "quiet", "", InMerge, "Print nothing but errors."},
    OptionInfo{OptionId::Quiet, 'q', "quiet", "", InCheck,
               "Leave the notes out; findings and errors are still printed."},
    OptionInfo{OptionId::Quiet, 'q', "quiet", "", InDiff,
               "Changes nothing: diff prints the same either way."},
    OptionInfo{OptionId::Verbose, 'v', "verbose", "", BeforeCommand,
               "Say more (see the options of each command)."},
    OptionInfo{OptionId::Verbose, 'v', "verbose", "", InMerge,
               "Also print \"+ KEY\" for each key added and \"= KEY\" for each record "
               "already present with the same value."},
    OptionInfo{OptionId::Verbose, 'v', "verbose", "", InCheck,
               "Also count the records of each file and name its encoding, on standard "
               "error."},
    OptionInfo{OptionId::Verbose, 'v', "verbose", "", InDiff,
               "Changes nothing: diff prints the same either way."},
    OptionInfo{OptionId::Help, 'h', "help", "", Everywhere,
               "Print the help of the program, or of the command given: resmerge merge "
               "--help."},
    OptionInfo{OptionId::Version, '\0', "version", "", Everywhere,
               "Print the version: resmerge " RM_VERSION "."},
};

constexpr std::array<std::string_view, 3> ProgramExamples = {
    "resmerge merge base.txt fr.txt -o merged.txt",
    "resmerge check --json base.txt fr.txt",
    "resmerge diff old.txt new.txt",
};

constexpr ProgramText ProgramTable = {
    "Merges, checks and compares text resource tables (records KEY#value#, \"/\" "
    "comment lines) the way the Resource Merger window reads and writes them.\n\n"
    "Options may stand before the command or anywhere after it; \"--\" ends them. "
    "\"-\" stands for standard input (once) or, after -o, standard output.",
    ProgramExamples,
    "Exit status: 0 success, 1 failure or findings (diff: the files differ), 2 wrong "
    "usage (diff: trouble). See resmerge(1).",
};

} // namespace

std::span<const CommandInfo> Commands() {
    return CommandTable;
}

std::span<const OptionInfo> Options() {
    return OptionTable;
}

const ProgramText& Program() {
    return ProgramTable;
}

const CommandInfo* FindCommand(std::string_view name) {
    for (const CommandInfo& c : CommandTable)
        if (c.name == name)
            return &c;
    return nullptr;
}

Place PlaceOf(std::string_view command) {
    const CommandInfo* c = FindCommand(command);
    return c ? c->place : BeforeCommand;
}

const OptionInfo* FindOption(std::string_view word, Place place) {
    for (const OptionInfo& o : OptionTable) {
        if (!(o.places & place))
            continue;
        const bool isShort =
            o.shortName != '\0' && word.size() == 2 && word[0] == '-' && word[1] == o.shortName;
        const bool isLong = word.size() == o.longName.size() + 2 && word.starts_with("--") &&
                            word.substr(2) == o.longName;
        if (isShort || isLong)
            return &o;
    }
    return nullptr;
}

} // namespace resmerge
