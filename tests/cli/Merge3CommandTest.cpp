// resmerge merge3 as a person or a script runs it: the exit statuses, what
// is told on standard error, and that trouble writes nothing.

#include "tests/cli/RunResmerge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using resmerge_test::InFolder;
using ::testing::HasSubstr;
using testing_support::ReadBytes;

namespace fs = std::filesystem;

namespace {

// Fixture whose tests run inside the folder `dir`. Paths given to the program are bare names, and
// checks on what it wrote go through `dir`.
class Merge3Command : public InFolder {
protected:
    // Puts the three sides under the fixed names the command lines below use. A test may write one
    // of them again afterwards with File to change a single side between two runs.
    void Tables(const std::string& base, const std::string& ours, const std::string& theirs) {
        File("base.txt", base);
        File("ours.txt", ours);
        File("theirs.txt", theirs);
    }
};

TEST_F(Merge3Command, CleanMerge_ExitsZeroAndWritesOut) {
    // Ours only adds O and theirs only changes A from 1 to 2, so no key is changed on both sides
    // and both edits land. The exact bytes also pin the CRLF line ends.
    Tables("A#1#\r\n", "A#1#\r\nO#o#\r\n", "A#2#\r\n");
    const auto r = Run({"merge3", "base.txt", "ours.txt", "theirs.txt", "-o", "out.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "A#2#\r\nO#o#\r\n");
}

TEST_F(Merge3Command, Conflict_ExitsOneAndNamesTheFenceInOut_LabelsAreTheNamesByDefault) {
    Tables("/ x\nA#1#\nB#2#\n", "/ x\nA#1#\nB#o#\n", "/ x\nA#1#\nB#t#\n");
    const auto r = Run({"merge3", "base.txt", "ours.txt", "theirs.txt", "-o", "-"});
    EXPECT_EQ(r.status, 1);
    // With -o - the output's name in the message is "-", and the message goes to standard error,
    // so the merged table on standard output stays free of it.
    EXPECT_EQ(r.err, "-:3: conflict: B\n");
    EXPECT_EQ(r.out, "/ x\nA#1#\n<<<<<<< ours.txt\nB#o#\n||||||| base.txt\nB#2#\n=======\nB#t#\n"
                     ">>>>>>> theirs.txt\n");
    // THEIRS adds two keys above B: the fence stands two lines lower in out.txt
    // than B does in ours.txt.
    File("theirs.txt", "/ x\nA#1#\nM#m#\nN#n#\nB#t#\n");
    const auto moved = Run({"merge3", "base.txt", "ours.txt", "theirs.txt", "-o", "out.txt"});
    EXPECT_EQ(moved.err, "out.txt:5: conflict: B\n");
    // The offset of the first marker equals the length of those four lines, which ties the line
    // number in the message to the place of the fence in the file.
    EXPECT_EQ(ReadBytes(dir / "out.txt").find("<<<<<<<"),
              std::string("/ x\nA#1#\nM#m#\nN#n#\n").size());
}

TEST_F(Merge3Command, StandardInput_IsReadAsOneOfTheTables) {
    // The empty theirs.txt is not named in the run: "-" stands in the place of THEIRS, and A#2#
    // can reach the result only from standard input.
    Tables("A#1#\n", "A#1#\nO#o#\n", "");
    testing_support::ProcessOptions options;
    options.input = "A#2#\n";
    const auto r = Run({"merge3", "base.txt", "ours.txt", "-", "-o", "-"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "A#2#\nO#o#\n");
}

TEST_F(Merge3Command, NoTable_IsRefusedWithItsLine) {
    Tables("A#1#\n", "A#1#\n", "A#1#\nB C#2#\n");
    const auto r = Run({"merge3", "base.txt", "ours.txt", "theirs.txt", "-o", "out.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "resmerge: theirs.txt:2: is no table (a key with a blank, a line break or a "
              "control character), so it cannot be merged by key; out.txt was not written\n");
    // Nothing made out.txt before the run, so finding it here would mean that a refused merge
    // still created its output.
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
}

TEST_F(Merge3Command, LabelsAndMarkerSize_AsGitMergeFileTakesThem) {
    // Labels are taken in the order of the files: ours, base, theirs. --label counts in the same
    // sequence as -L, so "yours" becomes the third. Size 3 shortens all four markers from the
    // seven characters seen without the option.
    Tables("B#2#\n", "B#o#\n", "B#t#\n");
    const auto r = Run({"merge3", "-L", "mine", "-L", "old", "--label=yours", "--marker-size", "3",
                        "base.txt", "ours.txt", "theirs.txt", "-o", "-"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "<<< mine\nB#o#\n||| old\nB#2#\n===\nB#t#\n>>> yours\n");
}

TEST_F(Merge3Command, Trouble_ExitsTwoAndWritesNothing) {
    // An empty `ours` stands for a file that does not exist; `told` is only a part of the message,
    // since the reason after "cannot read: " is left open.
    const struct {
        const char* name;
        std::string ours;
        const char* told;
    } cases[] = {
        {"MissingInput", "", "resmerge: missing.txt: cannot read: "},
        {"MarkersInOurs", "A#1#\n<<<<<<< HEAD\nA#2#\n=======\nA#3#\n>>>>>>> x\n",
         "resmerge: ours.txt:2: holds a conflict marker: a merge left unresolved cannot be merged "
         "by key; out.txt was not written"},
    };
    for (const auto& c : cases) {
        // Written anew for each case, so that a run which empties or replaces an existing output
        // before it fails is caught by the comparison of bytes below.
        File("out.txt", "OLD#kept#\r\n");
        Tables("A#1#\n", c.ours, "A#1#\n");
        const std::string ours = c.ours.empty() ? "missing.txt" : "ours.txt";
        const auto r = Run({"merge3", "base.txt", ours, "theirs.txt", "-o", "out.txt"});
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_THAT(r.err, HasSubstr(c.told)) << c.name;
        EXPECT_EQ(ReadBytes(dir / "out.txt"), "OLD#kept#\r\n") << c.name;
    }
}

TEST_F(Merge3Command, WrongUsage_IsToldBeforeAnythingIsRead) {
    Tables("A#1#\n", "A#1#\n", "A#1#\n");
    // Each row breaks one rule: a file too few, no output, a marker size just below the range, and
    // one label too many.
    const struct {
        std::vector<std::string> args;
        const char* told;
    } cases[] = {
        {{"merge3", "base.txt", "ours.txt", "-o", "out.txt"},
         "merge3 needs three files: BASE, OURS and THEIRS"},
        {{"merge3", "base.txt", "ours.txt", "theirs.txt"}, "merge3 needs -o OUT"},
        {{"merge3", "--marker-size", "0", "base.txt", "ours.txt", "theirs.txt", "-o", "o"},
         "--marker-size needs a number from 1 to 1000, not '0'"},
        {{"merge3", "-L", "a", "-L", "b", "-L", "c", "-L", "d", "base.txt", "ours.txt",
          "theirs.txt", "-o", "o"},
         "-L is taken at most three times"},
    };
    for (const auto& c : cases) {
        const auto r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.told;
        EXPECT_THAT(r.err, HasSubstr(c.told));
    }
    // The last two rows name "o" as their output, and neither may leave it behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "o"));
}

TEST_F(Merge3Command, MergeDriver_WritesIntoOursThroughTheSave_KeepingItsHardLink) {
    // Git hands the driver temporary files; a table of the user's may have
    // other names, which the careful save keeps.
    Tables("A#1#\r\n", "A#1#\r\nO#o#\r\n", "A#1#\r\nT#t#\r\n");
    // Both names now lead to the same file. A save that put a new file in the place of ours.txt
    // would leave the old table under other-name.txt.
    std::filesystem::create_hard_link(dir / "ours.txt", dir / "other-name.txt");
    // There is no -o here: the result goes back into the second file, where Git looks for what a
    // merge driver made.
    const auto r = Run({"merge-driver", "base.txt", "ours.txt", "theirs.txt", "7", "fr.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir / "ours.txt"), "A#1#\r\nT#t#\r\nO#o#\r\n");
    EXPECT_EQ(ReadBytes(dir / "other-name.txt"), "A#1#\r\nT#t#\r\nO#o#\r\n");
}

} // namespace
