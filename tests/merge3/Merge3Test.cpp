/*
 * Merges three small tables given as bytes and compares the merged bytes and the reported
 * conflicts with what is expected. Each side is parsed into a table first, and the three tables
 * then go to the merge in the order base, ours, theirs, the order in which the inputs are written
 * throughout. Most behaviour is listed as rows for one parameterized test; separate tests look at
 * line numbers, marker options and letter encodings. The encoding tests also depend on LC_ALL,
 * which their fixture sets before each test and puts back after it.
 */
#include "merge3/Merge3.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using merge3::MergeResult;
using merge3::TableText;

namespace {

// EXPECT_TRUE is used because the ASSERT macros work only in functions returning void. A failed
// parse therefore marks the test as failed, with the reader's message, and the merge still runs on
// whatever the table holds.
TableText Table(const std::string& bytes) {
    TableText table;
    std::string error;
    EXPECT_TRUE(merge3::TableFromBytes(bytes, table, error)) << error;
    return table;
}

// Left out, options are the default-constructed ones. The expected texts with markers of seven
// characters, the labels ours, base and theirs, and a base section rest on those defaults.
MergeResult Merge3(const std::string& base, const std::string& ours, const std::string& theirs,
                   const merge3::MergeOptions& options = {}) {
    return merge3::Merge(Table(base), Table(ours), Table(theirs), options);
}

// Keys keep the order of result.conflicts, so a comparison with a list checks the order as well as
// the set.
std::vector<std::string> KeysOf(const MergeResult& result) {
    std::vector<std::string> keys;
    for (const merge3::Conflict& c : result.conflicts)
        keys.push_back(c.key);
    return keys;
}

// One row of the table below. The name ends up in the name of a GoogleTest test, so it has to be
// unique among the rows and hold only letters, digits and underscores.
struct MergeCase {
    const char* name;
    std::string base, ours, theirs;
    std::string expected;
    // A row that leaves this out expects a merge without conflicts, which is checked just like a
    // list of keys.
    std::vector<std::string> conflicts = {};
};

// Rows read base, ours, theirs, result, keys in conflict. In TheirsDeletion, B#2# goes with its
// line while the comment "/ b" above it stays in ours. In DisjointAdditions, X and Y both follow
// A, and theirs, Y, comes out first. In ChangeAgainstDeletion the theirs section is empty, because
// theirs has no B to show. The byte-order mark is a separate literal because a hex escape takes in
// all hex digits behind it: \xBF directly followed by A would be read as one escape.
const MergeCase Cases[] = {
    {"TheirsChange_ReplacesOnlyTheValue", "A#1#\nB#2#\n", "A#1#\nB#2#\n", "A#1#\nB#3#\n",
     "A#1#\nB#3#\n"},
    {"OursChange_IsKept", "A#1#\nB#2#\n", "A#1#\nB#9#\n", "A#1#\nB#2#\n", "A#1#\nB#9#\n"},
    {"SameChangeOnBothSides_IsTakenOnce", "A#1#\n", "A#2#\n", "A#2#\n", "A#2#\n"},
    {"TheirsDeletion_TakesTheLineAndNothingElse", "/ a\nA#1#\n/ b\nB#2#\nC#3#\n",
     "/ a\nA#1#\n/ b\nB#2#\nC#3#\n", "/ a\nA#1#\nC#3#\n", "/ a\nA#1#\n/ b\nC#3#\n"},
    {"OursDeletion_StaysDeleted", "A#1#\nB#2#\n", "A#1#\n", "A#1#\nB#2#\n", "A#1#\n"},
    {"DisjointAdditionsAtTheEnd_BothKept", "A#1#\n", "A#1#\nX#x#\n", "A#1#\nY#y#\n",
     "A#1#\nY#y#\nX#x#\n"},
    {"AdditionsInTheirsOrder_AfterTheirPredecessor", "A#1#\nB#2#\n", "A#1#\nB#2#\n",
     "A#1#\nN#n#\nM#m#\nB#2#\nZ#z#\n", "A#1#\nN#n#\nM#m#\nB#2#\nZ#z#\n"},
    {"PredecessorOursDeleted_AdditionGoesWhereItWouldBe", "A#1#\nB#2#\nC#3#\n", "A#1#\nC#3#\n",
     "A#1#\nB#2#\nN#n#\nC#3#\n", "A#1#\nN#n#\nC#3#\n"},
    {"AdditionWithItsComment", "A#1#\nB#2#\n", "A#1#\nB#2#\n", "A#1#\n/ new\n/ two\nN#n#\nB#2#\n",
     "A#1#\n/ new\n/ two\nN#n#\nB#2#\n"},
    {"AdditionUnderACommentBothHave_NoSecondCopy", "A#1#\n\n/ sec\nB#2#\n", "A#1#\n\n/ sec\nB#2#\n",
     "A#1#\n\n/ sec\nN#n#\nB#2#\n", "A#1#\n\n/ sec\nN#n#\nB#2#\n"},
    {"AdditionAtTheTop_BelowTheSameHeader", "/ header\nA#1#\n", "/ header\nA#9#\n",
     "/ header\nN#0#\nA#1#\n", "/ header\nN#0#\nA#9#\n"},
    {"AdditionAtTheTop_AboveTheFirstRecordsComments", "\nA#1#\n", "/ about A\nA#1#\n",
     "N#0#\n\nA#1#\n", "N#0#\n/ about A\nA#1#\n"},
    {"CommentsAndBlankLinesOfOurs_Kept", "A#1#\nB#2#\n", "/ h\r\n\r\n  A#1#  / note\r\n\r\nB#2#",
     "A#1#\nB#3#\n", "/ h\r\n\r\n  A#1#  / note\r\n\r\nB#3#"},
    {"MultiLineValue_InOursLineEnds", "K#one\r\ntwo#\r\n", "K#one\r\ntwo#\r\n",
     "K#one\nthree\nfour#\r\n", "K#one\r\nthree\r\nfour#\r\n"},
    {"BlanksBeforeAValue_Kept", "K#old#\n", "K#\r\n  old#\r\n", "K#new#\n", "K#\r\n  new#\r\n"},
    {"CrLfAdditionIntoLfTable_TakesLf", "A#1#\n", "A#1#\n", "A#1#\nN#x\r\ny#\r\n",
     "A#1#\nN#x\ny#\n"},
    {"LineEndOfTheirs_WhenOursHasNone", "A#1#", "A#1#", "A#1#\r\nB#2#\r\n", "A#1#\r\nB#2#\r\n"},
    {"UnclosedLastRecord_IsClosedBeforeAnAddition", "A#1#\n", "A#1", "A#1#\nB#2#\n",
     "A#1#\nB#2#\n"},
    {"BytesAfterCtrlZ_StayAfterTheAdditions", "A#1#\r\n", "A#1#\r\n\x1A junk#x#",
     "A#1#\r\nB#2#\r\n", "A#1#\r\nB#2#\r\n\x1A junk#x#"},
    {"EmptyOurs_TakesTheirsAdditions", "", "", "A#1#\r\n", "A#1#\r\n"},
    {"TwoRecordsOnALine_OneChanged", "A#1# B#2#\n", "A#1# B#2#\n", "A#1# B#3#\n", "A#1# B#3#\n"},
    {"TwoRecordsOnALine_FirstDeleted", "A#1# B#2#\n", "A#1# B#2#\n", "B#2#\n", "B#2#\n"},
    {"TwoRecordsOnALine_SecondDeleted", "A#1# B#2#\n", "A#1# B#2#\n", "A#1#\n", "A#1#\n"},
    {"LegacyCodePageBytes_KeptAsTheyAre", "K#\xcf\xf0\xe8#\n", "K#\xcf\xf0\xe8#\n",
     "K#\xcf\xf0\xe8\xe2\xe5\xf2#\n", "K#\xcf\xf0\xe8\xe2\xe5\xf2#\n"},
    {"ChangeAgainstDeletion_Conflicts",
     "A#1#\nB#2#\n",
     "A#1#\nB#ours#\n",
     "A#1#\n",
     "A#1#\n<<<<<<< ours\nB#ours#\n||||||| base\nB#2#\n=======\n>>>>>>> theirs\n",
     {"B"}},
    {"DeletionAgainstChange_ConflictsWhereTheirsHasIt",
     "A#1#\nB#2#\nC#3#\n",
     "A#1#\nC#3#\n",
     "A#1#\nB#new#\nC#3#\n",
     "A#1#\n<<<<<<< ours\n||||||| base\nB#2#\n=======\nB#new#\n>>>>>>> theirs\nC#3#\n",
     {"B"}},
    {"DifferentChanges_ConflictAroundThatRecordOnly",
     "A#1#\r\nB#2#\r\nC#3#\r\n",
     "A#1#\r\nB#o\r\no#\r\nC#3#\r\n",
     "A#1#\r\nB#t#\nC#3#\r\n",
     "A#1#\r\n<<<<<<< ours\r\nB#o\r\no#\r\n||||||| base\r\nB#2#\r\n=======\r\nB#t#\r\n"
     ">>>>>>> theirs\r\nC#3#\r\n",
     {"B"}},
    {"DifferentAdditions_Conflict",
     "",
     "K#o#\n",
     "K#t#\n",
     "<<<<<<< ours\nK#o#\n||||||| base\n=======\nK#t#\n>>>>>>> theirs\n",
     {"K"}},
    {"KeyTwiceInTheirs_ConflictsWithAllItsRecords",
     "A#1#\n",
     "A#1#\n",
     "A#1#\nA#2#\n",
     "<<<<<<< ours\nA#1#\n||||||| base\nA#1#\n=======\nA#1#\nA#2#\n>>>>>>> theirs\n",
     {"A"}},
    {"KeyTwiceInOurs_BothGoIntoTheConflict",
     "A#1#\nB#2#\n",
     "A#1#\nB#2#\nA#3#\n",
     "A#5#\nB#2#\n",
     "<<<<<<< ours\nA#1#\nA#3#\n||||||| base\nA#1#\n=======\nA#5#\n>>>>>>> theirs\nB#2#\n",
     {"A"}},
    {"KeyTwiceAlikeInOursAndTheirs_NothingToGuess", "A#1#\n", "A#1#\nA#2#\n", "A#1#\nA#2#\n",
     "A#1#\nA#2#\n"},
    {"ConflictOnASharedLine_MarkersOnLinesOfTheirOwn",
     "A#1# B#2#\n",
     "A#1# B#o#\n",
     "A#1# B#t#\n",
     "A#1# \n<<<<<<< ours\nB#o#\n||||||| base\nB#2#\n=======\nB#t#\n>>>>>>> theirs\n",
     {"B"}},
    // A bare key (no "#" after it) reads as the key with an empty value; it
    // can only stand last, and is closed wherever it no longer does.
    {"BareLastKey_TheirsGivesItAValue", "A#1#\nB", "A#1#\nB", "A#1#\nB#x#\n", "A#1#\nB#x#"},
    {"BareLastKey_AnchorOfAnAddition", "A#1#\nB", "A#1#\nB", "A#1#\nB##\nC#3#\n",
     "A#1#\nB##\nC#3#\n"},
    {"TheirsBareLastKey_PlacedBetweenRecords", "A#1#\nC#3#\n", "A#1#\nC#3#\n", "C#3#\nA#1#\nB",
     "A#1#\nB##\nC#3#\n"},
    {"BareLastKey_Fenced",
     "A#1#\nB#2#",
     "A#1#\nB",
     "A#1#\nB#t#",
     "A#1#\n<<<<<<< ours\nB##\n||||||| base\nB#2#\n=======\nB#t#\n>>>>>>> theirs\n",
     {"B"}},
    {"UnclosedLastValue_DeletedBeforeAnAddition", "A#1#\nB#2", "A#1#\nB#2", "A#1#\nC#3#\n",
     "A#1#\nC#3#\n"},
    // A byte-order mark belongs to the file, not to its first key.
    {"Bom_AdditionAtTheStartGoesAfterIt",
     "\xEF\xBB\xBF"
     "A#1#\n",
     "\xEF\xBB\xBF"
     "A#1#\n",
     "\xEF\xBB\xBF"
     "N#n#\nA#1#\n",
     "\xEF\xBB\xBF"
     "N#n#\nA#1#\n"},
    {"Bom_DroppedByTheirs_IsDropped",
     "\xEF\xBB\xBF"
     "A#1#\n",
     "\xEF\xBB\xBF"
     "A#1#\nB#2#\n",
     "A#1#\n", "A#1#\nB#2#\n"},
    {"Bom_AddedByOurs_IsKept", "A#1#\n",
     "\xEF\xBB\xBF"
     "A#1#\n",
     "A#x#\n",
     "\xEF\xBB\xBF"
     "A#x#\n"},
    // Line ends changed by one side are the result's, the other side's
    // records converted.
    {"TheirsMovedToLf_OursAdditionTakesLf", "A#1#\r\nB#2#\r\n", "A#1#\r\nB#2#\r\nO#o\r\no#\r\n",
     "A#1#\nB#2#\n", "A#1#\nB#2#\nO#o\no#\n"},
    {"OursMovedToCrLf_TheirsAdditionTakesCrLf", "A#1#\n", "A#1#\r\n", "A#1#\nT#t\nt#\n",
     "A#1#\r\nT#t\r\nt#\r\n"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MergeCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const MergeCase& c, std::ostream* out) {
    *out << c.name;
}

class MergeCases : public ::testing::TestWithParam<MergeCase> {};

// Bytes and keys are both checked with EXPECT, so a failing row shows the two differences in one
// run.
TEST_P(MergeCases, GiveTheBytesAndConflicts) {
    const MergeCase& c = GetParam();
    const MergeResult result = Merge3(c.base, c.ours, c.theirs);
    EXPECT_EQ(result.bytes, c.expected);
    EXPECT_EQ(KeysOf(result), c.conflicts);
}

// The generator puts the row's name in place of GoogleTest's running number, so a single row can
// be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Merge3, MergeCases, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Merge3, NothingChanged_GivesOursByteForByte) {
    // Every shape of OURS the reader accepts comes back as it was, whatever
    // BASE and THEIRS look like, when they hold the same records.
    const std::string ours = "/ header\r\n\r\n\tA#  one\r\ntwo#\r\n#orphan#\nB\r#x# C#y#/c\n\nD#";
    // The records of ours in plain form: the blanks before "one" are gone, CR LF inside the value
    // is LF, the CR after B is dropped and the open last D# is written D##. The orphan value has
    // no key and is left out here, yet must survive in the result.
    const std::string same = "A#one\ntwo#\nB#x#\nC#y#\nD##\n";
    // Base equals theirs, so theirs brings no change to apply.
    EXPECT_EQ(Merge3(same, ours, same).bytes, ours);
    // With an empty base both sides added the same records, which must be taken once and not as
    // conflicts.
    EXPECT_EQ(Merge3("", ours, ours).bytes, ours);
}

TEST(Merge3, Conflicts_NameTheLineOfTheFenceAndTheLinesOfKeysHeldTwice) {
    // N comes in above B: the fence stands a line lower than B did in OURS.
    const MergeResult result =
        Merge3("/ c\nA#1#\nB#2#\n", "/ c\nA#1#\nB#o#\n", "/ c\nA#1#\nN#n#\nB#t#\nB#u#\nX#x#\n");
    ASSERT_EQ(KeysOf(result), (std::vector<std::string>{"B"}));
    EXPECT_EQ(result.conflicts[0].line, 4u);
    EXPECT_EQ(result.bytes.substr(0, result.bytes.find("<<<<<<<")), "/ c\nA#1#\nN#n#\n");
    // Only theirs has B twice, so base and ours get no entry.
    ASSERT_EQ(result.conflicts[0].heldTwice.size(), 1u);
    EXPECT_EQ(result.conflicts[0].heldTwice[0].side, merge3::Side::Theirs);
    EXPECT_EQ(result.conflicts[0].heldTwice[0].lines, (std::vector<std::size_t>{4, 5}));

    // A key OURS lacks is named at the line where its conflict went in.
    const MergeResult deleted = Merge3("A#1#\nB#2#\nC#3#\n", "A#1#\nC#3#\n", "A#1#\nB#t#\nC#3#\n");
    ASSERT_EQ(deleted.conflicts.size(), 1u);
    EXPECT_EQ(deleted.conflicts[0].line, 2u);
}

TEST(Merge3, MarkerSizeAndLabels_AsGiven) {
    merge3::MergeOptions options;
    // The size holds for all four markers. Labels follow after one space, and the row of equals
    // signs has none.
    options.markerSize = 9;
    options.oursLabel = "HEAD";
    options.baseLabel = "merged common ancestors";
    options.theirsLabel = "topic";
    EXPECT_EQ(Merge3("K#b#\n", "K#o#\n", "K#t#\n", options).bytes,
              "<<<<<<<<< HEAD\nK#o#\n||||||||| merged common ancestors\nK#b#\n=========\nK#t#\n"
              ">>>>>>>>> topic\n");
}

TEST(Merge3, MergeStyle_ShowsNoBase) {
    merge3::MergeOptions options;
    // Both the ||||||| line and the base record below it disappear, not just the record.
    options.baseSection = false;
    EXPECT_EQ(Merge3("K#b#\n", "K#o#\n", "K#t#\n", options).bytes,
              "<<<<<<< ours\nK#o#\n=======\nK#t#\n>>>>>>> theirs\n");
    // A was added alike by both sides and X by theirs alone, so nothing conflicts and no marker is
    // written. X has no record before it in theirs and goes to the top.
    const MergeResult added = Merge3("", "A#1#\n", "X#x#\nA#1#\n", options);
    EXPECT_EQ(added.bytes, "X#x#\nA#1#\n");
}

// Letters in a Windows code page are read as the user's locale gives it.
class Encodings : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied into a string before setenv, since a change to the environment may
        // invalidate the pointer getenv returned.
        if (const char* all = std::getenv("LC_ALL"))
            saved_ = all;
        ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
    }
    // A variable that was not set is removed again, as setting it to an empty string would be a
    // different state for later tests.
    void TearDown() override {
        if (saved_)
            ::setenv("LC_ALL", saved_->c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }

private:
    // Empty means LC_ALL was not set, which differs from set to an empty string.
    std::optional<std::string> saved_;
};

