#include "cli/Escaping.h"
#include "commands/Commands.h"
#include "tests/cli/RunResmerge.h"
#include "tests/cli/UnderStrace.h"
#include "tests/support/FakeCommands.h"
#include "tests/support/SampleTables.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

namespace fs = std::filesystem;
using resmerge_test::Result;
using samples::NumberedTable;

class ResmergeCli : public resmerge_test::InFolder {
protected:
    // Names of the files in the working folder, to prove nothing else appeared.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// ---- merge ----

TEST_F(ResmergeCli, Merge_WithLog_PrintsTheWindowsLogOnStandardErrorAndWritesTheMerge) {
    File("base table.txt", "/ header\r\nA#1#\r\nB#2#\r\n");
    File("más.txt", "B#theirs#\r\nC#3#\r\nC#again#\r\n");
    File("more2.txt", "D##\nA#x#");
    const Result r =
        Run({"-q", "merge", "--log", "base table.txt", "más.txt", "more2.txt", "-o", "out.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Clear complete\n1\n2\n\nMerging: \n+++ 3\nMerging: \n+++ \n");
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "A#1#\r\nB#2#\r\nC#3#\r\nD##\r\n");
}

// A value reaches the terminal through --log as the window's log shows it,
// but it cannot drive the terminal nor pose as a line of the merge's own.
TEST_F(ResmergeCli, Merge_WithLog_EscapesWhatCouldDriveTheTerminalOrForgeAFinding) {
    File("base.txt", "CLS#\x1B[2J\x1B[H#\r\n"
                     "TITLE#\x1B]0;owned\x07#\r\n"
                     "FORGE#x\nbase.txt:1: conflict: FORGED keeps the value from a.txt:1#\r\n"
                     "PLAIN#base.txt:2: conflict: FORGED#\r\n"
                     "TIME#at 10:30 sharp#\r\n");
    File("more.txt", "NEW#\xC2\x9B"
                     "31m\xE2\x80\xAEtxt.exe#\r\n");
    const Result r = Run({"merge", "--log", "base.txt", "more.txt", "-o", "out.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find('\x1B'), std::string::npos);
    EXPECT_EQ(r.err.find('\x07'), std::string::npos);
    EXPECT_EQ(r.err.find("\xE2\x80\xAE"), std::string::npos);
    EXPECT_EQ(r.err.find("\nbase.txt:"), std::string::npos) << r.err;
    EXPECT_THAT(r.err,
                StartsWith("Clear complete\n"
                           "\\x1B[2J\\x1B[H\n"
                           "\\x1B]0;owned\\x07\n"
                           "x\\x0Abase.txt\\x3A1: conflict: FORGED keeps the value from a.txt:1\n"
                           "base.txt\\x3A2: conflict: FORGED\n"
                           "at 10:30 sharp\n"
                           "\n"
                           "Merging: \n"
                           "+++ \\xC2\\x9B31m\\xE2\\x80\\xAEtxt.exe\n"));
    // The window's own words are kept, colons and all.
    EXPECT_THAT(r.err, HasSubstr("\nresmerge: more.txt: 1 added, "));
}

// The window's commands, driven in this process the way the window drives
// them, with every log line kept (a printed line is never taken back).
using testing_support::RecordedLines;

// The window's log lines as --log prints them.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += resmerge::ShownLogLine(line) + "\n";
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

    const Result r = Run({"merge", "-q", "--log", "base.txt", "more1.txt", "more2.txt", "more3.txt",
                          "-o", "cli.txt"});
    ASSERT_EQ(r.status, 0) << r.err;

    auto table = std::make_unique<EntryTable>();
    // Every line kept: a printed line is never taken back.
    RecordedLines keys, log;
    std::vector<std::string> printed;
    GivenFileName openBase(base);
    commands::Clear(*table, keys, log);
    commands::Load(*table, keys, log, openBase);
    printed = log.lines;
    for (const fs::path& more : {more1, more2, more3}) {
        GivenFileName open(more);
        log.lines.clear();
        commands::LoadAndMerge(*table, keys, log, open);
        printed.insert(printed.end(), log.lines.begin(), log.lines.end());
    }
    GivenFileName save(dir / "window.txt");
    log.lines.clear();
    commands::Save(*table, log, save);
    printed.insert(printed.end(), log.lines.begin(), log.lines.end());

    EXPECT_EQ(ReadBytes(dir / "cli.txt"), ReadBytes(dir / "window.txt"));
    EXPECT_EQ(r.err, Joined(printed));
    EXPECT_EQ(r.out, "");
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
        std::vector<std::string> args{"merge", "-q"};
        args.insert(args.end(), c.inputs.begin(), c.inputs.end());
        args.insert(args.end(), {"-o", "out.txt"});
        const Result r = Run(args);
        EXPECT_EQ(r.status, 1) << c.culprit;
        EXPECT_THAT(r.err, StartsWith("resmerge: " + c.culprit + ": cannot open for reading: "));
        EXPECT_THAT(r.err, HasSubstr("out.txt was not written"));
        EXPECT_EQ(r.out, "");
        args.push_back("--log");
        EXPECT_THAT(Run(args).err, HasSubstr("\nCannot open input file: " + c.culprit + "\n"));
        EXPECT_EQ(ReadBytes(dir / "out.txt"), "OLD#kept#\r\n");
    }
    const Result r = Run({"merge", "missing.txt", "-o", "out.txt"});
    EXPECT_THAT(r.err, HasSubstr("No such file or directory"));
}

TEST_F(ResmergeCli, Merge_RecordsThatFindNoRoom_FailTheMergeAndWriteNothing) {
    File("base.txt", NumberedTable(EntryTable::MaxEntries - 2));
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
              NumberedTable(EntryTable::MaxEntries - 2) + "N1#a#\r\nN2#b#\r\n");

