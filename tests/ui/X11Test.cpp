// What only a real X server shows, with real input events: the titles the
// window manager reads, mouse clicks on the key list, Return on a focused
// button, the rows a list shows and the log after a refusal, all sent
// through the server with xdotool and read back with xprop. Run under
// xvfb-run; without a display every test is skipped.
#include "table/EntryTable.h"
#include "tests/support/Dialogs.h"
#include "tests/support/MainWindow.h"
#include "tests/support/QtPrint.h"
#include "tests/support/SampleTables.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/TempDir.h"
#include "ui/Title.h"
#include "ui/Unit1.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QListView>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs an X tool and gives what it printed; fails the test when it fails.
QString RunTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(10'000) || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " " << arguments.join(u' ').toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The window's title as the window manager reads it, from one property.
QString TitleProperty(QWidget* window, const char* property) {
    const QString out =
        RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QString::fromLatin1(property)});
    // _NET_WM_NAME(UTF8_STRING) = "the title"
    const qsizetype start = out.indexOf(QStringLiteral(" = \""));
    if (start < 0)
        return QStringLiteral("<no %1>").arg(QString::fromLatin1(property));
    return out.mid(start + 4).trimmed().chopped(1);
}

class X11 : public testing_support::MainWindowTest {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no X display: run under xvfb-run (scripts/test does)";
        for (const char* tool : {"xprop", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is missing (Debian: x11-utils, xdotool)";
        }
        // Qt aborts when the display cannot be reached: ask the server first.
        QProcess probe;
        probe.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-len"),
                                              QStringLiteral("0"), QStringLiteral("WM_NAME")});
        if (!probe.waitForFinished(10'000) || probe.exitCode() != 0)
            GTEST_SKIP() << "the X display " << display << " cannot be reached";
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        MainWindowTest::SetUp();
        ShowAndActivate();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    static QMainWindow* Window() { return Form1->Window(); }

    // A real click, through the X server, at `pos` in `widget`. Waits until
    // the widget has had it.
    static void RealClick(QWidget* widget, QPoint pos, bool ctrl = false) {
        const QPoint at = widget->mapTo(widget->window(), pos);
        Presses counter(widget);
        QStringList args = {QStringLiteral("mousemove"), QStringLiteral("--window"),
                            QString::number(widget->window()->winId()), QString::number(at.x()),
                            QString::number(at.y())};
        if (ctrl)
            args << QStringLiteral("keydown") << QStringLiteral("ctrl");
        args << QStringLiteral("click") << QStringLiteral("1");
        if (ctrl)
            args << QStringLiteral("keyup") << QStringLiteral("ctrl");
        RunTool(QStringLiteral("xdotool"), args);
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.releases > 0; }, 5000))
            << "the click did not arrive";
        QTest::qWait(20);
    }
    // A real key press through the X server, to the focused widget.
    static void RealKey(const char* key) {
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(key)});
    }

    // Counts mouse releases on a widget.
    struct Presses : QObject {
        explicit Presses(QWidget* w) : widget(w) { widget->installEventFilter(this); }
        ~Presses() override { widget->removeEventFilter(this); }
        bool eventFilter(QObject*, QEvent* event) override {
            releases += event->type() == QEvent::MouseButtonRelease;
            return false;
        }
        QWidget* widget;
        int releases = 0;
    };
};

TEST_F(X11, Titles_AreExactlyTheCaptions) {
    const QString caption = ui::WindowCaption();
    EXPECT_EQ(TitleProperty(Window(), "_NET_WM_NAME"), caption);
    EXPECT_EQ(TitleProperty(Window(), "WM_NAME"), caption);

    // The open dialog has its own title; a message box has the application's.
    QString dialogNetName, dialogName, boxNetName;
    testing_support::WhenModalShows<QFileDialog>([&](QFileDialog* dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        dialogNetName = TitleProperty(dialog, "_NET_WM_NAME");
        dialogName = TitleProperty(dialog, "WM_NAME");
        dialog->reject();
    });
    F().OpenDialog1->Execute();
    EXPECT_EQ(dialogNetName, QStringLiteral("Open Resource File"));
    EXPECT_EQ(dialogName, QStringLiteral("Open Resource File"));

    testing_support::WhenModalShows<QMessageBox>([&](QMessageBox* box) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        boxNetName = TitleProperty(box, "_NET_WM_NAME");
        box->accept();
    });
    vcl::Application->ShowException(vcl::Exception(QStringLiteral("A failure")));
    EXPECT_EQ(boxNetName, ui::ApplicationTitle());
}