// The same two words in two encodings: six letters take six bytes in Windows-1251 and twelve in
// UTF-8. Tests build their tables from these pairs, so each pair must keep spelling the same word.
const std::string Privet1251 = "\xcf\xf0\xe8\xe2\xe5\xf2", Da1251 = "\xc4\xe0";
const std::string PrivetUtf8 = "Привет", DaUtf8 = "Да";

// An encoding change counts as a change by one side, like a line end change, so it must not turn K
// into a conflict. In the last merge ours changed only the encoding and theirs only the line ends,
// besides adding L: the result has UTF-8 letters and LF.
TEST_F(Encodings, OneSideMovedToUtf8_TheOthersLettersFollow) {
    const std::string base = "K#" + Privet1251 + "#\r\n";
    // THEIRS moved the table to UTF-8, OURS added a key in Windows-1251.
    EXPECT_EQ(Merge3(base, base + "N#" + Da1251 + "#\r\n", "K#" + PrivetUtf8 + "#\r\n").bytes,
              "K#" + PrivetUtf8 + "#\r\nN#" + DaUtf8 + "#\r\n");
    // OURS moved it, THEIRS changed a value in the old encoding.
    EXPECT_EQ(Merge3(base, "K#" + PrivetUtf8 + "#\r\n", "K#" + Da1251 + "#\r\n").bytes,
              "K#" + DaUtf8 + "#\r\n");
    // One side's encoding and the other's line ends both stand.
    EXPECT_EQ(Merge3(base, "K#" + PrivetUtf8 + "#\r\n", "K#" + Privet1251 + "#\nL#l#\n").bytes,
              "K#" + PrivetUtf8 + "#\nL#l#\n");
}

