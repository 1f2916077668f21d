#include "commands/Commands.h"
#include "tests/support/FakeCommands.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs resmerge with these argument bytes, in `cwd`, and collects both
// streams through files, so no pipe can fill up and every byte is kept.
Result Resmerge(const std::vector<std::string>& args, const fs::path& cwd) {
    const char* given = std::getenv("RESMERGE");
    if (given == nullptr) {
        ADD_FAILURE() << "RESMERGE is not set; run this test through CTest";
        return {};
    }
    // The child starts in `cwd`: a relative path would point elsewhere there.
    const std::string program = fs::absolute(given).string();
    TempDir streams;
    const fs::path outFile = streams / "stdout";
    const fs::path errFile = streams / "stderr";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return {};
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Result result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = ReadBytes(outFile);
    result.err = ReadBytes(errFile);
    return result;
}

std::string Generated(int count, const std::string& prefix) {
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += prefix + std::to_string(i) + "#v" + std::to_string(i) + "#\r\n";
    return bytes;
}

class ResmergeCli : public ::testing::Test {
protected:
    fs::path File(const std::string& name, const std::string& bytes) {
        WriteBytes(dir / name, bytes);
        return dir / name;
    }
    Result Run(const std::vector<std::string>& args) { return Resmerge(args, dir.Path()); }
    // Names of the files in the working folder, to prove nothing else appeared.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
};

// ---- merge ----

TEST_F(ResmergeCli, Merge_PrintsTheLogAndWritesBaseThenTheNewKeysOfEachFile) {
    File("base table.txt", "/ header\r\nA#1#\r\nB#2#\r\n");
    File("más.txt", "B#theirs#\r\nC#3#\r\nC#again#\r\n");
    File("more2.txt", "D##\nA#x#");
    const Result r = Run({"merge", "base table.txt", "más.txt", "more2.txt", "-o", "out.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Clear complete\n1\n2\n\nMerging: \n+++ 3\nMerging: \n+++ \n");
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "A#1#\r\nB#2#\r\nC#3#\r\nD##\r\n");
}

TEST_F(ResmergeCli, Merge_OutputMayBeTheBase) {
    File("base.txt", "A#1#\r\n");
    File("more.txt", "A#2#\r\nB#3#\r\n");
    const Result r = Run({"merge", "base.txt", "more.txt", "-o", "base.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir / "base.txt"), "A#1#\r\nB#3#\r\n");
    EXPECT_THAT(Listing(), ::testing::ElementsAre("base.txt", "more.txt"));
}

TEST_F(ResmergeCli, Merge_Quiet_PrintsNothingButStillWrites) {
    File("base.txt", "A#1#\r\n");
    File("more.txt", "B#2#\r\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-q", "merge", "base.txt", "more.txt", "-o", "o1.txt"},
          std::vector<std::string>{"merge", "base.txt", "more.txt", "--quiet", "-o", "o2.txt"}}) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(ReadBytes(dir / "o1.txt"), "A#1#\r\nB#2#\r\n");
    EXPECT_EQ(ReadBytes(dir / "o2.txt"), "A#1#\r\nB#2#\r\n");
}

// The window's commands, driven in this process the way the window drives
// them, with every log line kept (a printed line is never taken back).
using testing_support::RecordedLines;
using testing_support::ScriptedPrompt;

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST_F(ResmergeCli, Merge_GivesTheSameBytesAndLogAsTheWindowsCommands) {
    using namespace std::string_literals;
    // Every corner of the format that a merge passes through: comments,
    // orphan values, keys repeated within and across files, CR, lone LF in a
    // value, NUL, bytes that are not UTF-8, a byte-order mark, letter case,
    // Ctrl-Z, an unterminated last value.
    const fs::path base =
        File("base.txt", "\xEF\xBB\xBFK1#one#\r\n/ comment\r\n#orphan#\nK2#two\nlines#"
                         "K1#again#  K\r3#c\rr#\r\nk1#lower#\r\n"s);
    const fs::path more1 =
        File("more1.txt", "K2#no#\r\nN\xFF#bin\x80value#\r\nN0#nul\0byte#\r\nN\xFF#dup#\r\n"s);
    const fs::path more2 = File("more2.txt", "  / lead\r\nZ#last\x1AK9#never#"s);
    const fs::path more3 = File("more3.txt", "Y#tail without end"s);

    const Result r =
        Run({"merge", "base.txt", "more1.txt", "more2.txt", "more3.txt", "-o", "cli.txt"});
    ASSERT_EQ(r.status, 0) << r.err;

    auto table = std::make_unique<EntryTable>();
    // Every line kept: a printed line is never taken back.
    RecordedLines keys, log;
    std::vector<std::string> printed;
    ScriptedPrompt openBase(base);
    commands::Clear(*table, keys, log);
    commands::Load(*table, keys, log, openBase);
    printed = log.lines;
    for (const fs::path& more : {more1, more2, more3}) {
        ScriptedPrompt open(more);
        log.lines.clear();
        commands::LoadAndMerge(*table, keys, log, open);
        printed.insert(printed.end(), log.lines.begin(), log.lines.end());
    }
    ScriptedPrompt save(dir / "window.txt");
    log.lines.clear();
    commands::Save(*table, log, save);
    printed.insert(printed.end(), log.lines.begin(), log.lines.end());

    EXPECT_EQ(ReadBytes(dir / "cli.txt"), ReadBytes(dir / "window.txt"));
    EXPECT_EQ(r.out, Joined(printed));
    EXPECT_EQ(table->EntryCount(), 9); // the fixture really merged something
}

