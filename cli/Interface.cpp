/*
 * Describes the command line as constant tables and looks words up in them. A command's row ties
 * its name and help texts to the function that runs it and to what it requires; an option's row
 * ties its names and help to the commands that take it and to the member of Options it sets. A
 * command word goes through FindCommand, with IsCommandGroup for the first half of a two-word
 * name, and an option word through FindOption, which asks Takes whether a row applies to the
 * command. The results point into the tables, which last as long as the program, so that parsing
 * and help work from the same rows.
 */
#include "cli/Interface.h"

#include <array>

namespace resmerge {

// The commands' entry points, each in a file of its own named after
// it; nothing but this table calls them.
int Merge(const Options& options);
// Has to work without a source table: its row does not set needsSource, although --source is among
// its options. Of the checks its help names, markers is the one that does not need --source. The
// output format can be asked for in two ways, --format json and --json, which set different
// members of Options.
int Check(const Options& options);
// Takes exactly two operands, in the order A, B. It has no option rows of its own beyond the
// shared -q and -v, which its help says change nothing, so the two names are all that shapes its
// result.
int Diff(const Options& options);
// Gets a source table from --source, which its row requires, and one or more tables as operands.
// It has no -o: what it finds is printed. As with check, json can come from --format or from
// --json.
int Status(const Options& options);
// Requires both --source and -o besides its one TABLE. That --reset-changed needs
// --previous-source stands in the option's help text alone; no field of the row expresses it, so a
// change to either option has to keep the two in step by hand.
int Update(const Options& options);
// One of the commands whose name is two words, "po export", written in the table with a single
// space between them. It requires --source as well as -o, since the PO file pairs texts of the
// source table with those of TABLE.
int PoExport(const Options& options);
// Takes no --source: the source texts come from the PO file itself. The operand is the file read,
// and the table is what -o names, so here the output is also the table whose present contents
// matter when it exists already.
int PoImport(const Options& options);
// Its --version takes a value, 1.2 or 2.0, and sets Options::xliffVersion, not the flag
// Options::version that the option sets for other commands. Takes keeps the two rows apart.
int XliffExport(const Options& options);
// Shares the option rows for -o, --dry-run and --allow-full with po import, but has rows of its
// own for --drop-obsolete, --use-fuzzy and --encoding, because their help has to speak of units
// and targets instead of PO entries.
int XliffImport(const Options& options);
// The operands come as BASE, OURS, THEIRS, but the labels of -L as OURS, BASE, THEIRS. In the
// example of its row, -L mine -L base -L yours goes with base.txt mine.txt yours.txt: the first
// label belongs to the second file.
int Merge3(const Options& options);
// Has no -o and does not set needsOutput, as the result goes into OURS, its second operand. It
// takes three to five operands: git's %O %A %B %L %P fills all five, while a call with three
// leaves the marker size to --marker-size or the default.
int MergeDriver(const Options& options);
// Like merge-driver it has no -o, because the result goes into the FILE it was given. It takes one
// or more of them, and shares the -L row with merge3 and merge-driver and the --marker-size row
// with merge3.
int GitResolve(const Options& options);
// Does not set needsOutput although it has an -o row: without --apply-exact it prints suggestions
// and writes no table. Its --min-score and --best are numbers to the user, but their rows store
// them through the same kind of member as a file name, so they arrive as text.
int Suggest(const Options& options);

namespace {

// The array's size is deduced from its rows, so a new command needs no count changed. Fields have
// to follow their order in CommandInfo, and those left out keep their defaults. Names must differ,
// as FindCommand returns the first match. A row with needsSource or needsOutput needs an option
// row for --source or -o naming the command, else nobody could meet the demand; -q and -v likewise
// need the new name in one of their rows. Adjacent literals join with nothing between them, so a
// piece that ends inside a sentence carries its own space.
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
            "was read whole and, unless --allow-full, every record found room. OUT is "
            "written as Save writes a table, record after record; with --keep-layout it is "
            "BASE's bytes edited instead: its comments, blank lines and line ends stay, and "
            "the keys added follow its last record.\n\n"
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
        .usage = "[--source SRC] FILE...",
        .summary = "Report what would break where a table is read: duplicate keys, records beyond "
                   "the 10000 entries, git's conflict markers, text that would not read back "
                   "unchanged; with --source, formats, placeholders, line breaks and "
                   "accelerators that differ from the source.",
        .description =
            "Reads each FILE as the window's Load does and prints what it finds, one line "
            "each, as FILE:LINE: message on standard output: duplicate keys (each later "
            "occurrence, naming the first), records beyond the 10000 entries, keys and "
            "values that would not read back unchanged, a Ctrl-Z that cuts the file, and a "
            "file that is not valid UTF-8 (a note, which alone does not fail the check). "
            "A line of git's conflict markers reads FILE:LINE: error[markers]: ....\n\n"
            "With --source SRC, each key's first record is also compared with the key's "
            "first record in SRC, by the checks named as --checks takes them: printf (the "
            "conversions of a C-style format: %s, %5.2f, %lld, %1$s, %0:s), printf-added (a "
            "warning: conversions in a translation whose source has none), braces ({0}, "
            "{0:N2}, {name}), newlines, whitespace (blanks and tabs at either end), "
            "accelerator (single &), and, when asked, unchanged and empty. Such a finding "
            "reads FILE:LINE: error[printf]: KEY: %d in the source is %s here (or "
            "warning[...], note[...]). A comment line / resmerge: ignore printf right above "
            "a record silences the checks it names for that record.\n\n"
            "Exit status: 0 when nothing at --fail-on's level or above was found, 1 when "
            "something was, 2 on trouble (a file that could not be read whole, output that "
            "could not be written).",
        .examples = "resmerge check base.txt fr.txt\n"
                    "resmerge check --source en.txt fr.txt de.txt\n"
                    "resmerge check --source en.txt --format sarif fr.txt > check.sarif\n"
                    "resmerge check --source en.txt --checks all --fail-on warning fr.txt\n",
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
            "Keeps every record of TABLE as it is and in its order, adds every key of SRC "
            "that TABLE lacks, with the source's value (the first record of a key wins), "
            "and saves to OUT, which may be TABLE itself, as merge does. TABLE is edited, "
            "not rewritten: its comments, blank lines and line ends stay, and each key "
            "added goes after the key before it in SRC, on a line of its own.\n\n"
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
        .name = "suggest",
        .usage = "--source SRC [--memory MEMORY]... TABLE",
        .summary = "Suggest, for each key of TABLE that needs work, what the team already "
                   "translated: the same text's translation, or one of a text alike.",
        .description =
            "Builds a translation memory of source texts and their translations: TABLE's own "
            "(with --previous-source, each by the text it was made from, so that a key "
            "whose source changed and an obsolete key still teach), and each --memory: a "
            "pair of tables, source texts and translations by key, or a PO file such as "
            "gettext's compendium. A value equal to its source text is no translation.\n\n"
            "For each key that needs work (missing from TABLE, untranslated, or its source "
            "changed since --previous-source) it prints its best suggestions as FILE:LINE: "
            "suggestion NN%: KEY: \"...\", with the memory's text and where it came from. "
            "100% is the same text; below, the texts are alike by their words, a changed "
            "number or placeholder weighing more than a word, punctuation, case and "
            "accelerators less. A translation whose text differs only in numbers comes "
            "with the numbers changed.\n\n"
            "Suggestions are for a translator to judge. --apply-exact writes the "
            "translations of the same text into the keys TABLE holds (missing keys: run "
            "update first), where the memory gives one translation of it, and nothing "
            "else.",
        .examples = "resmerge suggest --source en.txt --previous-source en.old.txt fr.txt\n"
                    "resmerge suggest --source en.txt --memory old/en.txt=old/fr.txt "
                    "--memory compendium.po fr.txt\n"
                    "resmerge suggest --source en.txt --apply-exact fr.txt -o fr.txt\n",
        .run = Suggest,
        .needsSource = true,
        .operands = {1, 1, "one TABLE"},
    },
    CommandInfo{
        .name = "po export",
        .usage = "--source SRC TABLE -o FILE.po",
        .summary = "Write TABLE as a gettext PO file for translators: msgctxt the key, msgid the "
                   "source text, msgstr the translation.",
        .description =
            "Writes one PO entry per key of TABLE in its order, the key as msgctxt, the "
            "value in SRC as msgid and the value in TABLE as msgstr (empty when it equals "
            "the source's, so that PO editors show it to do); each key of SRC that TABLE "
            "lacks comes untranslated after the key before it in SRC. Keys SRC lacks become "
            "obsolete entries (#~). With "
            "--previous-source, an entry whose source text changed is marked fuzzy, its "
            "old text given as #| msgid. The comment lines above a record become its "
            "entry's #. comments, for the translator.\n\n"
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
            "A key or value the table cannot hold (empty, \"#\", a leading blank or \"/\", "
            "a CR, a character the encoding lacks) and a key twice are refused as "
            "FILE:LINE:, and then nothing is written.\n\n"
            "Where TABLE is a table already, it is edited, not rewritten: only the values "
            "that changed change, a key it lacks goes after the key before it in FILE.po, "
            "and its comments, blank lines and line ends stay. Otherwise the table is saved "
            "as merge saves.",
        .examples = "resmerge po import fr.po -o fr.txt\n"
                    "resmerge po import --drop-obsolete fr.po -o fr.txt\n",
        .run = PoImport,
        .operands = {1, 1, "one FILE.po"},
        .needsOutput = true,
    },
    CommandInfo{
        .name = "xliff export",
        .usage = "--source SRC TABLE -o FILE.xlf",
        .summary = "Write TABLE as an XLIFF file (2.0, or 1.2) for translation tools: a unit "
                   "per key, the source text and the translation.",
        .description =
            "Writes one XLIFF unit per key of TABLE in its order, and one per key of SRC "
            "that TABLE lacks (marked new: not in the table yet) after the key before it "
            "in SRC. The key is the unit's id "
            "(and its name; in 1.2 its resname), the value in SRC its source, the value in "
            "TABLE its target. A value that equals the source's is untranslated (1.2: "
            "state needs-translation, 2.0: initial, no target); with --previous-source, one "
            "whose source text changed needs review (1.2: needs-review-translation, 2.0: "
            "initial with the target), its old text in a note. Keys SRC lacks stay, marked "
            "obsolete in a note and not to translate. The comment lines above a record "
            "become its unit's note, for the translator.\n\n"
            "The file is UTF-8 and names the table's encoding (UTF-8 when it is valid UTF-8, "
            "else the code page of the locale, unless --encoding names another), so that "
            "xliff import gives the same bytes back. A 2.0 text carries every character "
            "(<cp hex=\"...\"/> for those XML cannot); 1.2 refuses a control character. A "
            "table holding bytes its encoding lacks or a key twice is refused as FILE:LINE: "
            "and nothing is written.",
        .examples = "resmerge xliff export --source en.txt fr.txt -o fr.xlf\n"
                    "resmerge xliff export --version 1.2 --source en.txt --previous-source "
                    "old.txt fr.txt -o fr.xlf\n",
        .run = XliffExport,
        .needsSource = true,
        .operands = {1, 1, "one TABLE"},
        .needsOutput = true,
    },
    CommandInfo{
        .name = "xliff import",
        .usage = "FILE.xlf -o TABLE",
        .summary = "Make a table of an XLIFF 1.2 or 2.0 file: each unit's key with its target, "
                   "the source text where it has none.",
        .description =
            "Reads FILE.xlf as xliff export writes it, and as translation tools write it "
            "back, and saves a table to TABLE in the order of its units: the key is the "
            "unit's name (1.2: resname), else its id, and the value its target, or the "
            "source text where the unit is untranslated. Units of keys the table lacked "
            "are taken only once translated; obsolete units are taken unless "
            "--drop-obsolete. The table is in the encoding the file names, unless "
            "--encoding names another.\n\n"
            "A file of another version or namespace, with a DTD or malformed is refused; "
            "so are, as FILE:LINE:, a key or value the table cannot hold (empty, \"#\", a "
            "leading blank or \"/\", a CR, a character the encoding lacks) and a key or id "
            "twice. Then nothing is written.\n\n"
            "Where TABLE is a table already, it is edited, not rewritten, as po import "
            "edits it. Otherwise the table is saved as merge saves.",
        .examples = "resmerge xliff import fr.xlf -o fr.txt\n"
                    "resmerge xliff import --encoding CP1251 ru.xlf -o ru.txt\n",
        .run = XliffImport,
        .operands = {1, 1, "one FILE.xlf"},
        .needsOutput = true,
    },
    CommandInfo{
        .name = "merge3",
        .usage = "BASE OURS THEIRS -o OUT",
        .summary = "Merge two tables changed from a common BASE, key by key, keeping OURS's "
                   "bytes where nothing changed and marking conflicts as git does.",
        .description =
            "For each key, with its value in BASE, OURS and THEIRS (absent counts as a "
            "value): the same in OURS and THEIRS gives that; unchanged in OURS since BASE "
            "gives THEIRS's (a change, an addition or a deletion); unchanged in THEIRS gives "
            "OURS's; anything else is a conflict, and so is a key an input holds twice "
            "unless OURS and THEIRS hold the same records of it.\n\n"
            "OUT is OURS where nothing changed: its comments, blank lines, line ends, order "
            "and records. A changed value replaces only that value, a deleted record takes "
            "only its own line, and a key THEIRS adds comes right after the record before it "
            "in THEIRS, with the comment lines directly above it there.\n\n"
            "Each conflict is written around its record alone as git writes one: "
            "<<<<<<< OURS, OURS's record, ||||||| BASE, BASE's record, =======, THEIRS's "
            "record, >>>>>>> THEIRS (the labels of -L, else the file names), and told on "
            "standard error as OURS:LINE: conflict: KEY. A table holding a line that "
            "starts a conflict marker is not merged.\n\n"
            "Exit status: 0 for a clean merge, 1 when conflicts remain in OUT, 2 on trouble "
            "(an input unreadable or holding conflict markers; OUT is not written).",
        .examples = "resmerge merge3 base.txt mine.txt yours.txt -o merged.txt\n"
                    "resmerge merge3 -L mine -L base -L yours base.txt mine.txt yours.txt -o -\n",
        .run = Merge3,
        .operands = {3, 3, "three files: BASE, OURS and THEIRS"},
        .needsOutput = true,
    },
    CommandInfo{
        .name = "merge-driver",
        .usage = "[--] BASE OURS THEIRS [SIZE [PATH]]",
        .summary = "Be git's merge driver for tables: merge3 into OURS, as git calls it with "
                   "%O %A %B %L %P.",
        .description =
            "Merges as merge3 does and writes the result into OURS (git's %A) with the "
            "same care as every save; SIZE is git's marker size (%L), PATH the table's name "
            "(%P) for the messages, and the labels are ours, base and theirs. Options end "
            "at BASE: every word after it is an operand, whatever it starts with. Exit "
            "status 0 for a clean merge, 1 when conflicts remain, as git expects; a "
            "conflict shows BASE's side when git's merge.conflictStyle is diff3 or zdiff3.\n\n"
            "What cannot be merged by key is merged by lines with git merge-file instead, "
            "with the same labels and marker size, and the reason is told: a side that is "
            "no table (a \"#\" where a key would start, a key holding a blank, a line "
            "break or a control character), a side that holds conflict markers already "
            "(committed unresolved), sides that changed the line ends or the encoding "
            "differently, and a side that cannot be read.\n\n"
            "Set it up in a repository with:\n\n"
            "git config merge.resmerge.name 'resource tables by key'\n\n"
            "git config merge.resmerge.driver 'if command -v resmerge >/dev/null; then "
            "resmerge merge-driver -- %O %A %B %L %P; else git merge-file --marker-size=%L "
            "-L ours -L base -L theirs %A %O %B; fi'\n\n"
            "echo 'lang/*.txt merge=resmerge' >> .git/info/attributes\n\n"
            "Name the tables by their folder (or a naming convention of yours), not by "
            "*.txt, which takes in CMakeLists.txt and requirements.txt too. The attribute "
            "line may go into a committed .gitattributes instead; a clone without the "
            "driver configured then falls back to git's line merge, and so does one where "
            "resmerge cannot be run.",
        .examples = "git config merge.resmerge.driver 'resmerge merge-driver -- %O %A %B %L %P'\n",
        .run = MergeDriver,
        .operands = {3, 5, "BASE, OURS and THEIRS, then SIZE and PATH if given"},
        .optionsEndAtOperand = true,
    },
    CommandInfo{
        .name = "git-resolve",
        .usage = "FILE...",
        .summary = "Merge by key again the tables git left conflicted by lines, from the three "
                   "stages of git's index.",
        .description =
            "For each FILE that git left conflicted (a merge or rebase without the driver, "
            "a merge on a web page), takes BASE, OURS and THEIRS from git's index (stages "
            "1, 2 and 3; a missing base is an empty table), merges them as merge3 does and "
            "writes the result into FILE in the work tree as git would check it out (its "
            "line ends, working-tree-encoding and filters), telling each conflict left as "
            "FILE:LINE: conflict: KEY. With --add, runs git add on each FILE that resolved "
            "cleanly. Each FILE is a name, never a pattern. The markers are of the size "
            "--marker-size gives, else of the file's conflict-marker-size attribute.\n\n"
            "Left as git left them, and told: a file a side deleted or renamed, a link or a "
            "submodule in any stage, and what merge-driver would merge by lines.\n\n"
            "Exit status: 0 when every FILE resolved, 1 when conflicts remain, 2 on "
            "trouble.",
        .examples = "resmerge git-resolve --add fr.txt de.txt\n",
        .run = GitResolve,
        .operands = {1, AnyNumber, "at least one FILE"},
    },
};