TEST_F(Encodings, WhatTheFilesCannotAgreeOn_IsAConflictOfTheFile) {
    // In the first case theirs moved the table to Windows-1251, so the check mark that ours added
    // would have to be converted and cannot be. In the second the base holds ASCII only, and each
    // side brought in letters of a different encoding, so neither is the one that merely stayed
    // behind.
    struct Case {
        const char* name;
        std::string base, ours, theirs, why;
    } cases[] = {
        {"letters the code page lacks", "K#" + PrivetUtf8 + "#\n",
         "K#" + PrivetUtf8 + "#\nC#\xe2\x9c\x93#\n", "K#" + Privet1251 + "#\n",
         "ours line 2 holds a letter Windows-1251 lacks (U+2713)"},
        {"both added letters, in two encodings", "K#k#\n", "K#" + PrivetUtf8 + "#\n",
         "K#k#\nL#" + Da1251 + "#\n", "ours and theirs changed the encoding differently"},
    };
    for (const Case& c : cases) {
        const MergeResult result = Merge3(c.base, c.ours, c.theirs);
        // The message is compared whole, including the line number in ours and the code point. The
        // bytes stay empty, so there is no half-converted table to write out.
        EXPECT_EQ(result.fileConflict, c.why) << c.name;
        EXPECT_TRUE(result.bytes.empty()) << c.name;
    }
}

} // namespace
