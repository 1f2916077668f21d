/*
 * Runs the Clear, Load, LoadAndMerge and Save commands on a real table and real files in a
 * temporary folder, with scripted prompts and recorded line lists in place of dialogs and list
 * boxes. A test queues a file name or a cancel, runs a command, then checks the table, the key
 * list, the log and the bytes on disk. The table, both lists and both prompts are shared by the
 * steps of a test, so the answer has to be queued before the command that asks for it. The last
 * group calls the commands directly to check the outcome they return to a caller that reads no
 * log.
 */
#include "commands/Commands.h"
#include "tests/support/FakeCommands.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/SampleTables.h"
#include "tests/support/TableSlots.h"
#include "tests/support/TempDir.h"
#include "text/TableEncoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace testing_support;

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Holds one table with its lists and prompts for each test. The helpers queue the prompt's answer
// and then run the command; std::nullopt stands for a cancelled dialog.
class Commands : public ::testing::Test {
protected:
    // Runs after the test body, so a dialog that nobody scripted fails the test even when its own
    // expectations hold.
    void TearDown() override {
        EXPECT_EQ(open.unanswered, 0) << "open dialog shown without a scripted answer";
        EXPECT_EQ(save.unanswered, 0) << "save dialog shown without a scripted answer";
    }
    // Clear runs before Load, so a cancelled or failed load leaves an empty table and a log that
    // begins with "Clear complete".
    void Load(const std::optional<fs::path>& file) {
        open.Answer(file);
        commands::Clear(*table, keys, log);
        commands::Load(*table, keys, log, open);
    }
    // There is no Clear here: the merge works on the table, keys and log as earlier steps left
    // them.
    void Merge(const std::optional<fs::path>& file) {
        open.Answer(file);
        commands::LoadAndMerge(*table, keys, log, open);
    }
    void Save(const std::optional<fs::path>& file) {
        save.Answer(file);
        commands::Save(*table, log, save);
    }
    // Returns the full path, so a file can be written and handed to a command in one expression.
    fs::path File(const std::string& name, const std::string& bytes) {
        WriteBytes(dir / name, bytes);
        return dir / name;
    }
    // Fills the table as a Load of generated keys K0, K1, ... would.
    void LoadGenerated(int count, const std::string& prefix = "K") {
        // The file stays in the folder as generated.txt, so a test can merge it again; a second
        // call overwrites it.
        Load(File("generated.txt", samples::NumberedTable(count, prefix)));
    }
    // The invariant that binds the key list to the table.
    void ExpectKeysMirrorTable() {
        // The sizes must agree before the loop below indexes the key list by table slot.
        ASSERT_EQ(static_cast<int>(keys.lines.size()), table->EntryCount());
        for (int n = 0; n < table->EntryCount(); ++n)
            EXPECT_EQ(keys.lines[n], table->Keys()[n]) << n;
        // Slots past the count must be empty as well, or a key left from an earlier, longer table
        // would go unnoticed.
        for (int n = table->EntryCount(); n < EntryTable::MaxEntries; ++n)
            ASSERT_TRUE(table->Keys()[n].empty()) << n;
    }

    TempDir dir;
    std::unique_ptr<EntryTable> table = std::make_unique<EntryTable>();
    // The log keeps a reason beside its lines, which the tests on failed opens read through
    // log.reasons.
    RecordedLines keys, log;
    // With two prompts, a command that asks through the wrong one meets a prompt without an answer
    // and fails in TearDown.
    ScriptedPrompt open, save;
};

// ---- Clear and Load ----

TEST_F(Commands, ClearTwice_LeavesOneLogLine) {
    // The load fills the log with values, so the single line left afterwards shows that Clear
    // empties the log before it writes its own line.
    LoadGenerated(3);
    commands::Clear(*table, keys, log);
    commands::Clear(*table, keys, log);
    EXPECT_THAT(log.lines, ElementsAre("Clear complete"));
    EXPECT_THAT(keys.lines, IsEmpty());
    EXPECT_EQ(table->EntryCount(), 0);
    EXPECT_TRUE(table->Keys()[0].empty());
}

