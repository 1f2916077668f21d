// Viewing and editing entries through the real window: files are loaded,
// merged, saved and cleared through the window's own actions (Ctrl+O, Ctrl+S
// and the File menu), keys are chosen with the mouse and the arrow keys, and
// Memo1 is edited with the keyboard. Every file lives in a fresh folder.
#include "table/EntryTable.h"
#include "tests/support/TempDir.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;
using vcl::Application;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

class Editing : public ::testing::Test {
protected:
    void SetUp() override {
        Unit1::Table().Empty();
        app_ = std::make_unique<vcl::TApplication>();
        Application->Initialize();
        Application->SetTitle(QStringLiteral("Norvel Resource Merger by Kestin"));
        Application->CreateForm(Form1);
        Form1->Show();
        Form1->Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Window()));
    }
    void TearDown() override {
        app_.reset();
        Form1 = nullptr;
    }

    static TForm1& F() { return *Form1; }
    static const EntryTable& Table() { return Unit1::Table(); }
    static QWidget* Focused() { return QApplication::focusWidget(); }
    static QString PathText(const fs::path& file) { return QString::fromStdString(file.string()); }

    // ---- The File commands, as the user starts them ----

    static void LoadWithCtrlO(const fs::path& file) {
        F().OpenDialog1->AnswerNextWith(PathText(file));
        QTest::keyClick(Focused(), Qt::Key_O, Qt::ControlModifier);
        ASSERT_FALSE(F().OpenDialog1->HasPendingAnswer()) << "Ctrl+O did not ask for a file";
    }
    static void SaveWithCtrlS(const fs::path& file) {
        F().SaveDialog1->AnswerNextWith(PathText(file));
        QTest::keyClick(Focused(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(F().SaveDialog1->HasPendingAnswer()) << "Ctrl+S did not ask for a file";
    }
    // Opens File on the menu bar with the mouse and clicks the item.
    static void Choose(vcl::TMenuItem* item) {
        QMenuBar* bar = F().MainMenu1->Bar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(F().File1->MenuAction()).center());
        QMenu* menu = F().File1->Menu();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 1000))
            << "the File menu did not open";
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(item->MenuAction()).center());
        ASSERT_FALSE(menu->isVisible()) << "the item did not close the menu";
    }
    static void MergeFromMenu(const fs::path& file) {
        F().OpenDialog1->AnswerNextWith(PathText(file));
        Choose(F().LoadAndMergeResource1);
        ASSERT_FALSE(F().OpenDialog1->HasPendingAnswer()) << "the menu did not run Load-and-merge";
    }
    static void SaveFromMenu(const fs::path& file) {
        F().SaveDialog1->AnswerNextWith(PathText(file));
        Choose(F().SaveTxtresource1);
        ASSERT_FALSE(F().SaveDialog1->HasPendingAnswer()) << "the menu did not run Save";
    }

    // ---- The key list, the buttons and Memo1, as the user works them ----

    static void ClickKey(int row) {
        QListWidget* list = F().LBKeys->List();
        ASSERT_NE(list->item(row), nullptr) << "no row " << row;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    static void KeyInList(Qt::Key key) { QTest::keyClick(F().LBKeys->Widget(), key); }
    static void Press(vcl::TButton* button) { QTest::mouseClick(button->Widget(), Qt::LeftButton); }
    static QPlainTextEdit* Editor() { return F().Memo1->Editor(); }
    // Clicks into Memo1 and selects its whole text, so what is typed next
    // replaces it.
    static void SelectAllInMemo1() {
        QTest::mouseClick(Editor()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier);
    }
    static void Type(const QString& text) { QTest::keyClicks(Editor(), text); }
    static void Retype(const QString& text) {
        SelectAllInMemo1();
        if (text.isEmpty())
            QTest::keyClick(Editor(), Qt::Key_Backspace);
        else
            Type(text);
    }

    static Lines Items(vcl::TListBox* list) {
        Lines lines;
        for (int i = 0; i < list->Count(); ++i)
            lines.push_back(list->Item(i));
        return lines;
    }
    static Lines Keys() { return Items(F().LBKeys); }
    static Lines Log() { return Items(F().LBLog); }

    std::unique_ptr<vcl::TApplication> app_;
    TempDir dir_;
};

// ---- The commands through the window's actions ----

TEST_F(Editing, CtrlO_LoadsTheFileIntoTableKeysAndLog) {
    const fs::path file = dir_ / "table.txt";
    WriteBytes(file, "/ header\r\nA#one#\r\n#orphan#\r\nB#two#\r\n");
    LoadWithCtrlO(file);
    EXPECT_EQ(Keys(), (Lines{"A", "B"}));
    EXPECT_EQ(Log(), (Lines{"Clear complete", "one", "orphan", "two", ""}));
    EXPECT_EQ(Table().EntryCount(), 2);
    EXPECT_EQ(Table().Values()[1], "two");
    EXPECT_EQ(F().OpenDialog1->FileName(), PathText(file));

    const fs::path missing = dir_ / "missing.txt";
    LoadWithCtrlO(missing);
    EXPECT_EQ(Keys(), Lines{});
    EXPECT_EQ(Log(), (Lines{"Clear complete", "Cannot open input file: " + missing.string()}));
    EXPECT_EQ(Table().EntryCount(), 0);
}