TEST_F(ResmergeCli, Merge_InputThatCannotBeOpened_FailsAndLeavesTheOutputAlone) {
    File("base.txt", "A#1#\r\n");
    fs::create_directory(dir / "folder");
    struct Case {
        std::vector<std::string> inputs;
        std::string culprit;
    };
    for (const Case& c : {Case{{"missing.txt", "base.txt"}, "missing.txt"},
                          Case{{"base.txt", "missing.txt"}, "missing.txt"},
                          Case{{"base.txt", "base.txt", "folder"}, "folder"}}) {
        File("out.txt", "OLD#kept#\r\n");
        std::vector<std::string> args{"merge"};
        args.insert(args.end(), c.inputs.begin(), c.inputs.end());
        args.insert(args.end(), {"-o", "out.txt"});
        const Result r = Run(args);
        EXPECT_EQ(r.status, 1) << c.culprit;
        EXPECT_THAT(r.err, StartsWith("resmerge: " + c.culprit + ": cannot open for reading: "));
        EXPECT_THAT(r.err, HasSubstr("out.txt was not written"));
        EXPECT_THAT(r.out, HasSubstr("Cannot open input file: " + c.culprit + "\n"));
        EXPECT_EQ(ReadBytes(dir / "out.txt"), "OLD#kept#\r\n");
    }
    const Result r = Run({"merge", "missing.txt", "-o", "out.txt"});
    EXPECT_THAT(r.err, HasSubstr("No such file or directory"));
}

TEST_F(ResmergeCli, Merge_RecordsThatFindNoRoom_FailTheMergeAndWriteNothing) {
    File("base.txt", Generated(EntryTable::MaxEntries - 2, "K"));
    File("more.txt", "N1#a#N2#b#N3#c#N4#d#N5#e#");
    File("out.txt", "OLD#kept#\r\n");
    const Result r = Run({"-q", "merge", "base.txt", "more.txt", "-o", "out.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "resmerge: more.txt: 3 records were not stored: the table holds at most "
                     "10000 entries; out.txt was not written\n");
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "OLD#kept#\r\n");

    // Asked for, what fits is written and the rest still counted.
    const Result allowed =
        Run({"-q", "merge", "--allow-full", "base.txt", "more.txt", "-o", "out.txt"});
    EXPECT_EQ(allowed.status, 0);
    EXPECT_EQ(allowed.err, "resmerge: more.txt: 3 records were not stored: the table holds at "
                           "most 10000 entries\n");
    EXPECT_EQ(ReadBytes(dir / "out.txt"),
              Generated(EntryTable::MaxEntries - 2, "K") + "N1#a#\r\nN2#b#\r\n");

    // Exactly full needs no leave.
    File("out.txt", "OLD#kept#\r\n");
    File("three.txt", "N1#a#N2#b#N1#dup#");
    EXPECT_EQ(Run({"-q", "merge", "base.txt", "three.txt", "-o", "out.txt"}).status, 0);
    EXPECT_EQ(ReadBytes(dir / "out.txt"),
              Generated(EntryTable::MaxEntries - 2, "K") + "N1#a#\r\nN2#b#\r\n");
}