TEST_F(Commands, Load_EmptyFile) {
    Load(File("empty.txt", ""));
    EXPECT_EQ(table->EntryCount(), 0);
    EXPECT_THAT(keys.lines, IsEmpty());
    // Even an empty file logs one empty line, for the empty record read at the end of the input.
    EXPECT_THAT(log.lines, ElementsAre("Clear complete", ""));
}

TEST_F(Commands, Load_ThreeRecords_LogsEveryValueAndTheEmptyLastRecord) {
    Load(File("t.txt", "/ header\r\nA#one#\r\n#orphan#\r\nB#two#\r\nC##\r\n"));
    EXPECT_EQ(table->EntryCount(), 3);
    EXPECT_THAT(keys.lines, ElementsAre("A", "B", "C"));
    // The header comment logs nothing. The orphan's value is logged but takes no slot, as it has
    // no key. Of the two empty lines, the first is C's value and the second is the empty record
    // after the last line break.
    EXPECT_THAT(log.lines, ElementsAre("Clear complete", "one", "orphan", "two", "", ""));
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(*Value(*table, n), *OrigValue(*table, n));
    ExpectKeysMirrorTable();
}

TEST_F(Commands, Load_UnterminatedLastValue_IsStoredWithoutTrailingEmptyLine) {
    // The input ends inside B's value, so no empty record follows it and the log has no closing
    // empty line.
    Load(File("t.txt", "A#1#\r\nB#tail"));
    EXPECT_THAT(keys.lines, ElementsAre("A", "B"));
    EXPECT_EQ(*Value(*table, 1), "tail");
    EXPECT_THAT(log.lines, ElementsAre("Clear complete", "1", "tail"));
}

TEST_F(Commands, Load_MissingFile_LogsTheNameAndLeavesTheTableEmpty) {
    // The table starts with five records, so finding it empty afterwards shows that the old ones
    // went although the new file could not be read.
    LoadGenerated(5);
    const fs::path missing = dir / "nope.txt";
    Load(missing);
    EXPECT_THAT(log.lines,
                ElementsAre("Clear complete", "Cannot open input file: " + missing.string()));
    EXPECT_EQ(log.reasons.back(), "No such file or directory");
    EXPECT_EQ(table->EntryCount(), 0);
    EXPECT_THAT(keys.lines, IsEmpty());
}

TEST_F(Commands, Load_Folder_CannotBeOpened) {
    // Linux lets a folder be opened for reading and fails at the first read, yet the log must show
    // a failed open, not a stopped read.
    Load(dir.Path());
    EXPECT_THAT(log.lines,
                ElementsAre("Clear complete", "Cannot open input file: " + dir.Path().string()));
}

TEST_F(Commands, Load_Cancelled_LeavesAnEmptyTableEvenAfterAFullOne) {
    // A full table makes the check on the last slot meaningful: key K9999 was there and must be
    // gone.
    LoadGenerated(EntryTable::MaxEntries);
    Load(std::nullopt);
    EXPECT_EQ(table->EntryCount(), 0);
    EXPECT_THAT(keys.lines, IsEmpty());
    EXPECT_THAT(log.lines, ElementsAre("Clear complete"));
    EXPECT_TRUE(table->Keys()[EntryTable::MaxEntries - 1].empty());
}

TEST_F(Commands, Load_DuplicateKeys_FillTwoSlots) {
    // Load does not look for repeated keys, unlike a merge: both records of K are kept, in file
    // order, in slots 0 and 1.
    Load(File("t.txt", "K#first#\r\nK#second#\r\n"));
    EXPECT_THAT(keys.lines, ElementsAre("K", "K"));
    EXPECT_EQ(*Value(*table, 0), "first");
    EXPECT_EQ(*Value(*table, 1), "second");
}