// The rows of an option stand together, the rows for one command in the order
// its help lists them; the program's help lists the rows for every command
// first, then each command's own.
constexpr std::array OptionTable = {
    OptionInfo{'\0', "source", "SRC", "status|po export|xliff export|suggest",
               "The source table: the original texts that each TABLE translates.",
               &Options::source},
    OptionInfo{'\0', "source", "SRC", "update",
               "The source table to bring TABLE up to: its keys and their texts now.",
               &Options::source},
    OptionInfo{'\0', "previous-source", "OLD", "suggest",
               "The source table TABLE was translated from: each translation is learnt by "
               "its text there, and a key whose text changed since needs work.",
               &Options::previousSource},
    OptionInfo{'\0', "previous-source", "OLD", "update",
               "The source table TABLE was last brought up to: report each key whose "
               "source text changed since.",
               &Options::previousSource},
    OptionInfo{'\0', "previous-source", "OLD", "xliff export",
               "The source table TABLE was translated from: mark for review each unit whose "
               "source text changed since, with its old text in a note.",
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
    OptionInfo{'\0', "drop-obsolete", "", "xliff import", "Leave out the units marked obsolete.",
               nullptr, &Options::dropObsolete},
    OptionInfo{'\0', "use-fuzzy", "", "po import",
               "Take fuzzy entries as translations; without it the table keeps the value it "
               "had for them.",
               nullptr, &Options::useFuzzy},
    OptionInfo{'\0', "use-fuzzy", "", "xliff import",
               "Take the targets still to review or to translate as translations; without it "
               "the table keeps the value it had for them.",
               nullptr, &Options::useFuzzy},
    OptionInfo{'o', "output", "OUT", "merge",
               "The file to write, which may be BASE itself; \"-\" writes the table to "
               "standard output.",
               &Options::output},
    OptionInfo{'o', "output", "OUT", "update",
               "The file to write, which may be TABLE itself; \"-\" writes the table to "
               "standard output.",
               &Options::output},
    OptionInfo{'o', "output", "OUT", "merge3",
               "The file to write, which may be OURS itself; \"-\" writes the result to "
               "standard output.",
               &Options::output},
    OptionInfo{'o', "output", "FILE.po", "po export",
               "The PO file to write; \"-\" writes it to standard output.", &Options::output},
    OptionInfo{'o', "output", "FILE.xlf", "xliff export",
               "The XLIFF file to write; \"-\" writes it to standard output.", &Options::output},
    OptionInfo{'o', "output", "OUT", "suggest",
               "With --apply-exact, the table to write, which may be TABLE itself; \"-\" "
               "writes it to standard output.",
               &Options::output},
    OptionInfo{'\0', "memory", "MEMORY", "po export",
               "Suggest a translation for each untranslated entry from what the team already "
               "translated: TABLE's own translations and MEMORY, SRC=TRANS or FILE.po (see "
               "suggest); written fuzzy, with the text it translates as #| msgid. May be "
               "given again.",
               nullptr, nullptr, Verbosity::Normal, &Options::memories},
    OptionInfo{'\0', "memory", "MEMORY", "xliff export",
               "Suggest a translation for each untranslated unit from what the team already "
               "translated: TABLE's own translations and MEMORY, SRC=TRANS or FILE.po (see "
               "suggest); written as the unit's <alt-trans>, in XLIFF 1.2. May be given again.",
               nullptr, nullptr, Verbosity::Normal, &Options::memories},
    OptionInfo{'\0', "min-score", "N", "xliff export",
               "With --memory, suggest only what scores N% or more (75 by default).",
               &Options::minScore},
    OptionInfo{'\0', "min-score", "N", "po export",
               "With --memory, suggest only what scores N% or more (75 by default).",
               &Options::minScore},
    OptionInfo{'\0', "trust-exact", "", "po export",
               "With --memory, take the translation of the very same text as a translation, "
               "not fuzzy.",
               nullptr, &Options::trustExact},
    OptionInfo{'\0', "memory", "MEMORY", "suggest",
               "More translations to learn from: SRC=TRANS, a source table and its "
               "translation, or FILE.po, a PO file such as a compendium; may be given again.",
               nullptr, nullptr, Verbosity::Normal, &Options::memories},
    OptionInfo{'\0', "min-score", "N", "suggest",
               "Suggest only what scores N% or more (75 by default; 100: the same text only).",
               &Options::minScore},
    OptionInfo{'\0', "best", "N", "suggest", "At most N suggestions per key (3 by default).",
               &Options::best},
    OptionInfo{'\0', "apply-exact", "", "suggest",
               "Write the translations of the same text into TABLE, to -o OUT.", nullptr,
               &Options::applyExact},
    OptionInfo{'\0', "json", "", "suggest",
               "Print the keys and their suggestions as one JSON document.", nullptr,
               &Options::json},
    OptionInfo{'o', "output", "TABLE", "po import|xliff import",
               "The table to write; \"-\" writes it to standard output.", &Options::output},
    OptionInfo{'\0', "language", "LANG", "po export",
               "The Language of the PO header (fr, pt_BR); by default taken from the "
               "name of TABLE.",
               &Options::language},
    OptionInfo{'\0', "version", "1.2|2.0", "xliff export",
               "The XLIFF version to write: 2.0 (the default) or 1.2.", &Options::xliffVersion},
    OptionInfo{'\0', "language", "LANG", "xliff export",
               "The target language (fr, pt-BR); by default taken from the name of TABLE, "
               "as the source language is from SRC.",
               &Options::language},
    OptionInfo{'\0', "encoding", "CHARSET", "xliff export",
               "The encoding of TABLE: UTF-8, or a Windows code page (CP1251, Windows-1251 "
               "or 1251); by default the table's. The XLIFF file is UTF-8 and names it.",
               &Options::encoding},
    OptionInfo{'\0', "encoding", "CHARSET", "xliff import",
               "The encoding of the table to write, as for xliff export; by default the one "
               "the file names, else UTF-8.",
               &Options::encoding},
    OptionInfo{'\0', "encoding", "CHARSET", "po export",
               "The encoding of TABLE and of the PO file: UTF-8, or a Windows code page "
               "(CP1251, Windows-1251 or 1251); by default the table's.",
               &Options::encoding},
    OptionInfo{'\0', "encoding", "CHARSET", "po import",
               "The encoding of TABLE: UTF-8, or a Windows code page (CP1251, Windows-1251 or "
               "1251); by default the PO file's, or UTF-8 where no table can be in that.",
               &Options::encoding},
    OptionInfo{'n', "dry-run", "",
               "merge|update|po export|po import|xliff export|xliff import|suggest",
               "Read and report everything, write nothing.", nullptr, &Options::dryRun},
    OptionInfo{'\0', "keep-layout", "", "merge",
               "Write OUT as BASE's bytes edited: its comments, blank lines and line ends "
               "stay.",
               nullptr, &Options::keepLayout},
    OptionInfo{'\0', "allow-full", "", "merge|update|po import|xliff import",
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
    OptionInfo{'\0', "source", "SRC", "check",
               "The source table each FILE translates: compare each translation with its "
               "source text.",
               &Options::source},
    OptionInfo{'\0', "checks", "LIST", "check",
               "The checks to run, separated by commas: printf, printf-added, braces, newlines, "
               "whitespace, accelerator, unchanged, empty (these need --source) and markers; "
               "default for "
               "all but unchanged and empty, all for every one.",
               &Options::checks},
    OptionInfo{'\0', "fail-on", "LEVEL", "check",
               "The least level that makes the exit status 1: error (the default), warning or "
               "note.",
               &Options::failOn},
    OptionInfo{'\0', "format", "FORMAT", "check",
               "text (the default), json (as --json), sarif (a SARIF 2.1.0 log for code "
               "scanning) or github (GitHub Actions workflow commands; the default when "
               "GITHUB_ACTIONS is true).",
               &Options::format},
    OptionInfo{'\0', "format", "FORMAT", "status",
               "text (the default), json (as --json) or github (GitHub Actions workflow "
               "commands: a notice of the counts, a warning for each missing key).",
               &Options::format},
    OptionInfo{'\0', "json", "", "check",
               "Print the findings as one JSON document (see JSON OUTPUT in resmerge(1)).", nullptr,
               &Options::json},
    OptionInfo{'\0', "json", "", "status",
               "Print the counts as one JSON list (see JSON OUTPUT in resmerge(1)).", nullptr,
               &Options::json},
    OptionInfo{'L', "label", "LABEL", "merge3|merge-driver|git-resolve",
               "A label of the conflict markers, as git merge-file takes them: the first "
               "for OURS, the second for BASE, the third for THEIRS.",
               nullptr, nullptr, Verbosity::Normal, &Options::labels},
    OptionInfo{'\0', "marker-size", "N", "merge3|git-resolve",
               "The length of the conflict markers; git's 7 by default.", &Options::markerSize},
    OptionInfo{'\0', "marker-size", "N", "merge-driver",
               "The length of the conflict markers when SIZE is not given; git's 7 by "
               "default.",
               &Options::markerSize},
    OptionInfo{'\0', "add", "", "git-resolve", "Run git add on each FILE that resolved cleanly.",
               nullptr, &Options::add},
    OptionInfo{'q', "quiet", "", BeforeCommand,
               "Say less (see the options of each command); -q and -v exclude each other.", nullptr,
               nullptr, Verbosity::Quiet},
    OptionInfo{'q', "quiet", "", "merge|update|po import|xliff import", "Print nothing but errors.",
               nullptr, nullptr, Verbosity::Quiet},
    OptionInfo{'q', "quiet", "", "check",
               "Leave the notes out; findings and errors are still printed.", nullptr, nullptr,
               Verbosity::Quiet},
    OptionInfo{'q', "quiet", "", "diff|status|xliff export|merge3|merge-driver|git-resolve",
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
    OptionInfo{'v', "verbose", "",
               "diff|po export|po import|xliff export|xliff import|merge3|merge-driver|git-resolve",
               "Changes nothing: the command prints the same either way.", nullptr, nullptr,
               Verbosity::Verbose},
    OptionInfo{'v', "verbose", "", "status",
               "Also list every key as FILE:LINE: state: KEY before the counts.", nullptr, nullptr,
               Verbosity::Verbose},
    OptionInfo{'q', "quiet", "", "suggest",
               "Leave out the counts; the suggestions and errors are still printed.", nullptr,
               nullptr, Verbosity::Quiet},
    OptionInfo{'v', "verbose", "", "suggest",
               "Changes nothing: the command prints the same either way.", nullptr, nullptr,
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

// The help of the program as a whole, in three texts given by position: the description, the
// examples and the exit statuses. A blank line, "\n\n", parts the paragraphs of the description,
// while the examples end each line with one "\n"; the commands' rows follow the same pattern. The
// examples name commands and options as plain text that nothing compares with the tables, so a
// renamed command has to be changed here too.
constexpr ProgramText ProgramTable = {
    "Merges, checks and compares text resource tables (records KEY#value#, \"/\" "
    "comment lines) the way the Resource Merger window reads and writes them, and "
    "keeps translated tables up to their source table, in PO and XLIFF files for "
    "translators too.\n\n"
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

// Gives the commands in table order, which is the order a listing made from it shows. The span
// carries the number of rows, so callers need not change when a command is added.
std::span<const CommandInfo> Commands() {
    // The array converts to a span without copying. It has static storage, so the span stays valid
    // after the return.
    return CommandTable;
}

// Gives rows, not distinct options: one long name can have several. "source" has three, one for
// update, one for check and one shared by status, po export, xliff export and suggest, each with
// its own help. A caller that lists the options of one command therefore has to filter with Takes,
// which also reads the `where` field: Everywhere, BeforeCommand, or command names separated by
// "|".
std::span<const OptionInfo> OptionRows() {
    // The order of the rows reaches the caller unchanged, and help that walks them depends on it,
    // so moving a row moves its line there.
    return OptionTable;
}

// A reference to the one constant object, valid for the whole run, so callers may keep it or views
// of its texts.
const ProgramText& Program() {
    return ProgramTable;
}

// Finds a command by its full name, compared exactly and with case. A two-word command has to be
// given as one string with a single space, "po export"; "po" alone finds nothing, and
// IsCommandGroup then tells that a second word is wanted. The pointer leads into the table and
// stays valid. A null result means there is no such command, and has to be tested before `run` is
// used.
const CommandInfo* FindCommand(std::string_view name) {
    // The rows are walked by reference because the address of the match is returned; with a copy
    // in the loop variable it would point at an object that is gone after the return.
    for (const CommandInfo& c : CommandTable)
        if (c.name == name)
            return &c;
    // Also the answer for an empty name, as no row has one.
    return nullptr;
}

// True where `word` is the first word of a two-word command, so that a caller can tell an
// unfinished command from an unknown one. "po" and "xliff" qualify. "merge" does not, though
// merge3 and merge-driver begin with it: the character after those five letters is "3" or "-", not
// a space. A complete name such as "po export" gives false too, since no longer name continues it
// with a space.
bool IsCommandGroup(std::string_view word) {
    // The length is compared first because it guards the index: name[word.size()] exists only in a
    // name longer than the word. For "po" and "po export", 9 is more than 2, the beginning agrees
    // and the character at index 2 is the space, so the answer is true.
    for (const CommandInfo& c : CommandTable)
        if (c.name.size() > word.size() && c.name.starts_with(word) && c.name[word.size()] == ' ')
            return true;
    // An empty word ends here as well: it begins every name, but no name has a space as its first
    // character.
    return false;
}

// Tells whether an option's row applies to a command, given by its full name, or, with an empty
// `command`, where no command is known. The answer is about this row, not about the option's name:
// for "update" one of the "source" rows gives true and the others false. Help and FindOption can
// thus pick the one row whose text and target member fit the command.
bool Takes(const OptionInfo& option, std::string_view command) {
    // A row for Everywhere gives way to a row of the same long name that names the command. The
    // call to itself gets rows that are not for Everywhere, which skip this branch, so it goes one
    // level deep and ends. For "xliff export" the plain --version row finds the one with a value
    // and returns false; for "merge" that other row does not apply, and the plain one stands. The
    // whole row gives way, its short name included.
    if (option.where == Everywhere) {
        // A command's own row of the same name stands instead (xliff
        // export's --version).
        for (const OptionInfo& own : OptionTable)
            if (&own != &option && own.longName == option.longName && own.where != Everywhere &&
                !command.empty() && Takes(own, command))
                return false;
        // Reached when no row of the command's own replaces this one, and for an empty `command`,
        // where the test above does not look for one. --help and --version thus work with no
        // command at all.
        return true;
    }
    // With no command, just the rows for BeforeCommand are left to accept, which are those of -q
    // and -v. A --source looked up with an empty command is not found, so a caller that lets it
    // stand before the command has to know the command before it looks the option up.
    if (command.empty())
        return option.where == BeforeCommand;
    // Walks the names in `where` from left to right. They are compared whole, so "merge" does not
    // match the list "merge3|merge-driver|git-resolve", and a name may hold a space, since "|"
    // alone separates. Blanks are not trimmed: a space beside a bar would become part of the name
    // and the row would no longer match.
    for (std::string_view rest = option.where; !rest.empty();) {
        // npos at the last name of the list, and at the first where the list has one name.
        const std::size_t bar = rest.find('|');
        // substr(0, npos) is the whole rest, so the last name needs no case of its own here. In
        // "merge|update|po export" the bar is at 5 and the first piece is "merge"; the rest then
        // becomes "update|po export".
        if (rest.substr(0, bar) == command)
            return true;
        // The last name needs its own case here: npos + 1 wraps round to 0, substr(0) would give
        // the same rest again, and the loop would not end for a command that is not in the list.
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    // A misspelt name in a row's `where` shows up here and nowhere else: the row is not taken for
    // the command meant, which then treats the option as unknown.
    return false;
}

// Finds the row for an option word as typed, dashes included, for the command given (empty where
// there is none). The word has to be the option alone: "--output=x", "-ofile" or two short options
// in one word match nothing, so a caller that accepts such forms must split them first. The first
// fitting row in table order wins, so two rows for one command must not share a long or a short
// name, or the second cannot be reached.
const OptionInfo* FindOption(std::string_view word, std::string_view command) {
    // By reference, since the address of the row is the result.
    for (const OptionInfo& o : OptionTable) {
        // The command is considered along with the name because the same word leads to different
        // rows. "--output" is described as OUT for merge and as FILE.po for po export, and
        // "--version" is a flag for merge but takes a value for xliff export. Without this test
        // the first row of that name would answer for all commands.
        if (!Takes(o, command))
            continue;
        // Rows without a short name hold '\0', which is ruled out first so that it cannot match a
        // character of the word. The length is tested before the two characters are read, so an
        // empty word or a lone "-" is no option here and can be taken as an operand.
        const bool isShort =
            o.shortName != '\0' && word.size() == 2 && word[0] == '-' && word[1] == o.shortName;
        // The name must match in full: "--output" has 8 characters, 6 for "output" and 2 for the
        // dashes, while "--out" has 5 and fails at once. Abbreviations are therefore not accepted.
        // "--" alone does not match either, as no row has an empty long name. The test for the
        // dashes also ensures that substr(2) starts within the word.
        const bool isLong = word.size() == o.longName.size() + 2 && word.starts_with("--") &&
                            word.substr(2) == o.longName;
        // The row tells the caller what to do next. Where it names a value, such as SRC, it points
        // to a text or a list member of Options to store it in; where the value name is empty, it
        // has a flag to set or a Verbosity, and the next word is not its value.
        if (isShort || isLong)
            return &o;
    }
    // Null says that this command does not take the word, not that the option is unknown
    // altogether: "-o" gives null for check and a row for merge.
    return nullptr;
}

} // namespace resmerge
