// The list box's log side: tips for lines that do not fit, the last line
// brought into view, and bursts of lines told to the view at once.
#include "vcl/ListBox.h"
#include "tests/support/QtPrint.h"

#include <QApplication>
#include <QHelpEvent>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolTip>
#include <gtest/gtest.h>

#include <string>

using vcl::TListBox;

namespace {

// The list is only 150 pixels wide, so the long lines in these tests cannot fit.
class ListBoxLog : public ::testing::Test {
protected:
    void SetUp() override {
        list_.SetBounds(0, 0, 150, 300);
        list_.Widget()->show();
    }
    // This is -1 while the list is empty, so call it after adding a line.
    int Last() const { return list_.Count() - 1; }
    // The tip the view shows when the pointer rests on `row`.
    QString TipOver(int row) {
        QWidget* viewport = list_.List()->viewport();
        const QPoint at = list_.ItemRect(row).center();
        QHelpEvent event(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        // sendEvent delivers at once, so the event already tells whether the view accepted it.
        QApplication::sendEvent(viewport, &event);
        // A view that has no tip ignores the event; the tip of another
        // row may still be fading out.
        return event.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    TListBox list_{nullptr};
};

// Lines of the tip: `text` cut into pieces of 80 characters.
QString InPieces(const QString& text) {
    // 300 characters become pieces of 80, 80, 80 and 60 with a line break between them and none at
    // the end. An empty text stays empty.
    QString pieces;
    for (qsizetype i = 0; i < text.size(); i += 80)
        pieces += (i > 0 ? QStringLiteral("\n") : QString()) + text.mid(i, 80);
    return pieces;
}

TEST_F(ListBoxLog, Hint_IsTheLineWhenItDoesNotFitAndTheReasonAfterIt) {
    const QString wide(300, u'W');
    // An empty reason means there is none. With a text that does not fit, the reason follows after
    // a blank line; otherwise it stands alone. A line break inside a line is enough to need a
    // hint, however short the line is.
    const struct {
        const char* name;
        std::string line;
        std::string reason;
        QString hint;
    } cases[] = {
        {"fits", "short", "", QString()},
        {"fits, with a reason", "short", "No such file or directory",
         QStringLiteral("No such file or directory")},
        {"wider than the list", wide.toStdString(), "", InPieces(wide)},
        {"wider, with a reason", wide.toStdString(), "Permission denied",
         InPieces(wide) + QStringLiteral("\n\nPermission denied")},
        {"two lines in one", "first\nsecond", "", QStringLiteral("first\nsecond")},
        {"markup, shown as it is", "<b>bold</b>\n&amp;", "", QStringLiteral("<b>bold</b>\n&amp;")},
    };
    for (const auto& c : cases) {
        // The cases share one list, so each looks at the row it has just added.
        list_.AddItem(c.line, c.reason);
        EXPECT_EQ(list_.Hint(Last()), c.hint) << c.name;
        EXPECT_EQ(list_.Item(Last()), c.line) << c.name;
    }
}

TEST_F(ListBoxLog, HintOfAHugeLine_IsItsBeginningInAFewShortLines) {
    list_.AddItem(std::string(1'000'000, 'x'), "the reason");
    const QString hint = list_.Hint(0);
    const QStringList lines = hint.split(u'\n');
    ASSERT_GE(lines.size(), 3);
    // Twelve pieces of 80 show 960 of the million characters.
    EXPECT_EQ(lines.size(), 12 + 2) << "12 lines of the text, a blank one, the reason";
    for (qsizetype i = 0; i + 1 < 12; ++i)
        EXPECT_EQ(lines[i], QString(80, u'x')) << i;
    // Only the last piece carries the mark for text left out; the eleven before it are plain.
    EXPECT_EQ(lines[11], QString(80, u'x') + QChar(0x2026));
    EXPECT_EQ(lines.back(), QStringLiteral("the reason"));
}

TEST_F(ListBoxLog, RestingPointer_ShowsTheHintAsPlainText) {
    const std::string markup = "<b>" + std::string(200, 'm') + "</b>";
    list_.AddItem("short");
    list_.AddItem(markup);
    EXPECT_EQ(TipOver(0), QString()) << "a line that fits has no tip";
    // The tip's text is the hint converted to escaped rich text, so "<b>" is shown as typed and
    // does not turn the tip bold.
    EXPECT_EQ(TipOver(1), Qt::convertFromPlainText(list_.Hint(1), Qt::WhiteSpacePre));
    EXPECT_TRUE(TipOver(1).contains(QStringLiteral("&lt;b&gt;")));
}

TEST_F(ListBoxLog, MakeVisible_BringsTheLastLineIntoViewFromItsStart) {
    list_.AddItem(std::string(2'000, 'w')); // wide enough to scroll sideways
    for (int i = 1; i < 10'000; ++i)
        list_.AddItem("line " + std::to_string(i));
    QListView* view = list_.List();
    // Lets the view learn of the lines added in a burst, so that there is something to scroll.
    QApplication::processEvents();
    view->scrollToTop();
    // Starts from the far corner, top row and right end, so MakeVisible has to move both ways.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    ASSERT_GT(view->horizontalScrollBar()->value(), 0);

    list_.AddItem("Not saved, the reason: and then the name");
    // No events are processed after the line is added, so this has to work even if the view has
    // not yet been told of the row.
    list_.MakeVisible(Last());
    const QRect row = list_.ItemRect(Last());
    EXPECT_TRUE(view->viewport()->rect().contains(row.topLeft())) << row.y();
    EXPECT_LE(row.bottom(), view->viewport()->rect().bottom());
    EXPECT_EQ(view->indexAt(row.center()).row(), Last());
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    EXPECT_GE(row.left(), 0) << "the line's start is in view";
}

TEST_F(ListBoxLog, BurstOfLines_IsToldToTheViewInOneStep) {
    QAbstractItemModel* model = list_.List()->model();
    // Listens from before the first line, so every insertion the model announces is counted.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    list_.AddItem("alone");
    EXPECT_EQ(model->rowCount(), 1) << "a line added alone shows at once";
    for (int i = 1; i < 5'000; ++i)
        list_.AddItem("line " + std::to_string(i));
    // Count and Item have to know every line at once, without waiting for the view to be told.
    EXPECT_EQ(list_.Count(), 5'000);
    EXPECT_EQ(list_.Item(4'999), "line 4999");
    QApplication::processEvents();
    EXPECT_EQ(model->rowCount(), 5'000);
    // One insertion for the line added alone and one for the other 4,999 together.
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(model->data(model->index(4'999, 0)).toString(), QStringLiteral("line 4999"));
}

} // namespace
