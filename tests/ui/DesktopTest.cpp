// What a user of a desktop meets beyond the form's layout: rows of the
// font's height, Return on a focused button, values of any size in the
// memos, log lines that can be read to their end, no files left in the home
// folder, and a clear word when there is no display at all.
#include "table/EntryTable.h"
#include "tests/support/Dialogs.h"
#include "tests/support/MainWindow.h"
#include "tests/support/TempDir.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

class Desktop : public testing_support::ShownWindow {
protected:
    static const EntryTable& Table() { return Unit1::Table(); }
};

// ---- Rows ----

// The form's rows: the list font's height, never less than the form's 13
// pixels, with nothing added for the style's padding or for marks stacked
// above capitals. The key list then shows as many keys as the form meant.
TEST_F(Desktop, Rows_AreTheFontHeightAndAtLeastTheItemHeight) {
    Fill({{"A", "1"}, {"B", "2"}, {"C", "3"}});
    for (vcl::TListBox* box : {F().LBKeys, F().LBLog}) {
        SCOPED_TRACE(box->Name().toStdString());
        const QFont keep = box->List()->font();
        for (int pixels : {6, 11, 24}) {
            QFont font = keep;
            font.setPixelSize(pixels);
            box->List()->setFont(font);
            const int row = std::max(13, QFontMetrics(font).height());
            EXPECT_EQ(box->RowHeight(), row) << pixels << " px";
            if (box->Count() == 0)
                continue;
            EXPECT_EQ(box->ItemRect(0).height(), row) << pixels << " px";
            EXPECT_EQ(box->ItemRect(2).top(), box->ItemRect(0).top() + 2 * row) << pixels << " px";
        }
        box->List()->setFont(keep);
    }
}

// ---- Buttons ----

