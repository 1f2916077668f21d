// A table named on the command line is loaded as File > Load Txt Resource
// loads it: the same table, key list and log, after a Clear, and the open
// dialog offers that file next.
#include "table/EntryTable.h"
#include "tests/support/Dialogs.h"
#include "tests/support/MainWindow.h"
#include "tests/support/TempDir.h"
#include "ui/Startup.h"
#include "ui/Unit1.h"

#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <stdexcept>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using testing_support::TempDir;
using testing_support::WriteBytes;
namespace fs = std::filesystem;

namespace {

struct Shown {
    std::vector<std::string> keys;
    std::vector<std::string> log;
    std::vector<std::pair<std::string, std::string>> entries;
    bool operator==(const Shown&) const = default;
};

class LoadFile : public testing_support::MainWindowTest {
protected:
    // What an earlier session left: entries, keys and log lines.
    static void Leftovers() {
        EntryTable::Fill fill(Unit1::Table());
        fill.Store("OLD", "old value");
        Form1->LBKeys->AddItem("OLD");
        Form1->LBLog->AddItem("an old log line");
    }
    static Shown Now() {
        Shown shown{
            testing_support::Items(*Form1->LBKeys), testing_support::Items(*Form1->LBLog), {}};
        const EntryTable& table = Unit1::Table();
        for (int i = 0; i < EntryTable::MaxEntries; ++i)
            if (table.IsFilled(i))
                shown.entries.emplace_back(table.Keys()[i], table.Values()[i]);
        return shown;
    }
    // The same start, then Load through the action and its dialog.
    static Shown ByLoadAction(const fs::path& file) {
        Leftovers();
        Form1->OpenDialog1->AnswerNextWith(QFile::decodeName(file.c_str()));
        Form1->ALoadRes->Execute();
        EXPECT_FALSE(Form1->OpenDialog1->HasPendingAnswer());
        return Now();
    }

    TempDir dir;
};

TEST_F(LoadFile, GivesWhatTheLoadActionGives_FromAClearStart) {
    const fs::path file = dir / "table.txt";
    WriteBytes(file, "/ a comment\r\nK1#one#\r\nK2##\r\n");

    Leftovers();
    Form1->LoadFile(file);
    const Shown loaded = Now();

    EXPECT_EQ(loaded.keys, (std::vector<std::string>{"K1", "K2"}));
    EXPECT_EQ(loaded.entries.front(), (std::pair<std::string, std::string>{"K1", "one"}));
    for (const std::string& line : loaded.log)
        EXPECT_EQ(line.find("old"), std::string::npos) << "Clear did not run first: " << line;
    EXPECT_EQ(Form1->OpenDialog1->FileName(), QFile::decodeName(file.c_str()));

    EXPECT_EQ(loaded, ByLoadAction(file));
}

TEST_F(LoadFile, MissingFile_IsReportedAsTheLoadActionReportsIt) {
    const fs::path file = dir / "missing.txt";
    Leftovers();
    Form1->LoadFile(file);
    const Shown loaded = Now();

    EXPECT_TRUE(loaded.keys.empty());
    EXPECT_TRUE(loaded.entries.empty());
    ASSERT_FALSE(loaded.log.empty());
    EXPECT_EQ(loaded, ByLoadAction(file));
    EXPECT_EQ(Form1->OpenDialog1->FileName(), QFile::decodeName(file.c_str()));
}

// What escapes the load of the command line's file is shown as what escapes
// a menu command is, and the window stays, with its log, and keeps working.
TEST_F(LoadFile, AFailureWhileLoadingAtStart_IsShownAndTheWindowStaysWithItsLog) {
    const fs::path file = dir / "table.txt";
    WriteBytes(file, "K1#one#\r\n");
    QString shown;
    Form1->AClear->OnExecute = [&shown](vcl::TObject* sender) {
        Form1->AClearExecute(sender);
        // Armed here: showing the window runs the events due before.
        testing_support::WhenModalShows<QMessageBox>([&shown](QMessageBox* box) {
            shown = box->text();
            box->accept();
        });
        throw std::runtime_error("the load failed");
    };
    EXPECT_NO_THROW(ui::LoadAtStart(file));
    EXPECT_EQ(shown, QStringLiteral("the load failed."));
    EXPECT_TRUE(Form1->Window()->isVisible());
    EXPECT_EQ(Now().log, (std::vector<std::string>{"Clear complete"}));

    Form1->AClear->OnExecute = vcl::Handler(Form1, &TForm1::AClearExecute);
    Form1->LoadFile(file);
    EXPECT_EQ(Now().keys, (std::vector<std::string>{"K1"}));
}

TEST_F(LoadFile, NameThatIsNotUtf8_OpensThatVeryFile) {
    const fs::path file = dir / "t\xe9\xff.txt";
    WriteBytes(file, "KEY#value#\r\n");
    Form1->LoadFile(file);
    EXPECT_EQ(Now().entries, (std::vector<std::pair<std::string, std::string>>{{"KEY", "value"}}));
}

} // namespace