TEST_F(Commands, Load_OneRecordMoreThanTheTableHolds_SaysSoAfterReading) {
    // The file holds K0 to K10000, so K9999 takes the last slot and K10000 finds no room.
    LoadGenerated(EntryTable::MaxEntries + 1);
    EXPECT_EQ(table->EntryCount(), EntryTable::MaxEntries);
    EXPECT_EQ(table->Keys()[EntryTable::MaxEntries - 1], "K9999");
    ExpectKeysMirrorTable();
    const Lines& l = log.lines;
    // The lines are 1 for the clear, 10000 stored values, 1 dropped value, 1 empty last record and
    // 1 message: 10003 in all. The size is asserted first because the checks below count back from
    // the end.
    ASSERT_EQ(l.size(), 1u + EntryTable::MaxEntries + 1 + 1 + 1);
    EXPECT_EQ(l[l.size() - 3], "v10000"); // the dropped record's value is still logged
    EXPECT_EQ(l[l.size() - 2], "");
    EXPECT_EQ(l.back(), "Not stored, the table is full at 10000 entries: 1 record");
}

TEST_F(Commands, Load_ReadError_IsLoggedAndWhatWasReadStays) {
    // Reading /proc/self/mem at offset 0 fails with an I/O error.
    Load(fs::path("/proc/self/mem"));
    EXPECT_EQ(table->EntryCount(), 0);
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0], "Clear complete");
    // The reason first, the name last.
    EXPECT_THAT(log.lines[2], ::testing::MatchesRegex("Read stopped, [^;]*[a-z][^;]*; the "
                                                      "records before are kept: /proc/self/mem"));
}

TEST_F(Commands, NonAsciiFileNameWithBlanks_LoadsAndIsLoggedAsGiven) {
    const fs::path name = dir / "Tâble de compétences ü.txt";
    Load(File(name.filename().string(), "Ключ#значение#"));
    EXPECT_THAT(keys.lines, ElementsAre("Ключ"));
    // A successful load does not log the name, so the file is removed and loaded again to make the
    // name appear in an error line.
    fs::remove(name);
    Load(name);
    EXPECT_EQ(log.lines.back(), "Cannot open input file: " + name.string());
}

// ---- Load-and-merge ----

TEST_F(Commands, Merge_Cancelled_ChangesNothing) {
    LoadGenerated(3);
    const Lines logBefore = log.lines;
    Merge(std::nullopt);
    EXPECT_EQ(log.lines, logBefore);
    EXPECT_EQ(table->EntryCount(), 3);
    EXPECT_EQ(keys.lines.size(), 3u);
}

// A merge that cannot open its file leaves out the "Merging: " line and keeps the earlier log.
TEST_F(Commands, Merge_MissingFile_AppendsOneLineToTheLog) {
    LoadGenerated(2);
    const Lines logBefore = log.lines;
    Merge(dir / "missing.txt");
    Lines expected = logBefore;
    expected.push_back("Cannot open input file: " + (dir / "missing.txt").string());
    EXPECT_EQ(log.lines, expected);
    EXPECT_EQ(table->EntryCount(), 2);
}

TEST_F(Commands, Merge_TheFileJustLoaded_AddsNothing) {
    LoadGenerated(50);
    Merge(dir / "generated.txt");
    // Once the file is open, the merge starts the log afresh: the 50 values logged by the load are
    // gone, and no "+++" line follows because every key is already present.
    EXPECT_THAT(log.lines, ElementsAre("Merging: "));
    EXPECT_EQ(table->EntryCount(), 50);
    ExpectKeysMirrorTable();
}

