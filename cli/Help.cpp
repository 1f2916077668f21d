#include "cli/Help.h"

namespace resmerge {

namespace {

constexpr std::string_view Program = R"(Usage: resmerge [-q | -v] COMMAND [OPTIONS] FILE...

Merges, checks and compares text resource tables (records KEY#value#, "/"
comment lines) the way the Resource Merger window reads and writes them.

Commands:
  merge BASE [MORE...] -o OUT
                 Load BASE, add the keys it lacks from each MORE in order
                 (the first record of a key wins), save to OUT.
  check FILE...  Report duplicate keys, records beyond the 10000 entries,
                 text that would not read back unchanged, a Ctrl-Z that cuts
                 a file, and files that are not valid UTF-8.
  diff A B       Compare the records of two files: keys only in one, changed
                 values, moved records.

Options for every command:
  -q, --quiet    Print nothing but errors.
  -v, --verbose  Say more (see each command's --help).
  -h, --help     Print this help, or a command's: resmerge merge --help.
  --version      Print the version.

Examples:
  resmerge merge base.txt fr.txt -o merged.txt
  resmerge check --json base.txt fr.txt
  resmerge diff old.txt new.txt

"-" stands for standard input (once) or, after -o, standard output.
Exit status: 0 success, 1 failure or findings (diff: the files differ),
2 wrong usage (diff: trouble). See resmerge(1).
)";

constexpr std::string_view MergeHelp = R"(Usage: resmerge merge [OPTIONS] BASE [MORE...] -o OUT

Loads BASE, adds from each MORE in order every record whose key the table
lacks (the first record of a key wins, at most 10000 entries) and saves the
table to OUT, which may be BASE itself. OUT is replaced only when every input
was read whole and, unless --allow-full, every record found room.

A record whose key the table holds with another value is a conflict, told on
standard error as FILE:LINE: conflict: KEY keeps the value from FILE:LINE,
followed by a line of counts for each MORE.

Options:
  -o, --output OUT    The file to write; "-" writes to standard output.
  --dry-run           Read and report everything, write nothing.
  --allow-full        Write what fits when records find no room.
  --fail-on-conflict  Exit 1 when there was a conflict (after writing).
  --log               Print the window's log lines on standard error.
  -q, --quiet         Print nothing but errors.
  -v, --verbose       Also print "+ KEY" for each key added and "= KEY" for
                      each record already present with the same value.

Examples:
  resmerge merge base.txt fr.txt extra.txt -o merged.txt
  resmerge merge --dry-run --fail-on-conflict base.txt fr.txt -o base.txt
  cat fr.txt | resmerge merge base.txt - -o - > merged.txt
)";

constexpr std::string_view CheckHelp = R"(Usage: resmerge check [--json] [-q | -v] FILE...

Reads each FILE as the window's Load does and prints what it finds, one line
each, as FILE:LINE: message on standard output: duplicate keys (each later
occurrence, naming the first), records beyond the 10000 entries, keys and
values that would not read back unchanged, a Ctrl-Z that cuts the file, and a
file that is not valid UTF-8 (a note, which alone does not fail the check).

Options:
  --json         Print the findings as one JSON document (see resmerge(1)).
  -q, --quiet    Leave out the notes.
  -v, --verbose  Also count the records of each file, on standard error.

Examples:
  resmerge check base.txt fr.txt
  resmerge check --json fr.txt > findings.json
)";

constexpr std::string_view DiffHelp = R"(Usage: resmerge diff A B

Compares the records of A and B as the reader gives them (every record with
a key, however many), pairing the n-th occurrence of a key in A with the n-th
in B. Prints, in A's order and then B's, one line per key only in A, only in
B, with a changed value (both values shown), or moved to another place.

Exit status: 0 when A and B hold the same records in the same order, 1 when
they differ, 2 on trouble.

Examples:
  resmerge diff old.txt new.txt
  git show HEAD:fr.txt | resmerge diff - fr.txt
)";

} // namespace

std::string_view HelpText(std::string_view command) {
    if (command == "merge")
        return MergeHelp;
    if (command == "check")
        return CheckHelp;
    if (command == "diff")
        return DiffHelp;
    return Program;
}

} // namespace resmerge
