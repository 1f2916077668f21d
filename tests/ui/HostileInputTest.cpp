// Bad input, odd files and failing disks through the window's real actions.
// Whatever happens, the window stays usable, nothing that was on disk is lost,
// and where something failed the log says so in one clear line.
#include "table/EntryTable.h"
#include "tests/support/Dialogs.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MainWindow.h"
#include "tests/support/TempDir.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace testing_support;

namespace {

namespace fs = std::filesystem;

// Takes the path's native bytes through QFile::decodeName, so a name that is not plain ASCII
// reaches the dialogs as Qt itself would read it from disk. Building a QByteArray from native()
// needs it to be a std::string, which holds on POSIX systems only.
QString Name(const fs::path& file) {
    return QFile::decodeName(QByteArray::fromStdString(file.native()));
}

// Each test puts its odd file or folder under `dir`, sends it through the load, merge or save
// helpers, checks log, table and disk, and ends with ExpectWindowUsable to show that the window
// survived.
class HostileInput : public testing_support::ShownWindow {
protected:
    // Where the user's keys go. After a modal dialog closes, the offscreen
    // platform activates no window until asked.
    static QWidget* KeyTarget() {
        Form1->Window()->activateWindow();
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns a widget.
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form1->Window()));
        QWidget* focused = QApplication::focusWidget();
        // No widget may hold the focus even in an active window; the window itself then takes the
        // keys, so keyClick is not handed a null pointer.
        return focused != nullptr ? focused : Form1->Window();
    }
    // Ctrl+O, as the user presses it, with the dialog answered by `file`.
    static void LoadWithKeys(const fs::path& file) {
        // The answer has to be queued before the key press, since the command asks its dialog
        // while the key is still being handled.
        Form1->OpenDialog1->AnswerNextWith(Name(file));
        QTest::keyClick(KeyTarget(), Qt::Key_O, Qt::ControlModifier);
    }
    // Merging has no shortcut in the File menu, so the menu item's own action is triggered instead
    // of a key.
    static void Merge(const fs::path& file) {
        Form1->OpenDialog1->AnswerNextWith(Name(file));
        Form1->LoadAndMergeResource1->MenuAction()->trigger();
    }
    static void SaveWithKeys(const fs::path& file) {
        Form1->SaveDialog1->AnswerNextWith(Name(file));
        QTest::keyClick(KeyTarget(), Qt::Key_S, Qt::ControlModifier);
    }
    static std::string LastLogLine() {
        const int n = Form1->LBLog->Count();
        // An empty log gives an empty string, so a failed comparison is reported instead of row -1
        // being asked for.
        return n > 0 ? Form1->LBLog->Item(n - 1) : std::string();
    }
    // Compares the counts, then samples the first, middle and last key: rows 0, 5000 and 9999 of a
    // full table. A failed ASSERT leaves only this helper; the calling test goes on.
    static void ExpectKeysMirrorTable() {
        const EntryTable& table = Unit1::Table();
        ASSERT_EQ(Form1->LBKeys->Count(), table.EntryCount());
        for (int n : {0, table.EntryCount() / 2, table.EntryCount() - 1}) {
            if (n >= 0) {
                EXPECT_EQ(Form1->LBKeys->Item(n), table.Keys()[n]) << n;
            }
        }
    }

    // The window still does its job: a good table loads, a key shows its
    // value, an edit is stored and saved.
    void ExpectWindowUsable() {
        // Checked before anything else is loaded, since the load below replaces the state that the
        // test left behind.
        ExpectKeysMirrorTable();
        const fs::path good = dir / "good.txt";
        WriteBytes(good, "ALPHA#one#\r\nBETA#two#\r\n");
        LoadWithKeys(good);
        ASSERT_EQ(Form1->LBKeys->Count(), 2);
        // An item view takes its mouse events on the viewport, and ItemRect is used in the same
        // coordinates. Row 1 is BETA.
        QTest::mouseClick(Form1->LBKeys->List()->viewport(), Qt::LeftButton, {},
                          Form1->LBKeys->ItemRect(1).center());
        EXPECT_EQ(Form1->Memo1->Text(), "two");
        EXPECT_EQ(Form1->Memo2->Text(), "two");
        Form1->Memo1->SetText("edited");
        // Changing Memo1 alone does not touch the table; the button stores the text under the
        // selected key, which the saved file then proves.
        QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
        SaveWithKeys(dir / "usable.txt");
        EXPECT_EQ(ReadBytes(dir / "usable.txt"), "ALPHA#one#\r\nBETA#edited#\r\n");
    }

    // gtest builds a new fixture object for each test, so every test starts with its own folder.
    // ExpectWindowUsable adds good.txt and usable.txt to it.
    TempDir dir;
};

