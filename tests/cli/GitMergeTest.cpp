// The merges by key in real git repositories: git merge and git rebase with
// the driver configured, and git-resolve after a merge without it. Each
// scenario checks the bytes git leaves in the work tree and the exit status.

#include "tests/cli/GitRepository.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using resmerge_test::Repository;
using ::testing::HasSubstr;
using testing_support::ProcessResult;

namespace {

struct Scenario {
    const char* name;
    std::string base, ours, theirs;
    std::string merged;        // what the merge by key leaves in the work tree
    bool conflicts = false;    // conflicts remain after the merge by key
    bool linesConflict = true; // git's line merge conflicts without the driver
    const char* report = "";   // a line the merge by key tells on standard error
};

// One table on main (OURS) and on a branch (THEIRS) from a common commit.
void Prepare(Repository& repo, const Scenario& s) {
    // The base commit is made before the branch, so it is the merge base of both sides. The last
    // checkout leaves main current: a later merge of topic takes s.ours as OURS and s.theirs as
    // THEIRS, and a swap here would turn round the order of additions that the rows expect.
    repo.Commit("fr.txt", s.base, "base");
    repo.MustGit({"checkout", "-q", "-b", "topic"});
    repo.Commit("fr.txt", s.theirs, "theirs");
    repo.MustGit({"checkout", "-q", "main"});
    repo.Commit("fr.txt", s.ours, "ours");
}

// A std::string and not a literal, so that + can join it to the literals in the rows. It has to
// stand before Scenarios: both are built at start-up in the order of their definitions, and the
// rows copy its value.
const std::string Fence = "<<<<<<< ours\r\n";

// Rows are filled by position; one that stops after merged expects a clean merge by key where
// git's lines conflict. For additions at the same place THEIRS come first: X from ours and Y from
// theirs after B give A, B, Y, X. Tests below take rows 0 and 4 by index, so a row inserted before
// those changes what they merge.
const Scenario Scenarios[] = {
    {"DisjointAdditionsAtTheSamePlace", "A#1#\r\nB#2#\r\n", "A#1#\r\nB#2#\r\nX#ours#\r\n",
     "A#1#\r\nB#2#\r\nY#theirs#\r\n", "A#1#\r\nB#2#\r\nY#theirs#\r\nX#ours#\r\n"},
    {"DisjointAdditionsInAnLfTable", "A#1#\nB#2#\n", "A#1#\nB#2#\nX#ours#\n",
     "A#1#\nB#2#\nY#theirs#\n", "A#1#\nB#2#\nY#theirs#\nX#ours#\n"},
    {"OneChangesTheOtherDeletes", "A#1#\r\nB#2#\r\nC#3#\r\n", "A#1#\r\nB#two#\r\nC#3#\r\n",
     "A#1#\r\nC#3#\r\n",
     "A#1#\r\n" + Fence + "B#two#\r\n||||||| base\r\nB#2#\r\n=======\r\n>>>>>>> theirs\r\nC#3#\r\n",
     true, true, "fr.txt:2: conflict: B"},
    {"BothChangeAlike", "A#1#\r\nB#2#\r\n", "A#1#\r\nB#deux#\r\n", "A#1#\r\nB#deux#\r\n",
     "A#1#\r\nB#deux#\r\n", false, false},
    {"BothChangeDifferently", "A#1#\r\nB#2#\r\n", "A#1#\r\nB#deux#\r\n", "A#1#\r\nB#zwei#\r\n",
     "A#1#\r\n" + Fence +
         "B#deux#\r\n||||||| base\r\nB#2#\r\n=======\r\nB#zwei#\r\n>>>>>>> theirs\r\n",
     true, true, "fr.txt:2: conflict: B"},
    {"MultiLineValueChangedBesideAChangedKey", "M#first\r\nsecond\r\nthird#\r\nN#1#\r\n",
     "M#first\r\nsecond\r\nthird#\r\nN#one#\r\n",
     "M#first\r\nsecond\r\nthird, changed#\r\nN#1#\r\n",
     "M#first\r\nsecond\r\nthird, changed#\r\nN#one#\r\n"},
    {"CommentsAndBlankLinesKept", "A#1#\r\nB#2#\r\n",
     "/ Menu texts\r\n\r\nA#1#\r\n\r\n/ Buttons\r\nB#2#\r\n", "A#1#\r\nB#Cancel#\r\n",
     "/ Menu texts\r\n\r\nA#1#\r\n\r\n/ Buttons\r\nB#Cancel#\r\n"},
    {"Windows1251Table", "K#\xcf\xf0\xe8\xe2\xe5\xf2#\r\nL#1#\r\n",
     "K#\xcf\xf0\xe8\xe2\xe5\xf2#\r\nL#\xc4\xe0#\r\n",
     "K#\xc7\xe4\xf0\xe0\xe2\xf1\xf2\xe2\xf3\xe9#\r\nL#1#\r\n",
     "K#\xc7\xe4\xf0\xe0\xe2\xf1\xf2\xe2\xf3\xe9#\r\nL#\xc4\xe0#\r\n"},
    {"KeyHeldTwice", "A#1#\r\nB#2#\r\n", "A#1#\r\nB#2#\r\nC#3#\r\n", "A#1#\r\nB#2#\r\nA#9#\r\n",
     Fence + "A#1#\r\n||||||| base\r\nA#1#\r\n=======\r\nA#1#\r\nA#9#\r\n>>>>>>> theirs\r\nB#2#\r\n"
             "C#3#\r\n",
     true, true, "fr.txt:1: conflict: A (held twice in theirs: lines 1 and 3)"},
};

class GitScenarios : public ::testing::TestWithParam<Scenario> {};

// Status 1 from the driver makes git record a conflict and exit with 1 itself, which is why one
// status is enough to check. In BothChangeAlike the two sides hold the same bytes, so git takes
// them without a merge of the file's content.
TEST_P(GitScenarios, MergeWithTheDriver_LeavesTheMergeByKey) {
    const Scenario& s = GetParam();
    Repository repo;
    repo.ConfigureDriver();
    Prepare(repo, s);
    const ProcessResult merge = repo.Git({"merge", "-q", "--no-edit", "topic"});
    EXPECT_EQ(merge.status, s.conflicts ? 1 : 0) << merge.err << merge.out;
    EXPECT_EQ(repo.Read("fr.txt"), s.merged);
    EXPECT_THAT(merge.err, HasSubstr(s.report));
}

// No driver is configured here, so git merges by lines first and leaves the three versions in its
// index. git-resolve must get from these to the same bytes that the driver test expects of the
// row.
TEST_P(GitScenarios, GitResolveAfterALineMerge_LeavesTheMergeByKey) {
    const Scenario& s = GetParam();
    Repository repo;
    Prepare(repo, s);
    const ProcessResult merge = repo.Git({"merge", "-q", "--no-edit", "topic"});
    ASSERT_EQ(merge.status, s.linesConflict ? 1 : 0) << merge.err << merge.out;
    if (!s.linesConflict)
        return; // git merged it alone: nothing is left to resolve
    const ProcessResult resolve = repo.Resmerge({"git-resolve", "--add", "fr.txt"});
    EXPECT_EQ(resolve.status, s.conflicts ? 1 : 0) << resolve.err;
    EXPECT_EQ(repo.Read("fr.txt"), s.merged);
    EXPECT_THAT(resolve.err, HasSubstr(s.report));
    // Resolved cleanly, the table is added; otherwise it stays conflicted.
    const ProcessResult unmerged = repo.Git({"ls-files", "-u", "--", "fr.txt"});
    // ls-files -u prints the entries at stages 1 to 3, so empty output means the index holds no
    // conflict of the table. KeyHeldTwice expects conflicts, so its entries must still be there in
    // spite of --add.
    EXPECT_EQ(unmerged.out.empty(), !s.conflicts) << unmerged.out;
}

// The names become part of the test names, so each must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Git, GitScenarios, ::testing::ValuesIn(Scenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// gtest finds this overload by the argument's type, and a failure then shows the row's name in
// place of its raw bytes.
void PrintTo(const Scenario& s, std::ostream* out) {
    *out << s.name;
}

TEST(GitMerge, WithoutTheDriver_AdditionsAtTheEndConflict) {
    Repository repo;
    Prepare(repo, Scenarios[0]);
    EXPECT_EQ(repo.Git({"merge", "-q", "--no-edit", "topic"}).status, 1);
    // HEAD is the label of git's own line merge; the driver writes "ours" there, so this also
    // shows that no driver took part.
    EXPECT_THAT(repo.Read("fr.txt"), HasSubstr("<<<<<<< HEAD"));
}

// In a rebase OURS is main with what was replayed so far, and THEIRS is the commit being replayed.
// For t1 the base is A, ours is A M and theirs is A T1, which gives A T1 M; t2 and t3 then add T2
// and T3 before M in the same way, and t3 brings A#uno#.
TEST(GitMerge, RebaseOfThreeCommits_WithTheDriver_Replays) {
    Repository repo;
    repo.ConfigureDriver();
    repo.Commit("fr.txt", "A#1#\r\n", "base");
    repo.MustGit({"checkout", "-q", "-b", "topic"});
    repo.Commit("fr.txt", "A#1#\r\nT1#one#\r\n", "t1");
    repo.Commit("fr.txt", "A#1#\r\nT1#one#\r\nT2#two#\r\n", "t2");
    repo.Commit("fr.txt", "A#uno#\r\nT1#one#\r\nT2#two#\r\nT3#three#\r\n", "t3");
    repo.MustGit({"checkout", "-q", "main"});
    repo.Commit("fr.txt", "A#1#\r\nM#main#\r\n", "main");
    repo.MustGit({"checkout", "-q", "topic"});
    const ProcessResult rebase = repo.Git({"rebase", "main"});
    ASSERT_EQ(rebase.status, 0) << rebase.err << rebase.out;
    EXPECT_EQ(repo.Read("fr.txt"), "A#uno#\r\nT1#one#\r\nT2#two#\r\nT3#three#\r\nM#main#\r\n");
    // main..topic counts the commits topic has beyond main: 3 means that none was dropped or
    // melted into another.
    EXPECT_EQ(repo.Git({"rev-list", "--count", "main..topic"}).out, "3\n");
}

TEST(GitMerge, TableCommittedWithMarkers_FallsBackToGitsLineMergeAndSaysWhy) {
    Repository repo;
    repo.ConfigureDriver();
    const std::string unresolved = "A#1#\n<<<<<<< HEAD\nB#2#\n=======\nB#3#\n>>>>>>> x\nC#3#\n";
    // Ours appends D#4# and theirs puts Z#0# in front, with the marker block unchanged between
    // them. The line merge therefore succeeds, and git exits with 0 although the table was not
    // merged by key.
    Scenario s{"Markers", unresolved, unresolved + "D#4#\n", "Z#0#\n" + unresolved, ""};
    Prepare(repo, s);
    const ProcessResult merge = repo.Git({"merge", "-q", "--no-edit", "topic"});
    EXPECT_EQ(merge.status, 0) << merge.err;
    EXPECT_THAT(merge.err, HasSubstr("fr.txt: base holds a conflict marker at line 2, so it cannot "
                                     "be merged by key: merged by lines with git merge-file"));
    EXPECT_EQ(repo.Read("fr.txt"), "Z#0#\n" + unresolved + "D#4#\n");
}

TEST(GitMerge, MarkerSizeFromGit_IsUsed) {
    Repository repo;
    // ConfigureDriver puts this text before merge=resmerge on one attribute line, so git hands 9
    // to the driver as %L. The four markers, the base one included, must then be nine characters
    // long.
    repo.ConfigureDriver("*.txt conflict-marker-size=9");
    Prepare(repo, Scenarios[4]);
    EXPECT_EQ(repo.Git({"merge", "-q", "--no-edit", "topic"}).status, 1);
    EXPECT_EQ(repo.Read("fr.txt"), "A#1#\r\n<<<<<<<<< ours\r\nB#deux#\r\n||||||||| base\r\nB#2#\r\n"
                                   "=========\r\nB#zwei#\r\n>>>>>>>>> theirs\r\n");
}

TEST(GitMerge, GitResolve_OfAFileWithoutConflict_IsTroubleAndLeavesIt) {
    Repository repo;
    repo.Commit("fr.txt", "A#1#\r\n", "base");
    const ProcessResult r = repo.Resmerge({"git-resolve", "fr.txt"});
    // 2 stands for trouble, apart from the 1 that tells of conflicts still in the table.
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("fr.txt: git's index holds no conflict of it; left as it is"));
    EXPECT_EQ(repo.Read("fr.txt"), "A#1#\r\n");
}

TEST(GitMerge, GitResolve_AMissingStage_IsAnEmptyTable) {
    // Both branches add the table: there is no base stage.
    Repository repo;
    // A first commit without the table gives the branches a common ancestor, so that the merge
    // runs and yet finds no base version of fr.txt.
    repo.Commit("other.txt", "", "root");
    repo.MustGit({"checkout", "-q", "-b", "topic"});
    repo.Commit("fr.txt", "A#1#\r\nT#t#\r\n", "theirs");
    repo.MustGit({"checkout", "-q", "main"});
    repo.Commit("fr.txt", "A#1#\r\nO#o#\r\n", "ours");
    EXPECT_EQ(repo.Git({"merge", "-q", "--no-edit", "topic"}).status, 1);
    const ProcessResult r = repo.Resmerge({"git-resolve", "--add", "fr.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    // With an empty base A#1# is an addition that both sides made alike, so it appears once; T and
    // O are additions of one side each, theirs first.
    EXPECT_EQ(repo.Read("fr.txt"), "A#1#\r\nT#t#\r\nO#o#\r\n");
    EXPECT_EQ(repo.Git({"diff", "--cached", "--name-only"}).out, "fr.txt\n");
}

} // namespace