TEST_F(Commands, Merge_KeepsEditedAndOriginalValuesOfPresentKeys) {
    Load(File("a.txt", "A#old#\r\nB#b#\r\n"));
    // Replace changes the current value alone; the original stays "old", and the merge must leave
    // both as they are.
    table->Replace(0, "edited");
    // A is present, so "theirs" is ignored. The second C is ignored too, because the first one was
    // added moments before. Keys differ by case, so "c" is a new one, and D is added although its
    // value is empty.
    Merge(File("b.txt", "A#theirs#\r\nC#new#\r\nC#second C#\r\nc#lower#\r\nD##\r\n"));
    EXPECT_EQ(*Value(*table, 0), "edited");
    EXPECT_EQ(*OrigValue(*table, 0), "old");
    EXPECT_THAT(keys.lines, ElementsAre("A", "B", "C", "c", "D"));
    EXPECT_EQ(*Value(*table, 2), "new");
    EXPECT_EQ(*OrigValue(*table, 2), "new");
    EXPECT_THAT(log.lines, ElementsAre("Merging: ", "+++ new", "+++ lower", "+++ "));
    EXPECT_EQ(table->EntryCount(), 5);
    ExpectKeysMirrorTable();
}

TEST_F(Commands, Merge_IntoAnEmptyTable_StoresFromSlotZero) {
    // The orphan leaves no line here, although Load logs such a value. The second X meets the key
    // this same merge has just added.
    Merge(File("b.txt", "X#1#\r\n#orphan#\r\nY#2#\r\nX#again#\r\n"));
    EXPECT_THAT(keys.lines, ElementsAre("X", "Y"));
    EXPECT_THAT(log.lines, ElementsAre("Merging: ", "+++ 1", "+++ 2"));
    EXPECT_EQ(table->EntryCount(), 2);
}

TEST_F(Commands, Merge_TwoFreeSlotsFiveNewKeys_StoresTwoAndSaysThreeWereDropped) {
    LoadGenerated(EntryTable::MaxEntries - 2);
    // 9998 slots are taken, so N1 and N2 fill slots 9998 and 9999. N3, N4 and N5 are counted as
    // dropped and get no "+++" line.
    Merge(File("new.txt", "N1#a#N2#b#N3#c#N4#d#N5#e#"));
    EXPECT_EQ(table->EntryCount(), EntryTable::MaxEntries);
    EXPECT_EQ(table->Keys()[EntryTable::MaxEntries - 2], "N1");
    EXPECT_EQ(table->Keys()[EntryTable::MaxEntries - 1], "N2");
    EXPECT_THAT(log.lines,
                ElementsAre("Merging: ", "+++ a", "+++ b",
                            "Not stored, the table is full at 10000 entries: 3 records"));
    ExpectKeysMirrorTable();
}

// ---- Save ----

TEST_F(Commands, Save_Cancelled_CreatesNoFileAndLogsNothing) {
    LoadGenerated(2);
    const Lines logBefore = log.lines;
    Save(std::nullopt);
    EXPECT_EQ(log.lines, logBefore);
    EXPECT_TRUE(fs::is_empty(dir.Path()) || !fs::exists(dir / "out.txt"));
}

TEST_F(Commands, Save_EmptyTable_WritesAnEmptyFile) {
    // Saving an empty table over an existing file must empty that file, not skip the write and
    // leave the old record.
    const fs::path existing = File("out.txt", "OLD#1#\r\n");
    Save(existing);
    EXPECT_EQ(ReadBytes(existing), "");
    Save(dir / "new.txt");
    EXPECT_TRUE(fs::exists(dir / "new.txt"));
    EXPECT_EQ(ReadBytes(dir / "new.txt"), "");
    EXPECT_THAT(log.lines, IsEmpty());
}