TEST_F(HostileInput, AnExecutable_LoadsAsRecordsWithoutHarm) {
    const fs::path exe = dir / "program.txt";
    // The running test program serves as binary input. /proc/self/exe is a Linux link to it, and
    // copy_file copies what the link points to.
    fs::copy_file("/proc/self/exe", exe);
    const std::string before = ReadBytes(exe);
    LoadWithKeys(exe);
    // Row 0 comes from the clearing that a load does first, so a second row is needed to show that
    // records were read.
    EXPECT_EQ(Form1->LBLog->Item(0), "Clear complete");
    EXPECT_GT(Form1->LBLog->Count(), 1);
    EXPECT_GT(Unit1::Table().EntryCount(), 0);
    EXPECT_EQ(ReadBytes(exe), before);
    ExpectWindowUsable();
}

TEST_F(HostileInput, AMillionRecords_FillTheTableAndCountTheRest) {
    const fs::path big = dir / "million.txt";
    {
        std::ofstream out(big, std::ios::binary);
        std::string chunk;
        for (int i = 0; i < 1'000'000; ++i) {
            chunk += "K" + std::to_string(i) + "#v" + std::to_string(i) + "#\r\n";
            // Writes go out in pieces of a little over 1 MiB, which spares a write per record; the
            // last, shorter piece is written after the loop.
            if (chunk.size() > (1 << 20)) {
                out << chunk;
                chunk.clear();
            }
        }
        out << chunk;
    }
    LoadWithKeys(big);
    EXPECT_EQ(Unit1::Table().EntryCount(), EntryTable::MaxEntries);
    // Keys count from K0, so the 10,000th and last one stored is K9999.
    EXPECT_EQ(Form1->LBKeys->Item(EntryTable::MaxEntries - 1), "K9999");
    // "Clear complete", a million values, the empty last record, the count.
    EXPECT_EQ(Form1->LBLog->Count(), 1 + 1'000'000 + 1 + 1);
    // Row 0 is "Clear complete", so value i stands in row i + 1. Values are logged even when their
    // record no longer fits the table.
    EXPECT_EQ(Form1->LBLog->Item(1'000'000), "v999999");
    // 1,000,000 records less the 10,000 stored leave 990,000; the empty last record is not
    // counted.
    EXPECT_EQ(LastLogLine(), "Not stored, the table is full at 10000 entries: 990000 records");
    ExpectWindowUsable();
}