TEST_F(Desktop, ReturnOnAFocusedButton_PressesIt) {
    Fill({{"K", "v"}});
    ClickKey(0);
    F().Memo1->Editor()->setPlainText(QStringLiteral("edited"));
    const struct {
        vcl::TButton* button;
        Qt::Key key;
        const char* expected;
    } cases[] = {
        {F().Button1, Qt::Key_Return, "edited"},
        {F().Button2, Qt::Key_Return, "v"},
        {F().Button1, Qt::Key_Enter, "edited"},
        {F().Button2, Qt::Key_Enter, "v"},
    };
    for (const auto& c : cases) {
        c.button->Widget()->setFocus();
        QTest::keyClick(c.button->Widget(), c.key,
                        c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(Table().Values()[0], c.expected)
            << c.button->Name().toStdString() << " key " << c.key;
    }
}

// ---- Values of any size ----

std::string Unbroken(std::size_t n) {
    std::string s;
    s.reserve(n);
    while (s.size() < n)
        s += "caf\xC3\xA9-\xFF-x"; // multi-byte and invalid bytes, no blank
    s.resize(n);
    return s;
}

std::string Lines(std::size_t n, std::size_t lineLength) {
    std::string s;
    s.reserve(n);
    while (s.size() < n) {
        s.append(lineLength, 'w');
        s += '\n';
    }
    s.resize(n);
    return s;
}

TEST_F(Desktop, ValuesWithinTheLimits_AreShownWholeAndEditable) {
    using vcl::TMemo;
    const std::vector<std::string> values = {
        std::string(100, 'a'),
        Lines(1 << 20, 79),
        Unbroken(TMemo::MaxEditLineBytes),
        Lines(TMemo::MaxEditBytes, TMemo::MaxEditLineBytes), // both limits exactly
        Lines(TMemo::MaxEditLines * 2, 1),                   // the most lines, each "w"
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        Unit1::Table().Empty();
        F().LBKeys->Clear();
        Fill({{"K", values[i]}});
        ClickKey(0);
        EXPECT_FALSE(F().Memo1->Cut()) << i;
        EXPECT_FALSE(F().Memo1->Editor()->isReadOnly()) << i;
        EXPECT_TRUE(F().Memo1->Note().isEmpty()) << i;
        EXPECT_TRUE(F().Memo1->Text() == values[i]) << i << ": not the same bytes";
        F().Button1->Button()->click();
        EXPECT_TRUE(Table().Values()[0] == values[i]) << i;
    }
}

TEST_F(Desktop, ValuesBeyondTheLimits_ShowTheirBeginningReadOnlyAndAreNeverStoredCut) {
    using vcl::TMemo;
    struct Case {
        const char* what;
        std::string value;
    };
    const Case cases[] = {
        {"1 MB in one line", Unbroken(1 << 20)},
        {"a line one byte too long", "short\n" + Unbroken(TMemo::MaxEditLineBytes + 1)},
        {"one byte too large", Lines(TMemo::MaxEditBytes + 1, 100)},
        {"one line too many", Lines(TMemo::MaxEditLines * 2 + 1, 1)},
        {"4 MB of empty lines", std::string(4'000'000, '\n')},
        {"100 MB in lines", Lines(100 << 20, 100)},
    };
    for (const Case& c : cases) {
        Unit1::Table().Empty();
        F().LBKeys->Clear();
        Fill({{"K", c.value}, {"S", "small"}});
        ClickKey(0);
        TMemo* memo1 = F().Memo1;
        ASSERT_TRUE(memo1->Cut()) << c.what;
        const std::string shown = memo1->Text();
        EXPECT_GT(shown.size(), 0u) << c.what;
        EXPECT_LT(shown.size(), c.value.size()) << c.what;
        EXPECT_TRUE(c.value.compare(0, shown.size(), shown) == 0)
            << c.what << ": not its beginning";
        EXPECT_LE(shown.size(), TMemo::MaxEditBytes) << c.what;
        EXPECT_TRUE(memo1->Editor()->isReadOnly()) << c.what;
        EXPECT_TRUE(memo1->Note().contains(
            QLocale(QLocale::English).toString(static_cast<qulonglong>(c.value.size()))))
            << c.what << ": " << memo1->Note().toStdString();
        EXPECT_TRUE(memo1->Editor()->findChild<QWidget*>(QStringLiteral("CutNote"))->isVisible());
        EXPECT_TRUE(F().Memo2->Cut()) << c.what;
        EXPECT_TRUE(F().Memo2->Text() == shown) << c.what << ": Memo2 shows another beginning";

        // Typing is refused, and Update keeps the stored value whole.
        memo1->Editor()->setFocus();
        QTest::keyClicks(memo1->Editor(), QStringLiteral("typed"));
        F().Button1->Button()->click();
        EXPECT_TRUE(Table().Values()[0] == c.value) << c.what << ": the cut text was stored";
        ASSERT_GT(F().LBLog->Count(), 0);
        EXPECT_EQ(F().LBLog->Item(F().LBLog->Count() - 1),
                  "Not updated, the value is too large to edit here: K")
            << c.what;

        // The next value is editable again.
        ClickKey(1);
        EXPECT_FALSE(memo1->Cut());
        EXPECT_FALSE(memo1->Editor()->isReadOnly());
        EXPECT_TRUE(memo1->Note().isEmpty());
        EXPECT_EQ(memo1->Text(), "small");
    }
}

// ---- Long log lines ----

TEST_F(Desktop, LongLogLine_ItsEndIsReachedWithTheScrollBar) {
    vcl::TListBox* log = F().LBLog;
    log->AddItem("short first line");
    std::string longLine;
    while (longLine.size() < 3000)
        longLine += "word ";
    longLine += "END";
    log->AddItem(longLine);
    QApplication::processEvents();
    QListView* list = log->List();
    const int textWidth = list->fontMetrics().horizontalAdvance(QString::fromStdString(longLine));
    QScrollBar* bar = list->horizontalScrollBar();
    EXPECT_GE(bar->maximum() + list->viewport()->width(), textWidth);
    EXPECT_TRUE(bar->isVisible());
    // Scrolled to the end, the row's text ends inside the view.
    bar->setValue(bar->maximum());
    const QRect row = log->ItemRect(1);
    EXPECT_GE(row.right() + 1, list->viewport()->width() - 1);
    EXPECT_LE(row.left() + textWidth, list->viewport()->width());
}

TEST_F(Desktop, WiderLineShorterInBytes_IsReachedOnceShown) {
    // The widest line need not be the longest in bytes.
    vcl::TListBox* log = F().LBLog;
    const std::string narrow(400, 'i');
    const std::string wide = std::string(300, 'W') + "END";
    log->AddItem(narrow);
    log->AddItem(wide);
    QApplication::processEvents();
    QTest::qWait(50);
    QListView* list = log->List();
    const int wideWidth = list->fontMetrics().horizontalAdvance(QString::fromStdString(wide));
    EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), wideWidth);
}

// ---- No files of its own ----

// Every file under `folder`, as paths relative to it.
std::vector<std::string> FilesUnder(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.push_back(fs::relative(entry.path(), folder).string());
    return files;
}

// The user's home and XDG folders point into a fresh folder before the
// application object exists.
class NoFiles : public testing_support::MainWindowTest {
protected:
    void SetUp() override {
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name,
                                old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        }
        fs::create_directories(home_.Path() / "config");
        ::setenv("HOME", home_.Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_.Path() / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home_.Path() / "cache").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home_.Path() / "data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (home_.Path() / "state").c_str(), 1);
        MainWindowTest::SetUp();
        ShowAndActivate();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    // Answers the next file dialog with `file` typed into its name field.
    static void AnswerDialogWith(const fs::path& file) {
        WhenModalShows<QFileDialog>([file](QFileDialog* dialog) {
            TypeNameAndPressEnter(dialog, QString::fromStdString(file.string()));
        });
    }

    TempDir home_;
    TempDir work_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(NoFiles, BothDialogsUsed_NothingAppearsInHomeOrXdgFolders) {
    const fs::path table = work_ / "table.txt";
    testing_support::WriteBytes(table, "A#one#\r\n");
    AnswerDialogWith(table);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(Form1->LBKeys->Count(), 1) << "the open dialog did not load the table";
    // Nothing gives the window its activation back after a dialog here.
    ShowAndActivate();
    AnswerDialogWith(work_ / "saved.txt");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(work_ / "saved.txt")) << "the save dialog did not save";
    MainWindowTest::TearDown(); // the dialogs' state would be written by now
    EXPECT_EQ(FilesUnder(home_.Path()), std::vector<std::string>{"config"});
}

} // namespace
