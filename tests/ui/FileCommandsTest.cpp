// What every command of the File menu does around its work: the wait cursor
// while it works, the usual pointer over its dialog, and the log's last line
// in view when it ends, wherever the user had scrolled the log.
#include "table/EntryTable.h"
#include "tests/support/Dialogs.h"
#include "tests/support/MainWindow.h"
#include "tests/support/SampleTables.h"
#include "tests/support/TempDir.h"
#include "ui/Unit1.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

QString PathText(const fs::path& file) {
    return QString::fromStdString(file.string());
}
void Load(const fs::path& file) {
    Form1->OpenDialog1->AnswerNextWith(PathText(file));
    Form1->ALoadRes->Execute();
}
void Merge(const fs::path& file) {
    Form1->OpenDialog1->AnswerNextWith(PathText(file));
    Form1->ALoadAndMerge->Execute();
}
void Save(const fs::path& file) {
    Form1->SaveDialog1->AnswerNextWith(PathText(file));
    Form1->ASaveRes->Execute();
}

struct Command {
    const char* name;
    std::function<void(const TempDir& dir)> run;
};

// Each command as the user runs it, on a table of 10,000 entries in
// table.txt, with more.txt beside it.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"Clear", [](const TempDir&) { Form1->AClear->Execute(); }},
        {"Load", [](const TempDir& dir) { Load(dir / "table.txt"); }},
        {"Load of a missing file", [](const TempDir& dir) { Load(dir / "missing.txt"); }},
        {"Load and merge", [](const TempDir& dir) { Merge(dir / "more.txt"); }},
        {"Save, refused",
         [](const TempDir& dir) {
             Unit1::Table().Replace(0, "a # in it");
             Save(dir / "out.txt");
         }},
        {"Save with a warning",
         [](const TempDir& dir) {
             Unit1::Table().Replace(0, " a leading blank");
             Save(dir / "out.txt");
         }},
        {"Save into a missing folder",
         [](const TempDir& dir) { Save(dir / "missing" / "out.txt"); }},
        {"Load from the command line",
         [](const TempDir& dir) { Form1->LoadFile(dir / "table.txt"); }},
    };
    return commands;
}

class FileCommands : public ShownWindow {
protected:
    void SetUp() override {
        ShownWindow::SetUp();
        WriteBytes(dir_ / "table.txt", samples::WordTable(10'000));
        WriteBytes(dir_ / "more.txt", samples::WordTable(50, 40, "MORE"));
    }
    // The log scrolled to its top and to the right, as a user reading it.
    static void ScrollLogAway() {
        QListView* log = F().LBLog->List();
        log->scrollToTop();
        log->horizontalScrollBar()->setValue(log->horizontalScrollBar()->maximum());
    }

    TempDir dir_;
};

// Whether the log's last line shows whole, from its start.
::testing::AssertionResult LastLogLineInView() {
    vcl::TListBox* log = Form1->LBLog;
    const int last = log->Count() - 1;
    const QRect row = log->ItemRect(last);
    const QRect view = log->List()->viewport()->rect();
    if (row.top() < view.top() || row.bottom() > view.bottom() || row.left() != 0)
        return ::testing::AssertionFailure()
               << "row " << last << " at y " << row.top() << ", x " << row.left()
               << "; the view is " << view.height() << " high";
    return ::testing::AssertionSuccess();
}

TEST_F(FileCommands, EveryCommand_EndsWithTheLastLogLineInView) {
    for (const Command& command : Commands()) {
        Load(dir_ / "table.txt");
        ASSERT_GT(F().LBLog->Count(), 10'000);
        ScrollLogAway();
        ASSERT_FALSE(LastLogLineInView());
        command.run(dir_);
        EXPECT_TRUE(LastLogLineInView()) << command.name << ": " << Items(*F().LBLog).back();
    }
}

// What the pointer was each time the lists changed during a command.
class CursorWhileListsChange : public QObject {
public:
    CursorWhileListsChange() {
        for (vcl::TListBox* list : {Form1->LBKeys, Form1->LBLog}) {
            QAbstractItemModel* model = list->List()->model();
            connect(model, &QAbstractItemModel::rowsInserted, this, [this] { Note(); });
            connect(model, &QAbstractItemModel::modelReset, this, [this] { Note(); });
        }
    }
    // Qt::WaitCursor, or -1 for the usual pointer.
    std::vector<int> shapes;

private:
    void Note() {
        const QCursor* cursor = QApplication::overrideCursor();
        shapes.push_back(cursor != nullptr ? cursor->shape() : -1);
    }
};

TEST_F(FileCommands, EveryCommand_ShowsTheWaitCursorWhileItWorks) {
    for (const Command& command : Commands()) {
        Load(dir_ / "table.txt");
        CursorWhileListsChange seen;
        command.run(dir_);
        ASSERT_FALSE(seen.shapes.empty()) << command.name << " changed no list";
        for (int shape : seen.shapes)
            EXPECT_EQ(shape, Qt::WaitCursor) << command.name;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << command.name << " left it set";
    }
}

TEST_F(FileCommands, Dialogs_ShowTheUsualPointer) {
    for (vcl::TAction* action : {F().ALoadRes, F().ALoadAndMerge, F().ASaveRes}) {
        bool shown = false;
        const QCursor* cursor = nullptr;
        WhenModalShows<QFileDialog>([&](QFileDialog* dialog) {
            shown = true;
            cursor = QApplication::overrideCursor();
            dialog->reject();
        });
        action->Execute();
        EXPECT_TRUE(shown) << action->Name().toStdString();
        EXPECT_EQ(cursor, nullptr) << action->Name().toStdString();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

} // namespace
