#include "cli/Interface.h"

#include <array>

namespace resmerge {

// The commands' entry points, each in a file of its own named after
// it; nothing but this table calls them.
int Merge(const Options& options);
int Check(const Options& options);
int Diff(const Options& options);
int Status(const Options& options);
int Update(const Options& options);
int PoExport(const Options& options);
int PoImport(const Options& options);

namespace {

constexpr std::array CommandTable = {
    CommandInfo{
        .name = "merge",
        .usage = "BASE [MORE...] -o OUT",
        .summary = "Load BASE, add the keys it lacks from each MORE in order (the first record "
                   "of a key wins), save to OUT.",
        .description =
            "Loads BASE, adds from each MORE in order every record whose key the table "
            "lacks (the first record of a key wins, at most 10000 entries) and saves the "
            "table to OUT, which may be BASE itself. OUT is replaced only when every input "
            "was read whole and, unless --allow-full, every record found room.\n\n"
            "A record whose key the table holds with another value is a conflict, told on "
            "standard error as FILE:LINE: conflict: KEY keeps the value from FILE:LINE, "
            "followed by a line of counts for each MORE.",
        .examples = "resmerge merge base.txt fr.txt extra.txt -o merged.txt\n"
                    "resmerge merge --dry-run --fail-on-conflict base.txt fr.txt -o base.txt\n"
                    "cat fr.txt | resmerge merge base.txt - -o - > merged.txt\n",
        .run = Merge,
        .operands = {1, AnyNumber, "a BASE file"},
        .needsOutput = true,
    },
    CommandInfo{
        .name = "check",
        .usage = "FILE...",
        .summary = "Report duplicate keys, records beyond the 10000 entries, text that would not "
                   "read back unchanged, a Ctrl-Z that cuts a file, and files that are not valid "
                   "UTF-8.",
        .description =
            "Reads each FILE as the window's Load does and prints what it finds, one line "
            "each, as FILE:LINE: message on standard output: duplicate keys (each later "
            "occurrence, naming the first), records beyond the 10000 entries, keys and "
            "values that would not read back unchanged, a Ctrl-Z that cuts the file, and a "
            "file that is not valid UTF-8 (a note, which alone does not fail the check).",
        .examples = "resmerge check base.txt fr.txt\n"
                    "resmerge check --json fr.txt > findings.json\n",
        .run = Check,
        .operands = {1, AnyNumber, "at least one FILE"},
    },
    CommandInfo{
        .name = "diff",
        .usage = "A B",
        .summary = "Compare the records of two files: keys only in one, changed values, moved "
                   "records.",
        .description =
            "Compares the records of A and B as the reader gives them (every record with a "
            "key, however many), pairing the n-th occurrence of a key in A with the n-th in "
            "B. Prints, in A's order and then B's, one line per key only in A, only in B, "
            "with a changed value (both values shown), or moved to another place.\n\n"
            "Exit status: 0 when A and B hold the same records in the same order, 1 when "
            "they differ, 2 on trouble.",
        .examples = "resmerge diff old.txt new.txt\n"
                    "git show HEAD:fr.txt | resmerge diff - fr.txt\n",
        .run = Diff,
        .operands = {2, 2, "two files, A and B"},
    },
    CommandInfo{
        .name = "status",
        .usage = "--source SRC TABLE...",
        .summary = "Count the keys of each translated TABLE: translated, untranslated, missing and "
                   "obsolete against the source table SRC.",
        .description =
            "Compares each TABLE with the source table SRC, key by key (the first record of "
            "a key counts), and prints one line per TABLE on standard output: the keys "
            "translated (the value differs from the source's), untranslated (the same "
            "value), missing (in SRC, not in TABLE) and obsolete (in TABLE, not in SRC).\n\n"
            "With -v, every key is listed before the counts as FILE:LINE: state: KEY, a "
            "missing key at its line in SRC.",
        .examples = "resmerge status --source en.txt fr.txt de.txt\n"
                    "resmerge status --json --fail-on-missing --source en.txt fr.txt\n",
        .run = Status,
        .needsSource = true,
        .operands = {1, AnyNumber, "at least one TABLE"},
    },
    CommandInfo{
        .name = "update",
        .usage = "--source SRC TABLE -o OUT",
        .summary = "Bring TABLE up to the source table SRC: keep its records, add the keys it "
                   "lacks with the source's value, report changed and obsolete keys.",
        .description =
            "Keeps every record of TABLE as it is and in its order, then adds every key of "
            "SRC that TABLE lacks, with the source's value, in the order of SRC (the first "
            "record of a key wins), and saves to OUT, which may be TABLE itself, as merge "
            "does.\n\n"
            "A key of TABLE that SRC no longer has is obsolete: it stays unless "
            "--drop-obsolete, and is told as FILE:LINE: obsolete: KEY. With "
            "--previous-source, a key whose source value differs between OLD and SRC is "
            "told as FILE:LINE: source changed: KEY. One line of counts follows: keys new, "
            "changed, obsolete and unchanged.",
        .examples = "resmerge update --source en.txt fr.txt -o fr.txt\n"
                    "resmerge update --source en.txt --previous-source old.txt fr.txt -o fr.txt\n",
        .run = Update,
        .needsSource = true,
        .operands = {1, 1, "one TABLE"},
        .needsOutput = true,
    },
    CommandInfo{
        .name = "po export",
        .usage = "--source SRC TABLE -o FILE.po",
        .summary = "Write TABLE as a gettext PO file for translators: msgctxt the key, msgid the "
                   "source text, msgstr the translation.",
        .description =
            "Writes one PO entry per key of TABLE in its order, the key as msgctxt, the "
            "value in SRC as msgid and the value in TABLE as msgstr (empty when it equals "
            "the source's, so that PO editors show it to do); then the keys of SRC that "
            "TABLE lacks, untranslated. Keys SRC lacks become obsolete entries (#~). With "
            "--previous-source, an entry whose source text changed is marked fuzzy, its "
            "old text given as #| msgid.\n\n"
            "The PO file is in the table's encoding (UTF-8 when it is valid UTF-8, else the "
            "code page of the locale) unless --encoding names another. A table holding a "
            "NUL byte, bytes its encoding does not have, or a key twice is refused as "
            "FILE:LINE: and nothing is written.",
        .examples =
            "resmerge po export --source en.txt fr.txt -o fr.po\n"
            "resmerge po export --source en.txt --previous-source old.txt fr.txt -o fr.po\n",
        .run = PoExport,
        .needsSource = true,
        .operands = {1, 1, "one TABLE"},
        .needsOutput = true,
    },
    CommandInfo{
        .name = "po import",
        .usage = "FILE.po -o TABLE",
        .summary = "Make a table of a PO file: msgctxt the key, msgstr the value, the source "
                   "text where msgstr is empty.",
        .description =
            "Reads FILE.po as po export writes it, and as gettext's tools write it back, "
            "and saves a table to TABLE in the order of the PO file: each msgctxt is a key, "
            "its msgstr the value, and an empty msgstr gives the source text (msgid), unless "
            "the entry is marked empty on purpose. Entries for keys the table lacked are "
            "taken only once translated; obsolete entries are taken unless --drop-obsolete. "
            "The table is saved as merge saves.",
        .examples = "resmerge po import fr.po -o fr.txt\n"
                    "resmerge po import --drop-obsolete fr.po -o fr.txt\n",
        .run = PoImport,
        .operands = {1, 1, "one FILE.po"},
        .needsOutput = true,
    },
};

// The rows of an option stand together, the rows for one command in the order
// its help lists them; the program's help lists the rows for every command
// first, then each command's own.
constexpr std::array OptionTable = {
    OptionInfo{'\0', "source", "SRC", "status|po export",
               "The source table: the original texts that each TABLE translates.",
               &Options::source},
    OptionInfo{'\0', "source", "SRC", "update",
               "The source table to bring TABLE up to: its keys and their texts now.",
               &Options::source},
    OptionInfo{'\0', "previous-source", "OLD", "update",
               "The source table TABLE was last brought up to: report each key whose "
               "source text changed since.",
               &Options::previousSource},
    OptionInfo{'\0', "previous-source", "OLD", "po export",
               "The source table TABLE was translated from: mark fuzzy each entry whose "
               "source text changed since, with its old text.",
               &Options::previousSource},
    OptionInfo{'\0', "reset-changed", "", "update",
               "Give each key whose source text changed the new source text (needs "
               "--previous-source).",
               nullptr, &Options::resetChanged},
    OptionInfo{'\0', "drop-obsolete", "", "update", "Leave out the keys SRC no longer has.",
               nullptr, &Options::dropObsolete},
    OptionInfo{'\0', "drop-obsolete", "", "po import", "Leave out the obsolete (#~) entries.",
               nullptr, &Options::dropObsolete},
    OptionInfo{'o', "output", "OUT", "merge",
               "The file to write, which may be BASE itself; \"-\" writes the table to "
               "standard output.",
               &Options::output},
    OptionInfo{'o', "output", "OUT", "update",
               "The file to write, which may be TABLE itself; \"-\" writes the table to "
               "standard output.",
               &Options::output},
    OptionInfo{'o', "output", "FILE.po", "po export",
               "The PO file to write; \"-\" writes it to standard output.", &Options::output},
    OptionInfo{'o', "output", "TABLE", "po import",
               "The table to write; \"-\" writes it to standard output.", &Options::output},
    OptionInfo{'\0', "language", "LANG", "po export",
               "The Language of the PO header (fr, pt_BR); by default taken from the "
               "name of TABLE.",
               &Options::language},
    OptionInfo{'\0', "encoding", "CHARSET", "po export",
               "The encoding of TABLE and of the PO file: UTF-8, or a Windows code page "
               "(CP1251, Windows-1251 or 1251); by default the table's.",
               &Options::encoding},
    OptionInfo{'n', "dry-run", "", "merge|update|po export|po import",
               "Read and report everything, write nothing.", nullptr, &Options::dryRun},
    OptionInfo{'\0', "allow-full", "", "merge|update|po import",
               "Write what fits when records find no room in the table; those left out "
               "are still counted.",
               nullptr, &Options::allowFull},
    OptionInfo{'\0', "fail-on-conflict", "", "merge",
               "Exit with status 1 when there was a conflict, after writing (unless "
               "--dry-run).",
               nullptr, &Options::failOnConflict},
    OptionInfo{'\0', "log", "", "merge",
               "Print on standard error, in order, every line the window would append to "
               "its log, escaped as keys and values are shown (see SHOWING KEYS AND VALUES "
               "in resmerge(1)).",
               nullptr, &Options::log},
    OptionInfo{'\0', "fail-on-missing", "", "status",
               "Exit with status 1 when a TABLE lacks a key of SRC.", nullptr,
               &Options::failOnMissing},
    OptionInfo{'\0', "json", "", "check",
               "Print the findings as one JSON document (see JSON OUTPUT in resmerge(1)).", nullptr,
               &Options::json},
    OptionInfo{'\0', "json", "", "status",
               "Print the counts as one JSON list (see JSON OUTPUT in resmerge(1)).", nullptr,
               &Options::json},
    OptionInfo{'q', "quiet", "", BeforeCommand,
               "Say less (see the options of each command); -q and -v exclude each other.", nullptr,
               nullptr, Verbosity::Quiet},
    OptionInfo{'q', "quiet", "", "merge|update|po import", "Print nothing but errors.", nullptr,
               nullptr, Verbosity::Quiet},
    OptionInfo{'q', "quiet", "", "check",
               "Leave the notes out; findings and errors are still printed.", nullptr, nullptr,
               Verbosity::Quiet},
    OptionInfo{'q', "quiet", "", "diff|status",
               "Changes nothing: the command prints the same either way.", nullptr, nullptr,
               Verbosity::Quiet},
    OptionInfo{'q', "quiet", "", "po export",
               "Leave the warnings out; refusals and errors are still printed.", nullptr, nullptr,
               Verbosity::Quiet},
    OptionInfo{'v', "verbose", "", BeforeCommand, "Say more (see the options of each command).",
               nullptr, nullptr, Verbosity::Verbose},
    OptionInfo{'v', "verbose", "", "merge",
               "Also print \"+ KEY\" for each key added and \"= KEY\" for each record "
               "already present with the same value.",
               nullptr, nullptr, Verbosity::Verbose},
    OptionInfo{'v', "verbose", "", "check",
               "Also count the records of each file and name its encoding, on standard "
               "error.",
               nullptr, nullptr, Verbosity::Verbose},
    OptionInfo{'v', "verbose", "", "diff|po export|po import",
               "Changes nothing: the command prints the same either way.", nullptr, nullptr,
               Verbosity::Verbose},
    OptionInfo{'v', "verbose", "", "status",
               "Also list every key as FILE:LINE: state: KEY before the counts.", nullptr, nullptr,
               Verbosity::Verbose},
    OptionInfo{'v', "verbose", "", "update", "Also print \"+ KEY\" for each key added.", nullptr,
               nullptr, Verbosity::Verbose},
    OptionInfo{'h', "help", "", Everywhere,
               "Print the help of the program, or of the command given: resmerge merge "
               "--help.",
               nullptr, &Options::help},
    OptionInfo{'\0', "version", "", Everywhere, "Print the version: resmerge " RM_VERSION ".",
               nullptr, &Options::version},
};

constexpr ProgramText ProgramTable = {
    "Merges, checks and compares text resource tables (records KEY#value#, \"/\" "
    "comment lines) the way the Resource Merger window reads and writes them, and "
    "keeps translated tables up to their source table, in PO files for translators "
    "too.\n\n"
    "Options may stand before the command or anywhere after it; \"--\" ends them. "
    "\"-\" stands for standard input (once) or, after -o, standard output.",
    "resmerge merge base.txt fr.txt -o merged.txt\n"
    "resmerge check --json base.txt fr.txt\n"
    "resmerge diff old.txt new.txt\n"
    "resmerge status --source en.txt fr.txt de.txt\n"
    "resmerge po export --source en.txt fr.txt -o fr.po\n",
    "Exit status: 0 success, 1 failure or findings (diff: the files differ), 2 wrong "
    "usage (diff: trouble). See resmerge(1).",
};

} // namespace

std::span<const CommandInfo> Commands() {
    return CommandTable;
}

std::span<const OptionInfo> OptionRows() {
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

bool IsCommandGroup(std::string_view word) {
    for (const CommandInfo& c : CommandTable)
        if (c.name.size() > word.size() && c.name.starts_with(word) && c.name[word.size()] == ' ')
            return true;
    return false;
}

bool Takes(const OptionInfo& option, std::string_view command) {
    if (option.where == Everywhere)
        return true;
    if (command.empty())
        return option.where == BeforeCommand;
    for (std::string_view rest = option.where; !rest.empty();) {
        const std::size_t bar = rest.find('|');
        if (rest.substr(0, bar) == command)
            return true;
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    return false;
}

const OptionInfo* FindOption(std::string_view word, std::string_view command) {
    for (const OptionInfo& o : OptionTable) {
        if (!Takes(o, command))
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