TEST_F(Editing, MenuLoadAndMerge_AppendsOnlyNewKeysAndLogsThem) {
    const fs::path first = dir_ / "first.txt", second = dir_ / "second.txt";
    WriteBytes(first, "A#one#\r\nB#two#\r\n");
    WriteBytes(second, "B#other#\r\nC#three#\r\nC#again#\r\nD##\r\n");
    LoadWithCtrlO(first);
    MergeFromMenu(second);
    EXPECT_EQ(Keys(), (Lines{"A", "B", "C", "D"}));
    EXPECT_EQ(Log(), (Lines{"Merging: ", "+++ three", "+++ "}));
    EXPECT_EQ(Table().EntryCount(), 4);
    EXPECT_EQ(Table().Values()[1], "two");
    EXPECT_EQ(Table().Values()[2], "three");
}

TEST_F(Editing, MenuSave_WritesCurrentValuesAndLogsNothingOrOneLineOnFailure) {
    const fs::path in = dir_ / "in.txt", out = dir_ / "out";
    WriteBytes(in, "/ dropped\nA#one#\nB#two\nlines#\n");
    LoadWithCtrlO(in);
    const Lines logBefore = Log();
    SaveFromMenu(out);
    EXPECT_EQ(ReadBytes(out), "A#one#\r\nB#two\r\nlines#\r\n");
    EXPECT_EQ(Log(), logBefore);

    const fs::path nowhere = dir_ / "no-such-folder" / "out.txt";
    SaveFromMenu(nowhere);
    ASSERT_EQ(Log().size(), logBefore.size() + 1);
    EXPECT_EQ(Log().back().rfind("Cannot open output file: " + nowhere.string(), 0), 0u)
        << Log().back();
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(Editing, MenuClearData_EmptiesTableKeysAndLogButNotTheMemos) {
    const fs::path file = dir_ / "table.txt";
    WriteBytes(file, "A#one#\r\nB#two#\r\n");
    LoadWithCtrlO(file);
    ClickKey(1);
    Choose(F().ClearData1);
    EXPECT_EQ(Keys(), Lines{});
    EXPECT_EQ(Log(), Lines{"Clear complete"});
    EXPECT_EQ(Table().EntryCount(), 0);
    EXPECT_TRUE(Table().Keys()[0].empty());
    EXPECT_EQ(F().Memo1->Text(), "two");
    EXPECT_EQ(F().Memo2->Text(), "two");
}

TEST_F(Editing, CancelInEachDialog_IsNotReported) {
    struct Case {
        const char* name;
        vcl::TOpenDialog* dialog;
        std::function<void()> start;
        Lines keysAfter;
        Lines logAfter;
    };
    const Lines loaded = {"Clear complete", "one", ""};
    const Case cases[] = {
        {"Load by Ctrl+O",
         F().OpenDialog1,
         [] { QTest::keyClick(Focused(), Qt::Key_O, Qt::ControlModifier); },
         {},
         {"Clear complete"}},
        {"Load from the menu",
         F().OpenDialog1,
         [] { Choose(F().LoadTxtResource1); },
         {},
         {"Clear complete"}},
        {"Load-and-merge from the menu",
         F().OpenDialog1,
         [] { Choose(F().LoadAndMergeResource1); },
         {"A"},
         loaded},
        {"Save from the menu",
         F().SaveDialog1,
         [] { Choose(F().SaveTxtresource1); },
         {"A"},
         loaded},
        {"Save by Ctrl+S",
         F().SaveDialog1,
         [] { QTest::keyClick(Focused(), Qt::Key_S, Qt::ControlModifier); },
         {"A"},
         loaded},
    };
    const fs::path file = dir_ / "table.txt";
    WriteBytes(file, "A#one#\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadWithCtrlO(file);
        c.dialog->CancelNext();
        c.start();
        EXPECT_FALSE(c.dialog->HasPendingAnswer()) << "the dialog was not shown";
        EXPECT_EQ(Keys(), c.keysAfter);
        EXPECT_EQ(Log(), c.logAfter);
        EXPECT_EQ(Table().EntryCount(), static_cast<int>(c.keysAfter.size()));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 1)
            << "a file was written";
    }
}

} // namespace

int main(int argc, char** argv) {
    // Each test makes its own application object, which owns the QApplication,
    // as the program does once.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