TEST_F(X11, RealClicksOnTheKeyList_NeverEmptyTheSelection) {
    testing_support::Fill({{"A", "one"}, {"B", "two"}});
    QListView* list = F().LBKeys->List();
    QWidget* viewport = list->viewport();
    RealClick(viewport, F().LBKeys->ItemRect(0).center());
    ASSERT_EQ(F().LBKeys->ItemIndex(), 0);
    ASSERT_EQ(F().Memo1->Text(), "one");
    F().Memo1->Editor()->setPlainText(QStringLiteral("edited"));

    const QPoint below(viewport->width() / 2, viewport->height() - 10);
    ASSERT_FALSE(list->indexAt(below).isValid());
    RealClick(viewport, below);
    EXPECT_EQ(F().LBKeys->ItemIndex(), 0) << "a click below the keys";
    RealClick(viewport, F().LBKeys->ItemRect(0).center(), true);
    EXPECT_EQ(F().LBKeys->ItemIndex(), 0) << "Ctrl+click on the selected key";
    EXPECT_EQ(F().Memo1->Text(), "edited") << "LBKeysClick ran";

    RealClick(viewport, F().LBKeys->ItemRect(1).center());
    EXPECT_EQ(F().LBKeys->ItemIndex(), 1);
    EXPECT_EQ(F().Memo1->Text(), "two");
}

TEST_F(X11, RealReturn_PressesTheFocusedButtonButNotFromMemo1) {
    testing_support::Fill({{"K", "v"}});
    RealClick(F().LBKeys->List()->viewport(), F().LBKeys->ItemRect(0).center());
    ASSERT_EQ(F().Memo1->Text(), "v");

    // Return in Memo1: a line break, no button.
    F().Memo1->Editor()->setFocus();
    F().Memo1->Editor()->moveCursor(QTextCursor::End);
    RealKey("Return");
    ASSERT_TRUE(QTest::qWaitFor([] { return F().Memo1->Text() == "v\n"; }, 5000))
        << "Return did not reach Memo1: " << F().Memo1->Text();
    EXPECT_EQ(Unit1::Table().Values()[0], "v");

    F().Button1->Widget()->setFocus();
    RealKey("Return");
    EXPECT_TRUE(QTest::qWaitFor([] { return Unit1::Table().Values()[0] == "v\n"; }, 5000))
        << "Return on Update Value String did not press it";

    F().Button2->Widget()->setFocus();
    RealKey("KP_Enter");
    EXPECT_TRUE(QTest::qWaitFor([] { return Unit1::Table().Values()[0] == "v"; }, 5000))
        << "Enter on Revert did not press it";
}

// ---- Rows and the log ----

TEST_F(X11, KeyList_RowsAreTheFontHeightAndFillTheList) {
    std::vector<std::pair<std::string, std::string>> records;
    for (int i = 0; i < 100; ++i)
        records.emplace_back("KEY" + std::to_string(i), "value " + std::to_string(i));
    testing_support::Fill(records);
    vcl::TListBox* keys = F().LBKeys;
    QWidget* viewport = keys->List()->viewport();
    const int row = std::max(13, QFontMetrics(keys->List()->font()).height());
    EXPECT_EQ(keys->RowHeight(), row);
    EXPECT_EQ(keys->ItemRect(1).top() - keys->ItemRect(0).top(), row);
    int whole = 0;
    while (viewport->rect().contains(keys->ItemRect(whole)))
        ++whole;
    EXPECT_EQ(whole, viewport->height() / row);
    RecordProperty("KeysInView", whole);

    // The last key in view is there for the mouse.
    RealClick(viewport, keys->ItemRect(whole - 1).center());
    EXPECT_EQ(keys->ItemIndex(), whole - 1);
}