TEST_F(Commands, Save_AfterEditsAndMerge_WritesLoadedThenMergedWithCurrentValues) {
    // The comment and the orphan are not table records, so the saved file no longer has them.
    const fs::path loaded = File("a.txt", "// comment\r\nA#1#\r\n#orphan#\r\nB#2#\r\nC#3#\r\n");
    Load(loaded);
    // The line feed inside the value is written as a carriage return and line feed, like the line
    // ends between records.
    table->Replace(0, "edited\nline");
    table->Replace(1, "");
    // Revert brings back the loaded "3", so the file must show neither "tmp" nor a trace of the
    // edit.
    table->Replace(2, "tmp");
    table->Revert(2);
    // B was emptied but its key is still present, so the merge does not fill it again. Z and Y are
    // added in the file's order, not sorted.
    Merge(File("b.txt", "B#theirs#\r\nZ#26#\r\nY#25#\r\n"));
    const Lines logBefore = log.lines;
    Save(loaded); // onto the file that was loaded
    EXPECT_EQ(ReadBytes(loaded), "A#edited\r\nline#\r\nB##\r\nC#3#\r\nZ#26#\r\nY#25#\r\n");
    EXPECT_EQ(log.lines, logBefore); // success adds nothing
    // A second save gives the same bytes, so writing does not alter the table.
    Save(dir / "again.txt");
    EXPECT_EQ(ReadBytes(dir / "again.txt"), ReadBytes(loaded));
}

TEST_F(Commands, Save_CannotOpen_LogsOneLineAndCreatesNothing) {
    LoadGenerated(1);
    // One target lies in a folder that does not exist, the other is itself a folder. The check
    // after the loop makes sure the missing folder was not created on the way.
    const struct {
        fs::path name;
        const char* reason; // kept beside the line, for the window's tip
    } cases[] = {{dir / "no-such-folder" / "out.txt", "No such file or directory"},
                 {dir.Path(), "Is a directory"}};
    for (const auto& c : cases) {
        const std::size_t before = log.lines.size();
        Save(c.name);
        ASSERT_EQ(log.lines.size(), before + 1);
        EXPECT_EQ(log.lines.back(), "Cannot open output file: " + c.name.string());
        EXPECT_EQ(log.reasons.back(), c.reason);
    }
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
}

TEST_F(Commands, Save_ValuesTheFormatCannotCarry_WritesNothingAndNamesEachKey) {
    // B is left storable on purpose: a single value the format cannot carry is enough to stop the
    // whole save.
    Load(File("a.txt", "A#1#\r\nB#2#\r\nC#3#\r\nD#4#\r\n"));
    // "#" ends a value in this format, so "x#y" would be read back as "x".
    table->Replace(0, "x#y");
    table->Replace(2, "end\x1A"
                      "more");
    table->Replace(3, "both # and \x1A");
    const fs::path target = File("out.txt", "KEEP#me#\r\n");
    const std::size_t before = log.lines.size();
    Save(target);
    EXPECT_EQ(ReadBytes(target), "KEEP#me#\r\n");
    const Lines added(log.lines.begin() + static_cast<long>(before), log.lines.end());
    // A key gets one line even when its value has both faults, as D does.
    EXPECT_THAT(added, ElementsAre("Not saved, the file format cannot store \"#\" in a value: A",
                                   "Not saved, the file format cannot store Ctrl-Z in a value: C",
                                   "Not saved, the file format cannot store \"#\" and Ctrl-Z in a "
                                   "value: D"));
    Save(dir / "fresh.txt");
    EXPECT_FALSE(fs::exists(dir / "fresh.txt")); // refused before the open
}

TEST_F(Commands, Save_ValueStartingWithABlank_IsWrittenWithAWarning) {
    // These values can be written but lose their first character when read again, so the save goes
    // ahead and warns. B starts with an ordinary character and gets no warning.
    Load(File("a.txt", "A#1#\r\nB#2#\r\nC#3#\r\n"));
    table->Replace(0, " lead");
    table->Replace(2, "\nline");
    const std::size_t before = log.lines.size();
    Save(dir / "out.txt");
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "A# lead#\r\nB#2#\r\nC#\r\nline#\r\n");
    const Lines added(log.lines.begin() + static_cast<long>(before), log.lines.end());
    const std::string warning = "Warning: a blank, tab or line break that starts a value is "
                                "dropped when the file is read again: ";
    EXPECT_THAT(added, ElementsAre(warning + "A", warning + "C"));
}