TEST_F(ResmergeCli, Merge_OutputThatCannotBeWritten_FailsNamingItAndCreatesNothing) {
    File("base.txt", "A#1#\r\n");
    fs::create_directory(dir / "folder");
    for (const std::string out : {"no-such-folder/out.txt", "folder"}) {
        const Result r = Run({"merge", "base.txt", "-o", out});
        EXPECT_EQ(r.status, 1) << out;
        EXPECT_THAT(r.err, StartsWith("resmerge: " + out + ": cannot open for writing: "));
        EXPECT_THAT(r.out, HasSubstr("Cannot open output file: " + out + "\n"));
    }
    EXPECT_THAT(Listing(), ::testing::ElementsAre("base.txt", "folder"));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST_F(ResmergeCli, FileNameNotValidUtf8_IsOpenedAndWrittenByItsOwnBytes) {
    // The name is the argument's bytes: no look-alike file is read or made.
    const std::string odd = "odd\xFF.txt";
    File(odd, "A#1#\r\n");
    const Result merged = Run({"-q", "merge", odd, "-o", "out.txt"});
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "A#1#\r\n");
    EXPECT_THAT(Listing(), ::testing::ElementsAre(odd, "out.txt"));

    // The output too: written under exactly its bytes.
    const std::string oddOut = "out\xFF.txt";
    const Result written = Run({"-q", "merge", odd, "-o", oddOut});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(ReadBytes(dir / oddOut), "A#1#\r\n");
    EXPECT_THAT(Listing(), ::testing::ElementsAre(odd, "out.txt", oddOut));
}

// ---- check ----

TEST_F(ResmergeCli, Check_CleanFile_ReportsTheCountAndSucceeds) {
    File("t.txt", "/ c\r\nA#1#\r\n#orphan#\r\nB#2#\r\nb#3#");
    const Result r = Run({"check", "t.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "t.txt: 3 records stored\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(ResmergeCli, Check_ReportsDuplicatesWithEntriesAndRecordsWithoutRoom) {
    File("dups.txt", "K#1#L#2#K#3#M#4#L#5#K#6#");
    File("clean.txt", "A#1#");
    File("big.txt", Generated(EntryTable::MaxEntries + 2, "K"));
    const Result r = Run({"check", "dups.txt", "clean.txt", "big.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "dups.txt: 6 records stored\n"
                     "dups.txt: duplicate key K at entries 1, 3, 6\n"
                     "dups.txt: duplicate key L at entries 2, 5\n"
                     "clean.txt: 1 record stored\n"
                     "big.txt: 10000 records stored\n"
                     "big.txt: 2 records were not stored: the table holds at most 10000 "
                     "entries\n");
    EXPECT_EQ(r.err, "");

    const Result quiet = Run({"check", "-q", "clean.txt", "dups.txt"});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.out, "dups.txt: duplicate key K at entries 1, 3, 6\n"
                         "dups.txt: duplicate key L at entries 2, 5\n");
    EXPECT_EQ(Run({"check", "-q", "clean.txt"}).out, "");
}

TEST_F(ResmergeCli, Check_FileThatCannotBeOpened_FailsAndTheOthersAreStillChecked) {
    File("good.txt", "A#1#");
    const Result r = Run({"check", "missing.txt", "good.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "resmerge: missing.txt: cannot open for reading: No such file or directory\n");
    EXPECT_EQ(r.out, "good.txt: 1 record stored\n");
}

TEST_F(ResmergeCli, NameStartingWithADash_IsAFileAfterDoubleDash) {
    File("-odd.txt", "A#1#");
    const Result r = Run({"check", "--", "-odd.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "-odd.txt: 1 record stored\n");
}

// ---- command line ----

TEST_F(ResmergeCli, WrongCommandLine_ExitsWithTwoAndTouchesNoFile) {
    File("a.txt", "A#1#\r\n");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate", "a.txt"},
        {"merge", "a.txt"},              // no output
        {"merge", "-o", "out.txt"},      // no base
        {"merge", "a.txt", "-o"},        // output without a name
        {"merge", "-", "-o", "out.txt"}, // standard input is no table file
        {"merge", "a.txt", "-o", "-"},   // nor standard output
        {"merge", "a.txt", "--bogus", "-o", "out.txt"},
        {"check"},
        {"check", "-"},
        {"check", "a.txt", "-x"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& arg : args)
            shown += " [" + arg + "]";
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_THAT(r.err, ::testing::Not(IsEmpty())) << shown;
    }
    EXPECT_THAT(Listing(), ::testing::ElementsAre("a.txt"));
}

TEST_F(ResmergeCli, HelpAndVersion_PrintToStandardOutputAndSucceed) {
    const Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, HasSubstr("Usage: resmerge"));
    EXPECT_THAT(help.out, HasSubstr("merge"));
    EXPECT_THAT(help.out, HasSubstr("check"));
    const Result mergeHelp = Run({"merge", "--help"});
    EXPECT_EQ(mergeHelp.status, 0);
    EXPECT_THAT(mergeHelp.out, HasSubstr("--output"));
    const Result version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_THAT(version.out, ::testing::MatchesRegex("[0-9]+(\\.[0-9]+)+\n"));
}

} // namespace