class X11Log : public X11 {
protected:
    // Ctrl+O on `table`, as the user loads it; the log then holds a line a
    // record.
    void LoadWithCtrlO(const std::string& table) {
        testing_support::WriteBytes(dir_ / "table.txt", table);
        F().OpenDialog1->AnswerNextWith(QString::fromStdString((dir_ / "table.txt").string()));
        RealKey("ctrl+o");
        ASSERT_TRUE(QTest::qWaitFor([] { return F().LBLog->Count() > 10'000; }, 10'000))
            << "Ctrl+O did not load the table";
        QApplication::processEvents();
    }
    // The user scrolls the log back to its first lines.
    static void ReadTheLogFromTheTop() {
        F().LBLog->List()->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
    }
    // Waits for the log to grow past `count` lines; gives its last line.
    static std::string LineAfter(int count) {
        EXPECT_TRUE(QTest::qWaitFor([count] { return F().LBLog->Count() > count; }, 5000))
            << "nothing was logged";
        QApplication::processEvents();
        return F().LBLog->Item(F().LBLog->Count() - 1);
    }
    // Whether the last line shows whole in the log, from its start.
    static ::testing::AssertionResult LastLineInView() {
        vcl::TListBox* log = F().LBLog;
        const int last = log->Count() - 1;
        const QRect row = log->ItemRect(last);
        QWidget* viewport = log->List()->viewport();
        if (!viewport->rect().contains(row.topLeft()) || row.bottom() > viewport->height() ||
            log->List()->indexAt(row.center()).row() != last)
            return ::testing::AssertionFailure() << "line " << last << " is at " << row.y()
                                                 << " in a view of " << viewport->height();
        return ::testing::AssertionSuccess();
    }

    testing_support::TempDir dir_;
};

TEST_F(X11Log, RefusedSave_AfterALongLog_ItsLineIsInView) {
    LoadWithCtrlO(samples::WordTable(10'000));
    RealClick(F().LBKeys->List()->viewport(), F().LBKeys->ItemRect(0).center());
    F().Memo1->Editor()->setPlainText(QStringLiteral("one # too many"));
    RealClick(F().Button1->Widget(), F().Button1->Widget()->rect().center());
    ASSERT_EQ(Unit1::Table().Values()[0], "one # too many");
    ReadTheLogFromTheTop();
    ASSERT_FALSE(LastLineInView());

    const int before = F().LBLog->Count();
    F().SaveDialog1->AnswerNextWith(QString::fromStdString((dir_ / "out.txt").string()));
    F().LBKeys->List()->setFocus();
    RealKey("ctrl+s");
    EXPECT_EQ(LineAfter(before), "Not saved, the file format cannot store \"#\" in a value: KEY0");
    EXPECT_TRUE(LastLineInView());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt"));
}

TEST_F(X11Log, RefusedUpdate_AfterALongLog_ItsLineIsInView) {
    const testing_support::ScopedLocale locale("ru_RU.UTF-8");
    LoadWithCtrlO("KEY#\xcf\xf0\xe8#\r\n" + samples::WordTable(10'000));
    RealClick(F().LBKeys->List()->viewport(), F().LBKeys->ItemRect(0).center());
    F().Memo1->Editor()->setPlainText(QStringLiteral("\u00e9"));
    ReadTheLogFromTheTop();
    ASSERT_FALSE(LastLineInView());

    const int before = F().LBLog->Count();
    RealClick(F().Button1->Widget(), F().Button1->Widget()->rect().center());
    EXPECT_EQ(LineAfter(before), "Not updated, \\u00e9 cannot be written in Windows-1251: KEY");
    EXPECT_TRUE(LastLineInView());
}

} // namespace