TEST_F(Commands, Save_ValueWithNul_IsWrittenWholeAndLoadsBack) {
    Load(File("a.txt", "A#1#\r\n"));
    // The length of 7 is given because the constructor without it would stop at the NUL and keep
    // just "be".
    const std::string withNul("be\0fore", 7);
    table->Replace(0, withNul);
    Save(dir / "out.txt");
    Load(dir / "out.txt");
    EXPECT_EQ(*Value(*table, 0), withNul);
}

TEST_F(Commands, Save_WriteFails_LogsNameAndReasonAndKeepsTheOldFile) {
    // Ten thousand records take about 138,000 bytes, well over the limit of 50,000, so the write
    // must fail partway.
    LoadGenerated(EntryTable::MaxEntries);
    const fs::path target = File("out.txt", "OLD#kept#\r\n");
    const std::size_t before = log.lines.size();
    {
        // The inner block ends the limit right after the save, before the checks run.
        FileSizeLimit limit(50'000);
        Save(target);
    }
    // The old record must survive whole, so a failed write may not have touched the target's
    // contents.
    EXPECT_EQ(ReadBytes(target), "OLD#kept#\r\n");
    ASSERT_EQ(log.lines.size(), before + 1);
    // The reason first, the name last.
    EXPECT_EQ(log.lines.back(),
              "Not saved, File too large; the file on disk is unchanged: " + target.string());
}

// ---- Outcomes: what a caller without a log learns ----

using Status = commands::Outcome::Status;

TEST_F(Commands, Outcome_OfLoad) {
    const fs::path good = File("good.txt", "A#1#\r\n");
    open.Answer(good);
    auto outcome = commands::Load(*table, keys, log, open);
    EXPECT_EQ(outcome.status, Status::Done);
    EXPECT_EQ(outcome.fileName, good.string());
    EXPECT_FALSE(outcome.Failed());

    // Cancelling has its own status and does not count as a failure.
    open.Answer(std::nullopt);
    outcome = commands::Load(*table, keys, log, open);
    EXPECT_EQ(outcome.status, Status::Cancelled);
    EXPECT_FALSE(outcome.Failed());

    open.Answer(dir / "missing.txt");
    outcome = commands::Load(*table, keys, log, open);
    EXPECT_EQ(outcome.status, Status::CannotOpen);
    EXPECT_EQ(outcome.fileName, (dir / "missing.txt").string());
    EXPECT_EQ(outcome.reason, "No such file or directory");
    EXPECT_TRUE(outcome.Failed());

    // This file can be opened but not read, so the status must be ReadFailed and not CannotOpen.
    open.Answer(fs::path("/proc/self/mem"));
    commands::Clear(*table, keys, log);
    outcome = commands::Load(*table, keys, log, open);
    EXPECT_EQ(outcome.status, Status::ReadFailed);
    EXPECT_THAT(outcome.reason, ::testing::Not(IsEmpty()));
}

// The window shows a table by the encoding of its file, and check names the
// line where a file stops being UTF-8.
TEST_F(Commands, Outcome_NamesTheFirstLineThatIsNotUtf8) {
    // The string is split because a hex escape takes in every hex digit that follows, and "A" is
    // one.
    const fs::path utf8 = File("utf8.txt", "\xef\xbb\xbf"
                                           "A#caf\xc3\xa9#\r\n");
    // The byte E9 followed by a line end is not valid UTF-8. It stands in a comment line, so text
    // that is not stored in the table is examined too. Lines count from 1, and 0 means no fault
    // was found.
    const fs::path legacy = File("legacy.txt", "A#1#\r\nB#2#\r\n/ caf\xe9\r\nC#3#\r\n");
    open.Answer(utf8);
    auto outcome = commands::Load(*table, keys, log, open);
    EXPECT_EQ(outcome.utf8.FaultLine(), 0u);
    EXPECT_TRUE(outcome.utf8.Valid());
    EXPECT_TRUE(text::TableEncoding::Of(outcome.utf8).IsUtf8());
    EXPECT_EQ(table->Keys()[0], "\xef\xbb\xbf"
                                "A")
        << "the mark stays part of the first key";

    open.Answer(legacy);
    outcome = commands::LoadAndMerge(*table, keys, log, open);
    EXPECT_EQ(outcome.utf8.FaultLine(), 3u);
    EXPECT_FALSE(outcome.utf8.Valid());
    EXPECT_FALSE(text::TableEncoding::Of(outcome.utf8).IsUtf8());

    open.Answer(std::nullopt);
    EXPECT_TRUE(commands::Load(*table, keys, log, open).utf8.Valid());
}

// A stray byte in a UTF-8 file is counted, not taken as another encoding.
TEST_F(Commands, Outcome_CountsUtf8SequencesAndStrayBytes) {
    const fs::path stray = File("stray.txt", "A#caf\xc3\xa9#\r\nB#\xe9t\xc3\xa9#\r\n");
    open.Answer(stray);
    const auto outcome = commands::Load(*table, keys, log, open);
    EXPECT_EQ(outcome.utf8.FaultLine(), 2u);
    EXPECT_EQ(outcome.utf8.Sequences(), 2u);
    EXPECT_EQ(outcome.utf8.InvalidBytes(), 1u);
    EXPECT_TRUE(text::TableEncoding::Of(outcome.utf8).IsUtf8());
}

TEST_F(Commands, Outcome_CountsRecordsThatFoundNoRoom) {
    std::string bytes;
    // Keys K0 to K10002 are written, so K10000, K10001 and K10002 are the three that find no room.
    for (int i = 0; i < EntryTable::MaxEntries + 3; ++i)
        bytes += "K" + std::to_string(i) + "#v#";
    open.Answer(File("big.txt", bytes + "#orphan#"));
    commands::Clear(*table, keys, log);
    auto outcome = commands::Load(*table, keys, log, open);
    EXPECT_EQ(outcome.status, Status::Done);
    EXPECT_EQ(outcome.droppedForRoom, 3); // the orphan has no key: not counted

    LoadGenerated(EntryTable::MaxEntries - 2);
    // Two slots are free. K0 is present, N1 and N2 take the slots, N3 finds none, and the second
    // N2 is present by then: one record dropped.
    open.Answer(File("new.txt", "K0#old#N1#a#N2#b#N3#c#N2#again#"));
    outcome = commands::LoadAndMerge(*table, keys, log, open);
    EXPECT_EQ(outcome.status, Status::Done);
    EXPECT_EQ(outcome.droppedForRoom, 1); // present and repeated keys are not for want of room
}

TEST_F(Commands, Outcome_OfSave) {
    Load(File("a.txt", "A#1#\r\n"));
    save.Answer(dir / "out.txt");
    EXPECT_EQ(commands::Save(*table, log, save).status, Status::Done);

    save.Answer(dir / "no-such-folder" / "out.txt");
    auto outcome = commands::Save(*table, log, save);
    EXPECT_EQ(outcome.status, Status::CannotOpen);
    EXPECT_THAT(outcome.reason, ::testing::Not(IsEmpty()));

    // The value is refused before anything is written, so out.txt keeps the "A#1#" saved above.
    table->Replace(0, "x#y");
    save.Answer(dir / "out.txt");
    outcome = commands::Save(*table, log, save);
    EXPECT_EQ(outcome.status, Status::Refused);
    EXPECT_THAT(outcome.reason, ::testing::HasSubstr("cannot store \"#\" in a value: A"));

    // Loading again also removes the "x#y" edit; with it still in the table the save would be
    // refused before any write could fail.
    LoadGenerated(EntryTable::MaxEntries);
    save.Answer(dir / "out.txt");
    {
        FileSizeLimit limit(50'000);
        outcome = commands::Save(*table, log, save);
    }
    EXPECT_EQ(outcome.status, Status::WriteFailed);
    EXPECT_THAT(outcome.reason, ::testing::Not(IsEmpty()));
    // These bytes come from the first save of this test, so neither the refused save nor the
    // failed one changed the file.
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "A#1#\r\n");
}

} // namespace
