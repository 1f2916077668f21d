// Command lines with their exact standard output, standard error and exit
// status, each run by the real executable in a folder of its own.

#include "tests/cli/RunResmerge.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;
namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

// Runs a table of command lines one after another and compares everything each run leaves behind.
// A single parameterised test body serves all the rows: it writes a row's input files into a new
// temporary folder, starts the program there with the row's arguments and optional standard input,
// then checks status and streams before it looks at the files. Strings shared by several rows
// stand above the table, because namespace-scope objects are initialised in the order they are
// declared and the table copies from them. Rows fill the struct by position, so the order of its
// fields is part of the format of the table.
struct CommandLine {
    // Becomes the last part of the test's full name, so it must be unique among the rows and hold
    // only ASCII letters, digits and underscores, as GoogleTest demands of parameter names.
    const char* name;
    // Kept sorted by name, which says nothing about the order of merging: the arguments alone
    // decide which file is the base.
    Files files;
    std::vector<std::string> args;
    // A row's `{}` leaves this without a value, which is not the same as an empty string. Each row
    // that sets it also passes "-" as one of its inputs.
    std::optional<std::string> in; // standard input
    // In these rows 1 stands for check findings, differences, conflicts under --fail-on-conflict
    // and a merge input that cannot be opened; 2 stands for a wrong command line and for a file
    // that check or diff cannot open. When both apply, 2 wins: the row with missing.txt and a
    // duplicate in dup.txt expects 2.
    int status;
    // Carries results: check's findings and notes, diff's differences, and the merged table itself
    // under "-o -".
    std::string out;
    // Merge reports its conflicts and counts here rather than on standard output, so that a table
    // written to "-" stays free of messages.
    std::string err;
    // Files afterwards; std::nullopt: must not exist.
    std::map<std::string, std::optional<std::string>> after = {};
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside the
// struct. Without it, a failing test would show the parameter as a dump of raw bytes.
void PrintTo(const CommandLine& c, std::ostream* os) {
    *os << c.name;
}

// A base table, a file to merge in with one key added, one already present
// with the same value and two conflicts (one with the base, one with a key
// this same file added), and what the merge writes.
const std::string Base = "/ header\r\nA#1#\r\nB#2#\r\n";
// Traced in file order against Base: B meets "2" with "theirs", a conflict; C is new and is added
// with "3"; the second C meets that "3" with "again", a conflict; A repeats "1". That gives the
// counts 1 added, 1 the same and 2 conflicting.
const std::string More = "B#theirs#\r\nC#3#\r\nC#again#\r\nA#1#\r\n";
// The header comment of Base is gone, the base's keys keep their order, and the added C comes
// last. Neither conflicting value appears, since the first value of a key stays.
const std::string Merged = "A#1#\r\nB#2#\r\nC#3#\r\n";
const Files Inputs = {{"base.txt", Base}, {"more.txt", More}};
const std::string Conflicts = "more.txt:1: conflict: B keeps the value from base.txt:3\n"
                              "more.txt:3: conflict: C keeps the value from more.txt:2\n";
// Follows the conflicts of the file it counts, and a merge of several files prints one such line
// for each file after the base. Its numbers add up to the records of that file, here 1 + 1 + 2 =
// 4.
const std::string Summary = "resmerge: more.txt: 1 added, 1 already present with the same value, "
                            "2 conflicting, 0 left out for want of room\n";

// Some rows come in pairs that mark a boundary. With three two-byte characters and two stray bytes
// a file still counts as UTF-8; with one of each it does not. A Ctrl-Z with bytes after it is a
// finding, while one at the very end is not. Diff pairs the first K with the first K, so the
// second K of a.txt has no partner and is reported as only there. A row that leaves out the last
// field expects the folder to hold just its inputs.
const std::vector<CommandLine> Cases = {
    // merge
    {"MergeNamesConflictsThenCounts",
     Inputs,
     {"merge", "base.txt", "more.txt", "-o", "out.txt"},
     {},
     0,
     "",
     Conflicts + Summary,
     {{"out.txt", Merged}}},
    {"MergeVerboseAddsAddedAndKeptKeysInFileOrder",
     Inputs,
     {"merge", "-v", "base.txt", "more.txt", "-o", "out.txt"},
     {},
     0,
     "",
     "more.txt:1: conflict: B keeps the value from base.txt:3\n+ C\n"
     "more.txt:3: conflict: C keeps the value from more.txt:2\n= A\n" +
         Summary,
     {{"out.txt", Merged}}},
    {"MergeQuietPrintsNothing",
     Inputs,
     {"-q", "merge", "base.txt", "more.txt", "-o", "out.txt"},
     {},
     0,
     "",
     "",
     {{"out.txt", Merged}}},
    {"MergeLogPrintsTheWindowsLogLinesInOrder",
     Inputs,
     {"merge", "--log", "base.txt", "more.txt", "-o", "out.txt"},
     {},
     0,
     "",
     "Clear complete\n1\n2\n\nMerging: \n+++ 3\n" + Conflicts + Summary,
     {{"out.txt", Merged}}},
    {"MergeNewKeysOnly",
     {{"base.txt", Base}, {"new.txt", "D#4#"}},
     {"merge", "base.txt", "new.txt", "-o", "base.txt"},
     {},
     0,
     "",
     "resmerge: new.txt: 1 added, 0 already present with the same value, 0 conflicting, 0 left "
     "out for want of room\n",
     {{"base.txt", "A#1#\r\nB#2#\r\nD#4#\r\n"}}},
    {"DryRunReportsAndWritesNothing",
     Inputs,
     {"merge", "--dry-run", "base.txt", "more.txt", "-o", "out.txt"},
     {},
     0,
     "",
     Conflicts + Summary,
     {{"out.txt", std::nullopt}}},
    {"FailOnConflictWritesThenFails",
     Inputs,
     {"merge", "--fail-on-conflict", "base.txt", "more.txt", "-o", "out.txt"},
     {},
     1,
     "",
     Conflicts + Summary + "resmerge: 2 conflicts and --fail-on-conflict (out.txt was written)\n",
     {{"out.txt", Merged}}},
    {"FailOnConflictInADryRunWritesNothing",
     Inputs,
     {"merge", "-q", "--dry-run", "--fail-on-conflict", "base.txt", "more.txt", "-o", "out.txt"},
     {},
     1,
     "",
     "resmerge: 2 conflicts and --fail-on-conflict\n",
     {{"out.txt", std::nullopt}}},
    {"FailOnConflictWithoutConflictSucceeds",
     {{"base.txt", Base}, {"same.txt", "A#1#"}},
     {"merge", "-q", "--fail-on-conflict", "base.txt", "same.txt", "-o", "out.txt"},
     {},
     0,
     "",
     "",
     {{"out.txt", "A#1#\r\nB#2#\r\n"}}},
    {"StandardInputInAndStandardOutputOut",
     {{"base.txt", Base}},
     {"merge", "base.txt", "-", "-o", "-"},
     More,
     0,
     Merged,
     "-:1: conflict: B keeps the value from base.txt:3\n"
     "-:3: conflict: C keeps the value from -:2\n"
     "resmerge: -: 1 added, 1 already present with the same value, 2 conflicting, 0 left out "
     "for want of room\n"},
    {"StandardInputAsTheBase",
     {{"more.txt", More}},
     {"-q", "merge", "-", "more.txt", "-o", "out.txt"},
     Base,
     0,
     "",
     "",
     {{"out.txt", Merged}}},
    {"KeysAreShownSafely",
     {{"a.txt", "K\\\xFF\x01#1#\r\n\xC3\xA9t\xC3\xA9#x#"},
      {"b.txt", "\n\nK\\\xFF\x01#2#\xC3\xA9t\xC3\xA9#y#"}},
     {"merge", "a.txt", "b.txt", "-o", "out.txt"},
     {},
     0,
     "",
     "b.txt:3: conflict: K\\\\\\xFF\\x01 keeps the value from a.txt:1\n"
     "b.txt:3: conflict: \xC3\xA9t\xC3\xA9 keeps the value from a.txt:2\n"
     "resmerge: b.txt: 0 added, 0 already present with the same value, 2 conflicting, 0 left "
     "out for want of room\n",
     {{"out.txt", "K\\\xFF\x01#1#\r\n\xC3\xA9t\xC3\xA9#x#\r\n"}}},
    {"ConflictInTheThirdFileNamesTheSecond",
     {{"a.txt", "A#1#"}, {"b.txt", "/ c\n\nB#2#"}, {"c.txt", "B#2#\nB#3#"}},
     {"merge", "a.txt", "b.txt", "c.txt", "-o", "-"},
     {},
     0,
     "A#1#\r\nB#2#\r\n",
     "resmerge: b.txt: 1 added, 0 already present with the same value, 0 conflicting, 0 left "
     "out for want of room\n"
     "c.txt:2: conflict: B keeps the value from b.txt:3\n"
     "resmerge: c.txt: 0 added, 1 already present with the same value, 1 conflicting, 0 left "
     "out for want of room\n"},

    // check
    {"CheckFindingsWithTheirLines",
     {{"c.txt", "A#1#\r\nB#2#\r\n/ c\r\nA#3#\r\nx\ry#v#\r\nB#4#\x1Atail"}},
     {"check", "c.txt"},
     {},
     1,
     "c.txt:4: duplicate key A, first at line 1\n"
     "c.txt:5: the key xy holds a carriage return that ends no line; reading drops it\n"
     "c.txt:6: duplicate key B, first at line 2\n"
     "c.txt:6: a Ctrl-Z ends the input here: the bytes after it are never read\n",
     ""},
    {"CheckValueWithALoneCarriageReturn",
     {{"v.txt", "K#a\r\nb#\nL#a\rb#"}},
     {"check", "v.txt"},
     {},
     1,
     "v.txt:3: the value of L holds a carriage return that ends no line; reading drops it\n",
     ""},
    {"CheckCtrlZAtTheVeryEndCutsNothing",
     {{"z.txt", "A#1#\r\n\x1A"}},
     {"check", "z.txt"},
     {},
     0,
     "",
     ""},
    {"CheckNotUtf8IsANote",
     {{"u.txt", "A#1#\nB#caf\xE9#"}},
     {"check", "u.txt"},
     {},
     0,
     "u.txt:2: note: the file is not valid UTF-8 from this line on\n",
     ""},
    {"CheckQuietLeavesNotesOut",
     {{"u.txt", "A#1#\nB#caf\xE9#"}},
     {"check", "-q", "u.txt"},
     {},
     0,
     "",
     ""},
    {"CheckVerboseCountsOnStandardError",
     {{"t.txt", "/ c\r\nA#1#\r\n#orphan#\r\nB#2#\r\nb#3#"}},
     {"check", "-v", "t.txt"},
     {},
     0,
     "",
     "resmerge: t.txt: 3 of 3 records with a key would be stored; UTF-8\n"},
    {"CheckVerboseNamesTheFirstLineThatIsNotUtf8",
     {{"u.txt", "A#1#\nB#caf\xE9#"}},
     {"check", "-v", "u.txt"},
     {},
     0,
     "u.txt:2: note: the file is not valid UTF-8 from this line on\n",
     "resmerge: u.txt: 2 of 2 records with a key would be stored; not UTF-8 from line 2\n"},
    {"CheckStrayBytesInUtf8AreANote",
     {{"s.txt", "A#caf\xC3\xA9#\nB#\xE9t\xC3\xA9#\nC#\xFF\xC3\xA9#"}},
     {"check", "-v", "s.txt"},
     {},
     0,
     "s.txt:2: note: 2 bytes from this line on are not UTF-8; the file is still taken as UTF-8, "
     "as most of it is\n",
     "resmerge: s.txt: 3 of 3 records with a key would be stored; UTF-8 but for 2 bytes from "
     "line 2\n"},
    {"CheckAsManyStrayBytesAsUtf8IsNotUtf8",
     {{"s.txt", "A#caf\xC3\xA9#\nB#\xE9t#"}},
     {"check", "-v", "s.txt"},
     {},
     0,
     "s.txt:2: note: the file is not valid UTF-8 from this line on\n",
     "resmerge: s.txt: 2 of 2 records with a key would be stored; not UTF-8 from line 2\n"},
    {"CheckStandardInput",
     {},
     {"check", "-"},
     "A#1#\nA#2#",
     1,
     "-:2: duplicate key A, first at line 1\n",
     ""},

    // diff
    {"DiffNamesEveryKindInAsOrderThenBs",
     {{"a.txt", "A#1#\r\nB#2#\r\nC#3#\r\nD#4#\r\n"},
      {"b.txt", "B#2#\r\nA#1#\r\nC#three#\r\nE#5#\r\n"}},
     {"diff", "a.txt", "b.txt"},
     {},
     1,
     "a.txt:1: moved to b.txt:2: A\n"
     "a.txt:3: changed in b.txt:3: C: \"3\" -> \"three\"\n"
     "a.txt:4: only in a.txt: D\n"
     "b.txt:4: only in b.txt: E\n",
     ""},
    {"DiffSameRecordsOtherwiseWrittenAreTheSame",
     {{"a.txt", "/ head\r\nA#1#\r\nB#two\r\nlines#\r\n#orphan#"}, {"b.txt", "A#1# B#two\nlines#"}},
     {"diff", "a.txt", "b.txt"},
     {},
     0,
     "",
     ""},
    {"DiffPairsTheNthOccurrences",
     {{"a.txt", "K#1#K#2#L#x#"}, {"b.txt", "K#1#L#x#"}},
     {"diff", "a.txt", "b.txt"},
     {},
     1,
     "a.txt:1: only in a.txt: K\n",
     ""},
    {"DiffShowsValuesSafely",
     {{"a.txt", "K#say \"hi\"\\#"}, {"b.txt", "K#line\nnext#"}},
     {"diff", "a.txt", "b.txt"},
     {},
     1,
     "a.txt:1: changed in b.txt:1: K: \"say \\\"hi\\\"\\\\\" -> \"line\\x0Anext\"\n",
     ""},
    {"DiffMissingFileIsTrouble",
     {{"a.txt", "A#1#"}},
     {"diff", "a.txt", "nope.txt"},
     {},
     2,
     "",
     "resmerge: nope.txt: cannot open for reading: No such file or directory\n"},
    {"DiffStandardInput", {{"a.txt", "A#1#"}}, {"diff", "-", "a.txt"}, "A#1#\n", 0, "", ""},

    // conventions
    {"NoCommand",
     {},
     {},
     {},
     2,
     "",
     "resmerge: no command given\nresmerge: try 'resmerge --help'\n"},
    {"UnknownOption",
     {},
     {"check", "--frob", "x"},
     {},
     2,
     "",
     "resmerge: unknown option '--frob' for check\nresmerge: try 'resmerge check --help'\n"},
    {"StandardInputOnlyOnce",
     {},
     {"merge", "-", "-", "-o", "out.txt"},
     {},
     2,
     "",
     "resmerge: standard input (\"-\") can be read only once\n"
     "resmerge: try 'resmerge merge --help'\n",
     {{"out.txt", std::nullopt}}},
    {"OutputJoinedToTheShortOption",
     Inputs,
     {"merge", "-q", "base.txt", "more.txt", "-oout.txt"},
     {},
     0,
     "",
     "",
     {{"out.txt", Merged}}},
    {"OutputAfterAnEqualsSign",
     Inputs,
     {"-q", "merge", "base.txt", "more.txt", "--output=out.txt"},
     {},
     0,
     "",
     "",
     {{"out.txt", Merged}}},
    {"DryRunShortForm",
     Inputs,
     {"merge", "-n", "base.txt", "more.txt", "-o", "out.txt"},
     {},
     0,
     "",
     Conflicts + Summary,
     {{"out.txt", std::nullopt}}},
    {"DoubleDashEndsOptions",
     {{"-v", "A#1#\nA#2#"}},
     {"check", "--", "-v"},
     {},
     1,
     "-v:2: duplicate key A, first at line 1\n",
     ""},
    {"QuietAndVerboseExcludeEachOther",
     {},
     {"-q", "check", "-v", "x"},
     {},
     2,
     "",
     "resmerge: -q and -v exclude each other\nresmerge: try 'resmerge check --help'\n"},
    {"OptionWithoutItsValue",
     {},
     {"merge", "base.txt", "-o"},
     {},
     2,
     "",
     "resmerge: option -o needs a value\nresmerge: try 'resmerge merge --help'\n"},
    {"CommandsOptionBeforeTheCommand",
     {},
     {"--json", "check", "x"},
     {},
     2,
     "",
     "resmerge: unknown option '--json'\nresmerge: try 'resmerge --help'\n"},
    {"UnknownCommand",
     {},
     {"frob"},
     {},
     2,
     "",
     "resmerge: unknown command 'frob'\nresmerge: try 'resmerge --help'\n"},
    {"MergeQuietAfterTheInputsInItsLongForm",
     Inputs,
     {"merge", "base.txt", "more.txt", "--quiet", "-o", "out.txt"},
     {},
     0,
     "",
     "",
     {{"out.txt", Merged}}},
    {"MergeOutputMayBeTheBase",
     Inputs,
     {"merge", "-q", "base.txt", "more.txt", "-o", "base.txt"},
     {},
     0,
     "",
     "",
     {{"base.txt", Merged}}},
    {"CheckGoesOnPastAFileThatCannotBeOpened",
     {{"good.txt", "A#1#"}, {"dup.txt", "A#1#A#2#"}},
     {"check", "missing.txt", "good.txt", "dup.txt"},
     {},
     2,
     "dup.txt:1: duplicate key A, first at line 1\n",
     "resmerge: missing.txt: cannot open for reading: No such file or directory\n"},
    {"OptionsBeforeTheDoubleDashStillApply",
     {{"-odd.txt", "A#1#"}},
     {"check", "-v", "--", "-odd.txt"},
     {},
     0,
     "",
     "resmerge: -odd.txt: 1 of 1 records with a key would be stored; UTF-8\n"},
    {"MergeInputThatCannotBeOpened",
     {{"base.txt", Base}},
     {"merge", "base.txt", "nope", "-o", "out.txt"},
     {},
     1,
     "",
     "resmerge: nope: cannot open for reading: No such file or directory; out.txt was not "
     "written\n",
     {{"out.txt", std::nullopt}}},
};

// Needs no members: each row's state lives in the test body, so no row can affect another and they
// may run in any order.
class CommandLines : public ::testing::TestWithParam<CommandLine> {};

// The checks are EXPECT rather than ASSERT, so one run of a failing row shows every stream, status
// and file that differs.
TEST_P(CommandLines, GiveExactlyTheseStreamsStatusAndFiles) {
    const CommandLine& c = GetParam();
    // Made anew for each row, which lets many rows use the same names, such as out.txt, and lets
    // the listing at the end demand an exact set.
    TempDir dir;
    for (const auto& [name, bytes] : c.files)
        WriteBytes(dir / name, bytes);
    testing_support::ProcessOptions options;
    options.input = c.in;
    // The arguments name files relative to this folder, and the messages repeat those names as
    // given. The expected texts can therefore say "more.txt:1" with no temporary path in them.
    const resmerge_test::Result r = resmerge_test::Run(c.args, dir.Path(), options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // Starts from the inputs, since a command is expected to leave the files it was given in
    // place; the row's last field then adds or removes names.
    std::set<std::string> expected;
    for (const auto& [name, bytes] : c.files)
        expected.insert(name);
    for (const auto& [name, bytes] : c.after) {
        // Tests whether there is a value, not whether it is empty: an empty string here would
        // demand a file of no bytes.
        if (bytes) {
            EXPECT_EQ(ReadBytes(dir / name), *bytes) << name;
            // The name may be in the set already, as when "-o" names the base; inserting it again
            // changes nothing.
            expected.insert(name);
        } else {
            EXPECT_FALSE(fs::exists(dir / name)) << name;
            // Does nothing for a name that was no input, such as out.txt in the dry runs. It
            // matters when a row wants one of its inputs gone.
            expected.erase(name);
        }
    }
    // Nothing else: no temporary file left, no look-alike made.
    std::set<std::string> listed;
    // A directory is listed in no fixed order, so the names go into a set before they are
    // compared.
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        listed.insert(entry.path().filename().string());
    // Fails for a missing name as well as for an extra one. Only names are compared here: the
    // bytes of an input are checked only when the row lists it among the files afterwards.
    EXPECT_EQ(listed, expected);
}

// Names each test after its row instead of its index, so a filter can select one, for example
// Resmerge/CommandLines.GiveExactlyTheseStreamsStatusAndFiles/NoCommand, and adding a row does not
// rename the others.
INSTANTIATE_TEST_SUITE_P(Resmerge, CommandLines, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