TEST_F(HostileInput, OneValueOf100MB_IsStoredWholeAndLoggedCut) {
    const fs::path huge = dir / "huge.txt";
    const std::size_t size = 100u << 20;
    {
        std::ofstream out(huge, std::ios::binary);
        out << "HUGE#";
        // 1,023 letters and a line feed make 1,024 bytes, so 102,400 lines give a value of exactly
        // 104,857,600 bytes.
        const std::string line(1023, 'x');
        for (std::size_t written = 0; written < size; written += 1024)
            out << line << '\n';
        out << "#\r\n";
    }
    LoadWithKeys(huge);
    ASSERT_EQ(Unit1::Table().EntryCount(), 1);
    EXPECT_EQ(Unit1::Table().Values()[0].size(), size);
    EXPECT_EQ(Unit1::Table().OrigValues()[0].size(), size);
    // The log row states the full size but holds less than 70,000 bytes of text itself.
    EXPECT_THAT(Form1->LBLog->Item(1), HasSubstr("(" + std::to_string(size) + " bytes)"));
    EXPECT_LT(Form1->LBLog->Item(1).size(), 70'000u);
    ExpectWindowUsable();
}

TEST_F(HostileInput, AFileWithoutAnyHash_IsOneKeyWithAnEmptyValue) {
    const fs::path plain = dir / "plain.txt";
    WriteBytes(plain, "  just some prose,\r\nwith no marks at all\r\n");
    LoadWithKeys(plain);
    ASSERT_EQ(Unit1::Table().EntryCount(), 1);
    // With no hash to end it, the key runs to the end of the file: leading blanks are dropped, CR
    // LF becomes a single line feed, and the final line feed stays.
    EXPECT_EQ(Unit1::Table().Keys()[0], "just some prose,\nwith no marks at all\n");
    EXPECT_EQ(Unit1::Table().Values()[0], "");
    ExpectWindowUsable();
}

TEST_F(HostileInput, AFolderOrANamedPipe_IsRefusedWithoutReading) {
    const fs::path pipe = dir / "pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const fs::path& notAFile : {dir.Path(), pipe}) {
        LoadWithKeys(notAFile); // a pipe without a writer would block a plain open
        EXPECT_EQ(LastLogLine(), "Cannot open input file: " + notAFile.string());
        EXPECT_EQ(Unit1::Table().EntryCount(), 0);
        const int lines = Form1->LBLog->Count();
        Merge(notAFile);
        // A refused merge adds just its error line. Unlike a load, it does not clear first, so no
        // "Clear complete" appears.
        EXPECT_EQ(Form1->LBLog->Count(), lines + 1);
        EXPECT_EQ(LastLogLine(), "Cannot open input file: " + notAFile.string());
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    ExpectWindowUsable();
}

TEST_F(HostileInput, AFileRemovedAfterItWasChosen_IsReportedNotLoaded) {
    const fs::path doomed = dir / "doomed.txt";
    WriteBytes(doomed, "K#v#\r\n");
    // The real dialog: the name is typed while the file exists; the file goes
    // away before the dialog returns it to the command.
    WhenModalShows<QFileDialog>([&](QFileDialog* dialog) {
        QLineEdit* edit = NameField(dialog);
        ASSERT_NE(edit, nullptr);
        edit->setText(Name(doomed));
        fs::remove(doomed);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // The handler above must be registered by now, because Execute does not return until the
    // dialog has closed.
    Form1->ALoadRes->Execute();
    EXPECT_EQ(LastLogLine(), "Cannot open input file: " + doomed.string());
    EXPECT_EQ(Unit1::Table().EntryCount(), 0);
    ExpectWindowUsable();
}

TEST_F(HostileInput, NonAsciiNamesWithBlanks_LoadSaveAndShowAsTyped) {
    const fs::path in = dir / "Tâble des compétences ü.txt";
    const fs::path out = dir / "Сохранено — копия 1.txt";
    WriteBytes(in, "CLÉ#valeur été#\r\n");
    LoadWithKeys(in);
    EXPECT_EQ(Form1->LBKeys->Item(0), "CLÉ");
    SaveWithKeys(out);
    EXPECT_EQ(ReadBytes(out), "CLÉ#valeur été#\r\n");
    // With the file gone, the next load must log its name, which is then checked both as bytes and
    // as the text on screen.
    fs::remove(in);
    LoadWithKeys(in);
    EXPECT_EQ(LastLogLine(), "Cannot open input file: " + in.string());
    EXPECT_EQ(Form1->LBLog->ItemText(Form1->LBLog->Count() - 1),
              QStringLiteral("Cannot open input file: ") + Name(in));
    ExpectWindowUsable();
}

TEST_F(HostileInput, SavingIntoAMissingFolder_IsReportedAndCreatesNothing) {
    WriteBytes(dir / "a.txt", "A#1#\r\n");
    LoadWithKeys(dir / "a.txt");
    const fs::path target = dir / "missing" / "out.txt";
    SaveWithKeys(target);
    EXPECT_EQ(LastLogLine(), "Cannot open output file: " + target.string());
    // The line names the file, as it always has; the system's reason is one
    // pointer's rest away (after the line itself where that is wider than
    // the log).
    const QString hint = Form1->LBLog->Hint(Form1->LBLog->Count() - 1);
    const QString reason = QStringLiteral("No such file or directory");
    EXPECT_TRUE(hint == reason || hint.endsWith(QStringLiteral("\n\n") + reason))
        << hint.toStdString();
    // Saving must not make the parent folder on its own.
    EXPECT_FALSE(fs::exists(dir / "missing"));
    ExpectWindowUsable();
}

TEST_F(HostileInput, AFailingWrite_KeepsTheOldFileAndSaysWhy) {
    std::string table;
    // Each record takes at least 45 bytes, so the table comes to over 225,000 bytes, well past the
    // 65,536 allowed below.
    for (int i = 0; i < 5'000; ++i)
        table += "KEY" + std::to_string(i) + "#a value long enough to pass the limit#\r\n";
    WriteBytes(dir / "big.txt", table);
    LoadWithKeys(dir / "big.txt");
    const fs::path target = dir / "target.txt";
    WriteBytes(target, "OLD#kept#\r\n");
    {
        // The limit lives only inside this block, so the files written later in the test are not
        // held to it.
        FileSizeLimit limit(64 * 1024);
        SaveWithKeys(target);
    }
    EXPECT_EQ(ReadBytes(target), "OLD#kept#\r\n");
    EXPECT_EQ(LastLogLine(),
              "Not saved, File too large; the file on disk is unchanged: " + target.string());
    // Only big.txt and target.txt may be there; a partial or temporary file left by the failed
    // save would make three. This has to run before ExpectWindowUsable, which adds files of its
    // own.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator{}), 2);
    ExpectWindowUsable();
}

} // namespace