    // Without -q the counts say the same, before the error.
    File("out.txt", "OLD#kept#\r\n");
    const Result counted = Run({"merge", "base.txt", "more.txt", "-o", "out.txt"});
    EXPECT_EQ(counted.status, 1);
    EXPECT_EQ(counted.err, "resmerge: more.txt: 2 added, 0 already present with the same value, "
                           "0 conflicting, 3 left out for want of room\n"
                           "resmerge: more.txt: 3 records were not stored: the table holds at "
                           "most 10000 entries; out.txt was not written\n");
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "OLD#kept#\r\n");

    // Exactly full needs no leave.
    File("out.txt", "OLD#kept#\r\n");
    File("three.txt", "N1#a#N2#b#N1#dup#");
    EXPECT_EQ(Run({"-q", "merge", "base.txt", "three.txt", "-o", "out.txt"}).status, 0);
    EXPECT_EQ(ReadBytes(dir / "out.txt"),
              NumberedTable(EntryTable::MaxEntries - 2) + "N1#a#\r\nN2#b#\r\n");
}

// /proc answers "No such file or directory" for a name it did not make, even
// beside a file it has: alone that read as if the output were missing.
TEST_F(ResmergeCli, Merge_OutputInAFolderOfTheKernels_SaysTheFolderTakesNoNewFile) {
    File("base.txt", "A#1#\r\n");
    for (const std::string out : {"/proc/resmerge-no-such-table.txt", "/proc/version"}) {
        const Result r = Run({"merge", "base.txt", "-o", out});
        EXPECT_EQ(r.status, 1) << out;
        // Another user is refused before the folder is asked.
        EXPECT_EQ(r.err, "resmerge: " + out + ": cannot open for writing: " +
                             (::geteuid() == 0
                                  ? "its folder takes no new file: No such file or directory\n"
                                  : "Permission denied\n"));
    }
}

