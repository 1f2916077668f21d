// The driver and git-resolve where a merge by key must give way: files that
// are no tables, names that look like options or patterns, a work tree in
// another form than git's objects, conflicts of a file's existence, markers
// of another size, the conflict style, whole-file changes, and a clone
// where resmerge cannot be run. Each in a real repository.

#include "tests/cli/GitRepository.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using resmerge_test::Repository;
using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::ProcessOptions;
using testing_support::ProcessResult;
using testing_support::ReadBytes;

namespace fs = std::filesystem;

namespace {

// The README's set-up of the driver, word for word.
const std::string ReadmeDriver =
    "if command -v resmerge >/dev/null; then resmerge merge-driver -- %O %A %B %L %P; "
    "else git merge-file --marker-size=%L -L ours -L base -L theirs %A %O %B; fi";
// A pattern with a slash is matched against the whole path, and the star does not cross a slash:
// lang/fr.txt is routed, CMakeLists.txt at the root is not.
const std::string ReadmePattern = "lang/*.txt";

// resmerge found on PATH, as an installed one is.
ProcessOptions WithResmergeOnPath() {
    // The README's driver calls resmerge by its bare name, so the shell must find it on PATH. The
    // folder of the program under test goes first, which lets it win over one installed on the
    // machine. The rest of PATH stays, since the driver's line needs other programs too.
    ProcessOptions options;
    const std::string program = std::getenv("RESMERGE");
    const char* path = std::getenv("PATH");
    options.set.push_back("PATH=" + fs::path(program).parent_path().string() + ":" +
                          (path ? path : ""));
    return options;
}

// Files on main (OURS) and on topic (THEIRS) from a common commit.
struct Side {
    const char* file;
    std::string base, ours, theirs;
};

// Each file gets a commit of its own on each side, so a rebase of topic replays the files one by
// one in the order of the list. The base versions are all committed before the branch is made.
void Prepare(Repository& repo, const std::vector<Side>& files) {
    for (const Side& f : files)
        repo.Commit(f.file, f.base, "base");
    repo.MustGit({"checkout", "-q", "-b", "topic"});
    for (const Side& f : files)
        repo.Commit(f.file, f.theirs, "theirs");
    repo.MustGit({"checkout", "-q", "main"});
    for (const Side& f : files)
        repo.Commit(f.file, f.ours, "ours");
}

// In the first two files the sides change lines that lie apart, so git's line merge is clean. In
// the table both sides add at the end, which conflicts by lines. The table has to stay last: a
// rebase without the driver stops at its commit, and by then the other two files are replayed and
// can be compared.
const std::vector<Side> NonTables = {
    {"CMakeLists.txt",
     "cmake_minimum_required(VERSION 3.16)\n# the program\nproject(demo)\n"
     "add_executable(demo main.cpp)\n",
     "cmake_minimum_required(VERSION 3.16)\n# the program\nproject(demo)\n"
     "add_executable(demo main.cpp util.cpp)\n",
     "cmake_minimum_required(VERSION 3.20)\n# the program\nproject(demo)\n"
     "add_executable(demo main.cpp)\n"},
    {"requirements.txt", "polib==1.2.0\nrequests==2.31.0\nlxml==4.9.0\nsix==1.16.0\n",
     "polib==1.2.0\nrequests==2.31.0\nlxml==4.9.0\nsix==1.17.0\n",
     "polib==1.6.0\nrequests==2.31.0\nlxml==4.9.0\nsix==1.16.0\n"},
    {"lang/fr.txt", "A#1#\n", "A#1#\nO#o#\n", "A#1#\nT#t#\n"},
};

// merge, or a rebase of topic onto main (git pull --rebase does one).
ProcessResult Integrate(Repository& repo, bool rebase, const ProcessOptions& options = {}) {
    // Main is the driver's OURS both ways. A merge runs on main; a rebase checks out topic but
    // replays its commits on top of main. One expected order of additions, T before O, therefore
    // serves both.
    if (!rebase)
        return repo.Git({"merge", "-q", "--no-edit", "topic"}, options);
    repo.MustGit({"checkout", "-q", "topic"});
    return repo.Git({"rebase", "-q", "main"}, options);
}

class NonTablesRouted : public ::testing::TestWithParam<std::tuple<const char*, bool>> {};

// Two repositories get the same commits, and the one without the driver supplies the expected
// bytes. Its own result status is not checked, because its table does conflict.
TEST_P(NonTablesRouted, MergeExactlyAsGitDoesWithoutTheDriver) {
    const auto& [pattern, rebase] = GetParam();
    Repository plain, driven;
    Prepare(plain, NonTables);
    Integrate(plain, rebase);
    driven.ConfigureDriverLine(ReadmeDriver, pattern);
    Prepare(driven, NonTables);
    const ProcessResult r = Integrate(driven, rebase, WithResmergeOnPath());
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    for (const char* file : {"CMakeLists.txt", "requirements.txt"})
        EXPECT_EQ(driven.Read(file), plain.Read(file)) << file;
    // Equality with the other repository would also hold if both had lost a change, so one line
    // from theirs is checked by itself, and below it a line starting with #, the sign that
    // delimits values in a table.
    EXPECT_THAT(driven.Read("requirements.txt"), HasSubstr("polib==1.6.0\n"));
    EXPECT_THAT(driven.Read("CMakeLists.txt"), HasSubstr("\n# the program\n"));
    // The table itself is merged by key, where git's lines conflict.
    EXPECT_EQ(driven.Read("lang/fr.txt"), "A#1#\nT#t#\nO#o#\n");
    if (std::string(pattern) == "*.txt") {
        EXPECT_THAT(r.err, HasSubstr("CMakeLists.txt: base is no table: line 1 holds a key with a "
                                     "blank, a line break or a control character, so it cannot "
                                     "be merged by key: merged by lines with git merge-file"));
    } else {
        EXPECT_THAT(r.err, Not(HasSubstr("CMakeLists.txt")));
    }
}

// Two patterns by merge and rebase: four runs.
INSTANTIATE_TEST_SUITE_P(Git, NonTablesRouted,
                         ::testing::Combine(::testing::Values("*.txt", "lang/*.txt"),
                                            ::testing::Bool()));

TEST(GitSafety, TableWhosePathStartsWithADash_IsMergedByKey) {
    // The name reaches the driver as %P. The README's line puts -- before the operands, the bare
    // one does not, and both must take "-fr.txt" as a path and not as an option.
    for (const bool readme : {false, true}) {
        Repository repo;
        if (readme)
            repo.ConfigureDriverLine(ReadmeDriver, "*.txt");
        else
            repo.ConfigureDriver(); // without "--": the operands still are operands
        Prepare(repo, {{"-fr.txt", "A#1#\n", "A#1#\nO#o#\n", "A#1#\nT#t#\n"}});
        const ProcessResult r =
            repo.Git({"merge", "-q", "--no-edit", "topic"}, WithResmergeOnPath());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(repo.Read("-fr.txt"), "A#1#\nT#t#\nO#o#\n") << (readme ? "README" : "bare");
    }
}

TEST(GitSafety, GitResolve_TakesANameAsItIsNotAsAPattern) {
    Repository repo;
    // Read as a pattern, fr[1].txt matches fr1.txt, as [1] stands for the character 1. Both files
    // are left in conflict, so a name taken as a pattern would show in the other one.
    Prepare(repo, {{"fr[1].txt", "A#1#\n", "A#1#\nO#o#\n", "A#1#\nT#t#\n"},
                   {"fr1.txt", "B#1#\n", "B#1#\nO#o#\n", "B#1#\nT#t#\n"}});
    ASSERT_EQ(repo.Git({"merge", "-q", "--no-edit", "topic"}).status, 1);
    const std::string other = repo.Read("fr1.txt");
    const ProcessResult r = repo.Resmerge({"git-resolve", "--add", "fr[1].txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(repo.Read("fr[1].txt"), "A#1#\nT#t#\nO#o#\n");
    EXPECT_EQ(repo.Read("fr1.txt"), other);
    // The filter U lists unmerged files: fr1.txt must still be one, and fr[1].txt no longer.
    EXPECT_EQ(repo.Git({"diff", "--name-only", "--diff-filter=U"}).out, "fr1.txt\n");
}

// git-resolve writes what git would check out, and git add gives it back.
struct WorkTreeCase {
    // The three versions and merged are in the work tree's form, while stored is what git's
    // objects hold after its conversion. In the rows these differ in line ends or in encoding. The
    // conversion comes from attributes, from autocrlf, or from neither if a row leaves both unset.
    const char* name;
    const char* attributes;
    const char* autocrlf;
    std::string base, ours, theirs; // as the work tree holds them
    std::string merged;
    std::string stored; // the merge as git keeps it
};

// The same word that the last row below expects as UTF-8 in git's objects, here one byte a letter.
// It must be defined before the rows, which copy it at start-up.
const std::string Privet1251 = "\xcf\xf0\xe8\xe2\xe5\xf2";

const WorkTreeCase WorkTreeCases[] = {
    {"EolCrLf", "*.txt eol=crlf\n", "false", "A#1#\r\n", "A#1#\r\nO#o#\r\n", "A#1#\r\nT#t#\r\n",
     "A#1#\r\nT#t#\r\nO#o#\r\n", "A#1#\nT#t#\nO#o#\n"},
    {"AutoCrLf", "", "true", "A#1#\r\n", "A#1#\r\nO#o#\r\n", "A#1#\r\nT#t#\r\n",
     "A#1#\r\nT#t#\r\nO#o#\r\n", "A#1#\nT#t#\nO#o#\n"},
    {"WorkingTreeEncoding", "*.txt working-tree-encoding=CP1251\n", "false",
     "K#" + Privet1251 + "#\n", "K#" + Privet1251 + "#\nO#o#\n", "K#" + Privet1251 + "#\nT#t#\n",
     "K#" + Privet1251 + "#\nT#t#\nO#o#\n", "K#Привет#\nT#t#\nO#o#\n"},
};

class WorkTreeForm : public ::testing::TestWithParam<WorkTreeCase> {};

TEST_P(WorkTreeForm, GitResolve_WritesWhatGitWouldCheckOut) {
    const WorkTreeCase& c = GetParam();
    Repository repo(c.autocrlf);
    // The attributes have to be committed before the tables, or git would store the table's bytes
    // unconverted. A row without attributes skips the commit and relies on autocrlf alone.
    if (*c.attributes)
        repo.Commit(".gitattributes", c.attributes, "attributes");
    Prepare(repo, {{"fr.txt", c.base, c.ours, c.theirs}});
    ASSERT_EQ(repo.Git({"merge", "-q", "--no-edit", "topic"}).status, 1);
    const ProcessResult r = repo.Resmerge({"git-resolve", "--add", "fr.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(repo.Read("fr.txt"), c.merged);
    // ":fr.txt" names the entry at stage 0, which a file in conflict does not have. The test thus
    // shows both that the table is resolved and that git add converted it: CRLF in the work tree,
    // LF here.
    EXPECT_EQ(repo.Git({"show", ":fr.txt"}).out, c.stored);
    // M in the first column means the index differs from HEAD; the blank in the second means the
    // work tree agrees with the index. Bytes in the wrong form would show up in that second
    // column.
    EXPECT_EQ(repo.Git({"status", "--porcelain", "--", "fr.txt"}).out, "M  fr.txt\n");
}

INSTANTIATE_TEST_SUITE_P(Git, WorkTreeForm, ::testing::ValuesIn(WorkTreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

void PrintTo(const WorkTreeCase& c, std::ostream* out) {
    *out << c.name;
}

// What git-resolve leaves alone: it tells, writes nothing and stages nothing.
void ExpectLeftAsGitLeftIt(Repository& repo, const std::string& file, const std::string& why) {
    // The state is taken before the run and compared after it, since what git leaves differs from
    // case to case: a file, a link or nothing at all.
    const std::string unmerged = repo.Git({"ls-files", "-u"}).out;
    // symlink_status looks at the link itself. A link whose target is missing, as link.txt is
    // after the merge, would count as absent with a plain exists.
    const bool existed = fs::exists(fs::symlink_status(repo.Path() / file));
    // A link's bytes are not read, because reading follows it to the target.
    const std::string before =
        existed && !fs::is_symlink(repo.Path() / file) ? repo.Read(file) : "";
    const ProcessResult r = repo.Resmerge({"git-resolve", "--add", file});
    // Status 1, as for conflicts that remain: the user still has something to decide.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_THAT(r.err, HasSubstr(file + ": " + why + ": left as git left it, for you to decide"));
    EXPECT_EQ(repo.Git({"ls-files", "-u"}).out, unmerged);
    EXPECT_EQ(fs::exists(fs::symlink_status(repo.Path() / file)), existed);
    if (existed && !fs::is_symlink(repo.Path() / file)) {
        EXPECT_EQ(repo.Read(file), before);
    }
}

// A file one side deleted or renamed while the other changed or renamed it:
// no three versions to merge by key.
TEST(GitSafety, ExistenceConflicts_AreLeftToTheUser) {
    using Step = std::function<void(Repository&)>;
    // theirs runs on topic and ours on main, both from the same base commit. After modify/delete
    // the index has a base and a theirs version of fr.txt but none of ours. After rename/rename it
    // has just the base under that name, and the file is gone from the work tree.
    const struct {
        const char* name;
        Step theirs, ours;
        const char* why;
    } cases[] = {
        {"modify/delete",
         [](Repository& r) { r.Commit("fr.txt", "A#1#\nB#2#\nC#3#\nT#t#\n", "theirs"); },
         [](Repository& r) {
             r.MustGit({"rm", "-q", "fr.txt"});
             r.MustGit({"commit", "-q", "-m", "ours deletes"});
         },
         "ours deleted or renamed it, theirs changed it"},
        {"rename/rename",
         [](Repository& r) {
             r.MustGit({"mv", "fr.txt", "b.txt"});
             r.MustGit({"commit", "-q", "-m", "theirs renames"});
         },
         [](Repository& r) {
             r.MustGit({"mv", "fr.txt", "a.txt"});
             r.MustGit({"commit", "-q", "-m", "ours renames"});
         },
         "neither side has it (deleted or renamed on both)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Repository repo;
        repo.Commit("fr.txt", "A#1#\nB#2#\nC#3#\n", "base");
        repo.MustGit({"checkout", "-q", "-b", "topic"});
        c.theirs(repo);
        repo.MustGit({"checkout", "-q", "main"});
        c.ours(repo);
        ASSERT_EQ(repo.Git({"merge", "-q", "--no-edit", "topic"}).status, 1);
        ExpectLeftAsGitLeftIt(repo, "fr.txt", c.why);
    }
}

TEST(GitSafety, SymbolicLinkConflict_IsLeftToTheUser_AndItsTargetUntouched) {
    Repository repo;
    repo.Commit("fr.txt", "A#1#\n", "table");
    // The base link leads to a real table, so a program that followed links would find something
    // it could merge. The sides then point it to y.txt and x.txt, which do not exist.
    fs::create_symlink("fr.txt", repo.Path() / "link.txt");
    repo.MustGit({"add", "link.txt"});
    repo.MustGit({"commit", "-q", "-m", "link"});
    repo.MustGit({"checkout", "-q", "-b", "topic"});
    // remove deletes the link, not the table it points to.
    fs::remove(repo.Path() / "link.txt");
    fs::create_symlink("y.txt", repo.Path() / "link.txt");
    repo.MustGit({"commit", "-q", "-am", "theirs"});
    repo.MustGit({"checkout", "-q", "main"});
    fs::remove(repo.Path() / "link.txt");
    fs::create_symlink("x.txt", repo.Path() / "link.txt");
    repo.MustGit({"commit", "-q", "-am", "ours"});
    ASSERT_EQ(repo.Git({"merge", "-q", "--no-edit", "topic"}).status, 1);
    ExpectLeftAsGitLeftIt(repo, "link.txt", "it is a symbolic link in base (mode 120000)");
    EXPECT_EQ(repo.Read("fr.txt"), "A#1#\n");
}

TEST(GitSafety, MarkersOfTheSizeInForce_SendTheTableToGitsLines) {
    // Neither size is git's usual 7, so a check for seven characters would miss these markers. The
    // size reaches the driver as %L.
    for (const int size : {3, 12}) {
        SCOPED_TRACE(size);
        Repository repo;
        repo.ConfigureDriver("*.txt conflict-marker-size=" + std::to_string(size));
        // A merge left unresolved inside a value of several lines: the keys
        // still read as keys.
        const auto marker = [size](char c) {
            return std::string(static_cast<std::size_t>(size), c);
        };
        const std::string unresolved = "M#first\n" + marker('<') + " ours\nsecond\n" + marker('=') +
                                       "\nzweite\n" + marker('>') + " theirs\nthird#\n";
        // The marker block is inside the value of the single key M, so the text reads as a table
        // and the markers alone make the driver give way. Ours appends O and theirs puts T in
        // front, which git's lines merge without conflict.
        Prepare(repo, {{"fr.txt", unresolved, unresolved + "O#o#\n", "T#t#\n" + unresolved}});
        const ProcessResult r = repo.Git({"merge", "-q", "--no-edit", "topic"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_THAT(r.err, HasSubstr("fr.txt: base holds a conflict marker at line 2, so it "
                                     "cannot be merged by key: merged by lines with git "
                                     "merge-file"));
        EXPECT_EQ(repo.Read("fr.txt"), "T#t#\n" + unresolved + "O#o#\n");
    }
}

TEST(GitSafety, ConflictStyle_IsGits) {
    const struct {
        const char* style; // "": not set, git's "merge"
        bool base;
    } cases[] = {{"", false}, {"merge", false}, {"diff3", true}, {"zdiff3", true}};
    for (const auto& c : cases) {
        Repository repo;
        repo.ConfigureDriver();
        // The constructor of Repository sets diff3, so the case without a style has to unset it to
        // meet git's default.
        if (*c.style)
            repo.MustGit({"config", "merge.conflictStyle", c.style});
        else
            repo.MustGit({"config", "--unset", "merge.conflictStyle"});
        Prepare(repo, {{"fr.txt", "A#1#\nB#2#\n", "A#1#\nB#deux#\n", "A#1#\nB#zwei#\n"}});
        EXPECT_EQ(repo.Git({"merge", "-q", "--no-edit", "topic"}).status, 1);
        // The base section is expected for diff3 and zdiff3 and must be missing otherwise. zdiff3
        // looks like diff3 here, since the two sides of the conflict have no lines in common to
        // move out of it.
        EXPECT_EQ(repo.Read("fr.txt"), std::string("A#1#\n<<<<<<< ours\nB#deux#\n") +
                                           (c.base ? "||||||| base\nB#2#\n" : "") +
                                           "=======\nB#zwei#\n>>>>>>> theirs\n")
            << c.style;
    }
}

TEST(GitSafety, ConflictLine_IsThatOfTheFenceInTheFileWritten) {
    Repository repo;
    repo.ConfigureDriver();
    Prepare(repo, {{"fr.txt", "A#1#\nB#2#\n", "A#1#\nB#deux#\n", "A#1#\nM#m#\nN#n#\nB#zwei#\n"}});
    const ProcessResult r = repo.Git({"merge", "-q", "--no-edit", "topic"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("fr.txt:4: conflict: B"));
    // The three lines ahead of the fence have 5 bytes each, 15 in all.
    EXPECT_EQ(repo.Read("fr.txt").substr(0, 15), "A#1#\nM#m#\nN#n#\n");
}

TEST(GitSafety, LineEndsOrEncodingChangedByOneSide_AreTheMerges) {
    const std::string privetUtf8 = "Привет";
    // One side converts the whole table, the other adds a key in the old form. The merge must take
    // the new form for the added key as well: O#o# loses its CR in the first case, and the letters
    // of O are re-encoded in the second.
    const struct {
        const char* name;
        Side table;
        std::string merged;
    } cases[] = {
        {"theirs moved to LF",
         {"fr.txt", "A#1#\r\nB#2#\r\n", "A#1#\r\nB#2#\r\nO#o#\r\n", "A#1#\nB#2#\n"},
         "A#1#\nB#2#\nO#o#\n"},
        {"theirs moved to UTF-8",
         {"fr.txt", "K#" + Privet1251 + "#\n", "K#" + Privet1251 + "#\nO#\xc4\xe0#\n",
          "K#" + privetUtf8 + "#\n"},
         "K#" + privetUtf8 + "#\nO#Да#\n"},
    };
    for (const auto& c : cases) {
        Repository repo;
        repo.ConfigureDriver();
        Prepare(repo, {c.table});
        ProcessOptions russian;
        // The old table's bytes do not say which encoding they are in. The expected letters come
        // out if they are read as Windows-1251; read as Windows-1252, the same two bytes would
        // give "Äà".
        russian.set.push_back("LC_ALL=ru_RU.UTF-8");
        const ProcessResult r = repo.Git({"merge", "-q", "--no-edit", "topic"}, russian);
        EXPECT_EQ(r.status, 0) << c.name << r.err;
        EXPECT_EQ(repo.Read("fr.txt"), c.merged) << c.name;
    }
}

TEST(GitSafety, EncodingsChangedDifferently_AreGitsLinesToMerge) {
    // Both add letters to a table that had none: in UTF-8 and in Windows-1251.
    const Side table{"fr.txt", "A#1#\nB#2#\nC#3#\n", "A#1#\nB#2#\nC#3#\nO#Да#\n",
                     "A#1#\nB#\xc4\xe0#\nC#3#\n"};
    Repository plain, driven;
    // What git does alone is the measure, for the status as well as the bytes. No text in a single
    // encoding could hold both sides as they are, so the driver must hand the file to the line
    // merge and change nothing else.
    Prepare(plain, {table});
    const ProcessResult lines = plain.Git({"merge", "-q", "--no-edit", "topic"});
    driven.ConfigureDriver();
    Prepare(driven, {table});
    const ProcessResult r = driven.Git({"merge", "-q", "--no-edit", "topic"});
    EXPECT_THAT(r.err, HasSubstr("fr.txt: ours and theirs changed the encoding differently, so it "
                                 "cannot be merged by key: merged by lines with git merge-file"));
    EXPECT_EQ(r.status, lines.status);
    EXPECT_EQ(driven.Read("fr.txt"), plain.Read("fr.txt"));
}

TEST(GitSafety, CloneWithoutResmerge_GetsGitsLineMergeWithMarkers) {
    Repository repo;
    repo.ConfigureDriverLine(ReadmeDriver, ReadmePattern);
    Prepare(repo, {{"lang/fr.txt", "A#1#\n", "A#1#\nO#o#\n", "A#1#\nT#t#\n"}});
    ProcessOptions noPath;
    // With no folder on PATH, command -v finds no resmerge and the driver's line goes to its else
    // branch. Git itself is started by its full path, and it puts its own program folder on the
    // PATH of its children, so git merge-file is still found.
    noPath.set.push_back("PATH=");
    const ProcessResult r = repo.Git({"merge", "-q", "--no-edit", "topic"}, noPath);
    EXPECT_EQ(r.status, 1) << r.err;
    // The labels are those given by -L in the README's line. The base section is empty because
    // both sides add after A#1#, where the base has nothing.
    EXPECT_EQ(repo.Read("lang/fr.txt"),
              "A#1#\n<<<<<<< ours\nO#o#\n||||||| base\n=======\nT#t#\n>>>>>>> theirs\n");
}

TEST(GitSafety, Check_WarnsOfAnAttributeLineThatSendsNonTablesToTheDriver) {
    Repository repo;
    repo.Commit("lang/fr.txt", "A#1#\n", "table");
    repo.Commit(".gitattributes", "# tables\n*.txt merge=resmerge\nlang/*.txt merge=resmerge\n",
                "attributes");
    const ProcessResult r = repo.Resmerge({"check", "lang/fr.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole of standard error is compared, so a second warning would fail the test too. The
    // warning leaves the status at 0.
    EXPECT_EQ(r.err, "resmerge: .gitattributes:2: warning: '*.txt' sends CMakeLists.txt and "
                     "requirements.txt to the merge driver too: name the tables by their folder "
                     "or a naming convention (lang/*.txt)\n");
    // With the wide pattern gone the same check must be silent.
    repo.Commit(".gitattributes", "lang/*.txt merge=resmerge\n", "attributes");
    EXPECT_EQ(repo.Resmerge({"check", "lang/fr.txt"}).err, "");
}

} // namespace