TEST_F(ResmergeCli, Merge_OutputThatCannotBeWritten_FailsNamingItAndCreatesNothing) {
    File("base.txt", "A#1#\r\n");
    fs::create_directory(dir / "folder");
    for (const std::string out : {"no-such-folder/out.txt", "folder"}) {
        const Result r = Run({"merge", "base.txt", "-o", out});
        EXPECT_EQ(r.status, 1) << out;
        EXPECT_THAT(r.err, StartsWith("resmerge: " + out + ": cannot open for writing: "));
        EXPECT_EQ(r.out, "");
        const Result logged = Run({"merge", "--log", "base.txt", "-o", out});
        EXPECT_THAT(logged.err, HasSubstr("\nCannot open output file: " + out + "\n"));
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

TEST_F(ResmergeCli, Check_ReportsRecordsWithoutRoomAtTheFirstOfThem) {
    File("big.txt", NumberedTable(EntryTable::MaxEntries + 2));
    File("full.txt", NumberedTable(EntryTable::MaxEntries));
    const Result r = Run({"check", "big.txt", "full.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "big.txt:10001: this record and 1 after it are not stored: the table holds "
                     "at most 10000 entries\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Run({"check", "full.txt"}).status, 0);
}

TEST_F(ResmergeCli, InputThatFailsOrChangesWhileRead_IsAnErrorForEveryCommand) {
    // Both claim to be regular files: reading /proc/self/mem at its start
    // fails, and /proc/self/status gives more bytes than its size of 0, as a
    // file another program extends while it is read.
    File("a.txt", "A#1#\r\n");
    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c :
         {Case{"/proc/self/mem", "reading failed: "},
          Case{"/proc/self/status", "reading failed: the file changed while it was being read"}}) {
        const std::string file = c.file;
        const Result check = Run({"check", file});
        EXPECT_EQ(check.status, 2) << file; // trouble, not a finding
        EXPECT_THAT(check.err, StartsWith("resmerge: " + file + ": " + c.reason)) << file;

        const Result diff = Run({"diff", "a.txt", file});
        EXPECT_EQ(diff.status, 2) << file;
        EXPECT_THAT(diff.err, StartsWith("resmerge: " + file + ": " + c.reason)) << file;
        EXPECT_EQ(diff.out, "") << file;

        const Result merge = Run({"-q", "merge", "a.txt", file, "-o", "out.txt"});
        EXPECT_EQ(merge.status, 1) << file;
        EXPECT_THAT(merge.err, StartsWith("resmerge: " + file + ": " + c.reason)) << file;
        EXPECT_FALSE(fs::exists(dir / "out.txt")) << file;
    }
}

// resmerge under strace, which fails the calls that `inject` names (strace's
// -e syntax); `path`, where given, limits that to the calls on that file.
// Empty `skip` when it ran; otherwise why it could not.
Result UnderStrace(const fs::path& cwd, const std::string& path, const std::string& calls,
                   const std::string& inject, const std::vector<std::string>& args,
                   std::string& skip, const std::vector<std::string>& straceOptions = {}) {
    std::vector<std::string> options = {"-o", "/dev/null"};
    if (!path.empty())
        options.insert(options.end(), {"-P", path});
    options.insert(options.end(), straceOptions.begin(), straceOptions.end());
    options.insert(options.end(), {"-e", "trace=" + calls, "-e", "inject=" + inject});
    return resmerge_test::UnderStrace(cwd, options, args, skip);
}

// One system call, or two, fail where a table is read or saved: each
// failure is told in the system's words, and the target keeps its old bytes
// unless the save held; nothing is left beside it but a temporary file the
// message names.
struct CallFault {
    const char* name;
    const char* command;      // "merge": merge a.txt -o out.txt; "check": check a.txt
    const char* path;         // strace's -P: only the calls on this file; "" for all
    const char* calls;        // strace's -e trace
    const char* inject;       // strace's -e inject
    const char* secondInject; // another -e inject, or ""
    int status;
    const char* err; // standard error, whole, or where `whole` is false a part of it;
                     // "{left}" stands for the name of the file left beside the target
    bool whole;
    bool saved;      // out.txt holds the new table
    bool leftBeside; // one more file is left, which holds the new table
};

void PrintTo(const CallFault& fault, std::ostream* out) {
    *out << fault.name;
}

class UnderCallFaults : public ResmergeCli, public ::testing::WithParamInterface<CallFault> {};

TEST_P(UnderCallFaults, TellTheReasonAndKeepTheOldTableUnlessSaved) {
    const CallFault& p = GetParam();
    File("a.txt", "A#1#\r\n");
    File("out.txt", "OLD#kept#\r\n");
    const std::vector<std::string> args =
        std::string(p.command) == "check"
            ? std::vector<std::string>{"check", "a.txt"}
            : std::vector<std::string>{"merge", "a.txt", "-o", "out.txt"};
    std::vector<std::string> options;
    if (*p.secondInject != '\0')
        options = {"-e", std::string("inject=") + p.secondInject};
    std::string skip;
    const Result r = UnderStrace(dir.Path(), p.path, p.calls, p.inject, args, skip, options);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    EXPECT_EQ(r.status, p.status) << r.err;
    EXPECT_EQ(ReadBytes(dir / "out.txt"), p.saved ? "A#1#\r\n" : "OLD#kept#\r\n");

    std::vector<std::string> names = Listing();
    std::erase_if(names,
                  [](const std::string& name) { return name == "a.txt" || name == "out.txt"; });
    ASSERT_EQ(names.size(), p.leftBeside ? 1u : 0u) << ::testing::PrintToString(Listing());
    std::string err = p.err;
    if (p.leftBeside) {
        EXPECT_THAT(names[0], StartsWith(".rm-"));
        EXPECT_EQ(ReadBytes(dir / names[0]), "A#1#\r\n");
        err.replace(err.find("{left}"), 6, names[0]);
    }
    if (p.whole) {
        EXPECT_EQ(r.err, err);
    } else {
        EXPECT_THAT(r.err, HasSubstr(err));
    }
}

INSTANTIATE_TEST_SUITE_P(
    ResmergeCli, UnderCallFaults,
    ::testing::Values(
        // The reader's first fstat of a file is at its open, the second at
        // the end of the input: a failed one is no change of the file.
        CallFault{"FstatFailingAtTheEndOfTheInput_IsAReadFailure", "check", "a.txt",
                  "fstat,newfstatat", "fstat,newfstatat:error=EIO:when=2", "", 2,
                  "resmerge: a.txt: reading failed: Input/output error", false, false, false},
        CallFault{"FstatOfTheTargetFailing_FailsTheOpen", "merge", "out.txt", "fstat,newfstatat",
                  "fstat,newfstatat:error=EIO:when=1", "", 1,
                  "resmerge: out.txt: cannot open for writing: Input/output error", false, false,
                  false},
        // No refusal of this user's: the save fails, where it used to write
        // into the old file instead without a word.
        CallFault{"AttributesFailingOnTheNewFile_FailTheSaveAndLeaveNothing", "merge", "", "fchmod",
                  "fchmod:error=EIO:when=1", "", 1,
                  "resmerge: out.txt: cannot open for writing: Input/output error", false, false,
                  false},
        // The first fsync is the new file's, the second its folder's, after
        // the rename.
        CallFault{"FolderSyncFailing_IsAWarningAndTheSaveHolds", "merge", "", "fsync",
                  "fsync:error=EIO:when=2", "", 0,
                  "resmerge: out.txt: written, but its folder could not be synced, so a crash "
                  "soon could bring the old file back: Input/output error\n",
                  true, true, false},
        // The rename fails, and so does the removal of the new file it would
        // have put in place: the one file left behind is named.
        CallFault{"TemporaryFileThatCannotBeRemoved_IsNamed", "merge", "", "renameat,unlinkat",
                  "renameat:error=EIO", "unlinkat:error=EIO", 1,
                  "resmerge: out.txt: writing failed: Input/output error; the temporary file "
                  "{left} could not be removed: Input/output error; the file is unchanged\n",
                  true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A file with a second name is written in place, after its old bytes are
// copied aside and its new size reserved. One system call fails: where it
// fails decides whether the file is unchanged, saved, or left with the name
// of the copy that holds its old bytes.
struct InPlaceFault {
    const char* name;
    const char* inject;  // strace's -e inject
    int status;          // resmerge's exit status
    const char* message; // how standard error starts, after "resmerge: out.txt: "
    bool saved;          // the target holds the new bytes
    bool copyLeft;       // the copy of the old bytes is left, and named
};

void PrintTo(const InPlaceFault& fault, std::ostream* out) {
    *out << fault.name;
}

class InPlaceUnderFaults : public ResmergeCli,
                           public ::testing::WithParamInterface<InPlaceFault> {};

TEST_P(InPlaceUnderFaults, EndsWithOneTableWholeAndSaysWhere) {
    const InPlaceFault& p = GetParam();
    const std::string old = "OLD#kept#\r\n";
    File("a.txt", "A#1#\r\n");
    File("out.txt", old);
    fs::create_hard_link(dir / "out.txt", dir / "other.txt");
    const std::string call = std::string(p.inject).substr(0, std::string(p.inject).find(':'));
    std::string skip;
    const Result r =
        UnderStrace(dir.Path(), "", call, p.inject, {"merge", "a.txt", "-o", "out.txt"}, skip,
                    {"-E", "TMPDIR=" + dir.Path().string()});
    if (!skip.empty())
        GTEST_SKIP() << skip;
    EXPECT_EQ(r.status, p.status) << r.err;
    if (*p.message == '\0') {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_THAT(r.err, StartsWith(std::string("resmerge: out.txt: ") + p.message));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    if (p.saved) {
        EXPECT_EQ(ReadBytes(dir / "out.txt"), "A#1#\r\n");
    } else if (!p.copyLeft) {
        EXPECT_EQ(ReadBytes(dir / "out.txt"), old);
    }
    EXPECT_TRUE(fs::equivalent(dir / "out.txt", dir / "other.txt"));

    std::vector<std::string> names = Listing();
    std::erase_if(names, [](const std::string& name) { return name.starts_with(".rm-old-"); });
    EXPECT_THAT(names, ::testing::ElementsAre("a.txt", "other.txt", "out.txt"));
    const std::size_t copies = Listing().size() - names.size();
    EXPECT_EQ(copies, p.copyLeft ? 1u : 0u);
    for (const std::string& name : Listing()) {
        if (!name.starts_with(".rm-old-"))
            continue;
        EXPECT_EQ(ReadBytes(dir / name), old);
        EXPECT_THAT(r.err, HasSubstr(name));
        EXPECT_EQ(fs::status(dir / name).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ResmergeCli, InPlaceUnderFaults,
    ::testing::Values(
        InPlaceFault{"NoFallocate_SavesAfterCheckingFreeSpace", "fallocate:error=EOPNOTSUPP", 0, "",
                     true, false},
        InPlaceFault{"NoSpaceToReserve_FailsWithTheFileUnchanged", "fallocate:error=ENOSPC", 1,
                     "writing failed: No space left on device; the file is unchanged", false,
                     false},
        InPlaceFault{"CopyAsideFailing_FailsWithTheFileUnchanged", "linkat:error=EIO", 1,
                     "writing failed: its old bytes could not be kept aside: Input/output error; "
                     "the file is unchanged",
                     false, false},
        InPlaceFault{"OverwriteFailing_SaysWhereTheOldTableIs", "pwrite64:error=EIO", 1,
                     "writing failed midway, the file may be damaged: Input/output error; the old "
                     "table is kept in .rm-old-",
                     false, true},
        InPlaceFault{"TruncateFailing_SaysWhereTheOldTableIs", "ftruncate:error=EFBIG", 1,
                     "writing failed midway, the file may be damaged: File too large; the old "
                     "table is kept in .rm-old-",
                     false, true},
        InPlaceFault{"CopyNotRemovedAfterTheSave_IsAWarning", "unlinkat:error=EIO", 0,
                     "written, but the copy of its old bytes, .rm-old-", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// An ordinary user's file in a folder that takes no new file of theirs: the
// copy of the old bytes goes to the temporary folder, private to them.
TEST_F(ResmergeCli, FolderThatTakesNoNewFile_KeepsTheOldTableInTheTemporaryFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to act as nobody";
    const struct passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const std::string old = "OLD#kept#\r\n";
    File("a.txt", "A#1#\r\n");
    File("out.txt", old);
    const fs::path temporary = dir / "tmp";
    fs::create_directory(temporary);
    ASSERT_EQ(::chown((dir / "out.txt").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chown(temporary.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    std::string skip;
    const Result r = UnderStrace(dir.Path(), "", "pwrite64", "pwrite64:error=EIO",
                                 {"merge", "a.txt", "-o", "out.txt"}, skip,
                                 {"-u", "nobody", "-E", "TMPDIR=" + temporary.string()});
    if (!skip.empty())
        GTEST_SKIP() << skip;
    EXPECT_EQ(r.status, 1);
    const std::string kept = "the old table is kept in " + temporary.string() + "/.rm-old-";
    ASSERT_THAT(r.err, HasSubstr(kept));
    const std::string copy = r.err.substr(r.err.find(kept) + kept.size() - 8, 14);
    EXPECT_EQ(ReadBytes(temporary / copy), old);
    const struct stat info = [&] {
        struct stat s {};
        ::stat((temporary / copy).c_str(), &s);
        return s;
    }();
    EXPECT_EQ(info.st_uid, nobody->pw_uid);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_THAT(Listing(), ::testing::ElementsAre("a.txt", "out.txt", "tmp"));
}

TEST_F(ResmergeCli, CheckJson_ParsesBackToTheFindingsOfTheText) {
    File("a.txt", "A#1#\r\nA#2#\r\nK\xFF\\#x#\r\nK\xFF\\#y#\x1Arest");
    File("u.txt", "B#caf\xE9#");
    File("s.txt", "C#\xC3\xA9\xC3\xA9\xE9#");
    const Result text = Run({"check", "a.txt", "missing.txt", "u.txt", "s.txt"});
    const Result json = Run({"check", "--json", "a.txt", "missing.txt", "u.txt", "s.txt"});
    EXPECT_EQ(json.status, 2); // missing.txt cannot be read
    EXPECT_EQ(text.status, 2);
    EXPECT_EQ(json.err, text.err);
    const nlohmann::json doc = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << json.out;
    EXPECT_EQ(doc["version"], 1);
    const nlohmann::json& files = doc["files"];
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0]["file"], "a.txt");
    EXPECT_TRUE(files[0]["error"].is_null());
    EXPECT_EQ(files[0]["records"], 4);
    EXPECT_EQ(files[0]["stored"], 4);
    EXPECT_EQ(files[0]["encoding"], "other");
    EXPECT_EQ(files[0]["first_non_utf8_line"], 3);
    EXPECT_EQ(files[2]["encoding"], "other");
    EXPECT_EQ(files[2]["first_non_utf8_line"], 1);
    EXPECT_EQ(files[3]["encoding"], "UTF-8") << "two letters outnumber one stray byte";
    EXPECT_EQ(files[3]["first_non_utf8_line"], 1);
    EXPECT_EQ(files[1]["error"], "cannot open for reading: No such file or directory");
    EXPECT_TRUE(files[1]["findings"].empty());

    // Every finding of the text, in its order, with line and message.
    std::string rebuilt;
    for (const nlohmann::json& file : files) {
        for (const nlohmann::json& f : file["findings"]) {
            rebuilt += file["file"].get<std::string>() + ":" +
                       std::to_string(f["line"].get<long>()) + ": " +
                       f["message"].get<std::string>() + "\n";
        }
    }
    EXPECT_EQ(rebuilt, text.out);
    const nlohmann::json& a = files[0]["findings"];
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0]["kind"], "duplicate-key");
    EXPECT_EQ(a[0]["severity"], "error");
    EXPECT_EQ(a[0]["key"], "A");
    EXPECT_EQ(a[0]["first_line"], 1);
    EXPECT_EQ(a[1]["kind"], "not-utf8");
    EXPECT_EQ(a[2]["key"], "K\\xFF\\\\"); // shown safely, as text
    EXPECT_EQ(a[3]["kind"], "ctrl-z");
    EXPECT_FALSE(a[3].contains("key"));
    const nlohmann::json& u = files[2]["findings"];
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0]["kind"], "not-utf8");
    EXPECT_EQ(u[0]["severity"], "note");
}

// ---- command line ----

TEST_F(ResmergeCli, WrongCommandLine_ExitsWithTwoAndTouchesNoFile) {
    File("a.txt", "A#1#\r\n");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"merge", "a.txt"},         // no output
        {"merge", "-o", "out.txt"}, // no base
        {"merge", "a.txt", "--bogus", "-o", "out.txt"},
        {"merge", "--json", "a.txt", "-o", "out.txt"},
        {"-q", "-v", "merge", "a.txt", "-o", "out.txt"},
        {"check"},
        {"check", "-", "-"},
        {"check", "a.txt", "-x"},
        {"check", "--allow-full", "a.txt"},
        {"diff", "a.txt"},
        {"diff", "a.txt", "a.txt", "a.txt"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& arg : args)
            shown += " [" + arg + "]";
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_THAT(r.err, StartsWith("resmerge: ")) << shown;
        EXPECT_THAT(r.err, ::testing::EndsWith("--help'\n")) << shown;
    }
    EXPECT_THAT(Listing(), ::testing::ElementsAre("a.txt"));
}

TEST_F(ResmergeCli, HelpAndVersion_PrintToStandardOutputAndSucceed) {
    // The program's help and each command's: wrapped to 80 columns, each
    // with an example of its command.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"merge", "--help"}, {"check", "-h"}, {"diff", "--help"}}) {
        const Result help = Run(args);
        EXPECT_EQ(help.status, 0) << args[0];
        EXPECT_EQ(help.err, "");
        EXPECT_THAT(help.out, StartsWith("Usage: resmerge "));
        EXPECT_THAT(help.out, HasSubstr("Example"));
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << line;
        const std::string& command = args.size() > 1 ? args[0] : "merge";
        EXPECT_THAT(help.out, HasSubstr("\n  resmerge " + command + " ")) << args[0];
    }
    EXPECT_THAT(Run({"merge", "--help"}).out, HasSubstr("--output"));
    const Result version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "resmerge 0.1\n");
}

} // namespace
