// Ownership, names and the events of the controls.
#include "tests/support/QtPrint.h"
#include "vcl/Vcl.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vcl;

namespace {

// Records its own destruction, to see who destroys whom and when.
class Probe : public TComponent {
public:
    // The log is kept by reference, so the vector has to outlive every probe. The tests declare it
    // before the owner, which makes it the last of the two to go.
    Probe(TComponent* owner, std::vector<int>& log, int id)
        : TComponent(owner), log_(log), id_(id) {}
    // A derived destructor's body runs before the base destructor, so a probe logs its own id
    // ahead of the ids of probes it owns.
    ~Probe() override { log_.push_back(id_); }

private:
    std::vector<int>& log_;
    int id_;
};

// A component's own destructor runs first, then it destroys what it owns.
TEST(Component, Owner_DestroysWhatItOwnsNewestFirst) {
    std::vector<int> destroyed;
    {
        // The inner block ends the owner's life while the log is still there to be checked.
        TComponent owner(nullptr);
        new Probe(&owner, destroyed, 1);
        auto* second = new Probe(&owner, destroyed, 2);
        // Owned by the second probe and not by the owner, so it is not among the three counted
        // below and can only go when the second one goes.
        new Probe(second, destroyed, 21);
        new Probe(&owner, destroyed, 3);
        EXPECT_EQ(owner.Components().size(), 3u);
    }
    // 3 is the newest and goes first, then 2, which takes 21 along, and 1 last.
    EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 21, 1}));
}

TEST(Component, DestroyedComponent_LeavesItsOwner) {
    std::vector<int> destroyed;
    TComponent owner(nullptr);
    auto* a = new Probe(&owner, destroyed, 1);
    new Probe(&owner, destroyed, 2);
    // The owner has to drop the probe from its list here, or its own destructor would delete the
    // same object again at the end of the test.
    delete a;
    ASSERT_EQ(owner.Components().size(), 1u);
    // Checked while the owner is still alive, so probe 2 has not logged anything yet.
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

TEST(Component, NameOfEachWrapper_IsTheObjectNameOfItsQtObject) {
    TForm form(nullptr);
    struct Case {
        TComponent* component;
        // The lambdas capture nothing, so they convert to a plain function pointer. The menu and
        // the action reach their Qt object through Bar() and Action(), the controls through
        // Widget().
        QObject* (*object)(TComponent*);
        const char* qtClass;
    };
    // The cast is unchecked, so pair this only with components that derive from TControl.
    auto widget = [](TComponent* c) -> QObject* { return static_cast<TControl*>(c)->Widget(); };
    const std::vector<Case> cases = {
        {&form, widget, "QMainWindow"},
        {new TLabel(&form), widget, "QLabel"},
        {new TButton(&form), widget, "QPushButton"},
        {new TMemo(&form), widget, "QPlainTextEdit"},
        {new TListBox(&form), widget, "QListView"},
        {new TMainMenu(&form),
         [](TComponent* c) -> QObject* { return static_cast<TMainMenu*>(c)->Bar(); }, "QMenuBar"},
        {new TAction(&form),
         [](TComponent* c) -> QObject* { return static_cast<TAction*>(c)->Action(); }, "QAction"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The counter gives each component a name of its own, Thing1 to Thing7, so no two compete
        // for the same name under one form.
        const QString name = QStringLiteral("Thing%1").arg(++i);
        c.component->SetName(name);
        QObject* object = c.object(c.component);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->objectName(), name);
        // inherits() follows the chain of Qt classes by name, so a wrapper may use a subclass of
        // the class listed.
        EXPECT_TRUE(object->inherits(c.qtClass)) << c.qtClass;
    }
}

TEST(Control, DestroyingTheForm_DestroysItsWidgetsWithoutDoubleDelete) {
    auto form = std::make_unique<TForm>(nullptr);
    auto* memo = new TMemo(form.get());
    memo->SetParent(form.get());
    // A QPointer turns null when its object is destroyed, so it can be asked after the delete
    // without touching freed memory.
    QPointer<QWidget> memoWidget = memo->Widget();
    QPointer<QWidget> window = form->Window();
    // The memo goes while its form lives on. It has to take its widget along and leave the form's
    // lists, or the reset below would delete it twice.
    delete memo;
    EXPECT_TRUE(memoWidget.isNull());
    EXPECT_TRUE(form->Controls().empty());
    // This control is left for the form to destroy and was never given a parent, so only ownership
    // ties it to the form. A double delete would show as a crash, not as a failed expectation.
    new TListBox(form.get());
    form.reset();
    EXPECT_TRUE(window.isNull());
}

TEST(Button, MouseClick_RaisesOnClickWithTheButtonAsSender) {
    TButton button(nullptr);
    button.Widget()->resize(80, 25);
    button.Widget()->show();
    // Keeping every sender checks the number of events too: one click must leave exactly one
    // entry.
    std::vector<TObject*> senders;
    button.OnClick = [&](TObject* sender) { senders.push_back(sender); };
    // Without a position QTest clicks the middle of the widget, which is why the button is given a
    // size first.
    QTest::mouseClick(button.Widget(), Qt::LeftButton);
    EXPECT_EQ(senders, std::vector<TObject*>{&button});
}

// Every test starts with the rows alpha, beta, gamma and delta at 0 to 3. The handler notes the
// index at each OnClick, so clicks_ shows how often the event came, in which order and for which
// row.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        list_.SetBounds(0, 0, 150, 300);
        list_.Widget()->show();
        // The index is read inside the handler, so an event raised before the list updates its
        // index would record the old row.
        list_.OnClick = [this](TObject* sender) {
            EXPECT_EQ(sender, &list_);
            clicks_.push_back(list_.ItemIndex());
        };
        for (const char* key : {"alpha", "beta", "gamma", "delta"})
            list_.AddItem(key);
    }
    // The point is in the viewport's coordinates, so send clicks to the viewport and not to the
    // list widget around it.
    QPoint CenterOf(int row) const { return list_.ItemRect(row).center(); }
    TListBox list_{nullptr};
    std::vector<int> clicks_;
};

TEST_F(ListBoxTest, ChangesByCode_RaiseNoClick) {
    list_.SetItemIndex(2);
    EXPECT_EQ(list_.ItemIndex(), 2);
    list_.AddItem("epsilon");
    // -1 stands for no selection, and going there by code must be as silent as selecting a row.
    list_.SetItemIndex(-1);
    list_.SetItemIndex(1);
    // Row 1 is selected at this point, so clearing also has to reset the index without raising an
    // event.
    list_.Clear();
    EXPECT_EQ(list_.ItemIndex(), -1);
    EXPECT_TRUE(clicks_.empty());
}

TEST_F(ListBoxTest, MouseSelection_RaisesClickAfterTheIndexIsUpdated) {
    QTest::mouseClick(list_.List()->viewport(), Qt::LeftButton, {}, CenterOf(1));
    QTest::mouseClick(list_.List()->viewport(), Qt::LeftButton, {}, CenterOf(3));
    EXPECT_EQ(clicks_, (std::vector<int>{1, 3}));
}

TEST_F(ListBoxTest, KeyboardSelection_RaisesClickForEveryMove) {
    // Gives the keys a row to start from; being a change by code, it adds nothing to clicks_.
    list_.SetItemIndex(0);
    list_.List()->setFocus();
    QTest::keyClick(list_.List(), Qt::Key_Down);
    QTest::keyClick(list_.List(), Qt::Key_Down);
    QTest::keyClick(list_.List(), Qt::Key_Up);
    QTest::keyClick(list_.List(), Qt::Key_End);
    // From row 0, Down gives 1, Down 2, Up 1, and End the last row, 3.
    EXPECT_EQ(clicks_, (std::vector<int>{1, 2, 1, 3}));
}

TEST_F(ListBoxTest, FirstArrowKeyWithoutSelection_SelectsTheCurrentItem) {
    struct Case {
        Qt::Key key;
        int selected;
    };
    // Keep End last: it leaves row 3 selected, which the Up after the loop relies on to arrive at
    // 2.
    for (const Case& c : {Case{Qt::Key_Down, 0}, Case{Qt::Key_Up, 0}, Case{Qt::Key_Home, 0},
                          Case{Qt::Key_End, 3}}) {
        list_.SetItemIndex(-1);
        // NoUpdate makes row 0 current without selecting it. Down then has to select row 0 itself
        // and not move on to row 1.
        list_.List()->selectionModel()->setCurrentIndex(list_.List()->model()->index(0, 0),
                                                        QItemSelectionModel::NoUpdate);
        clicks_.clear();
        list_.List()->setFocus();
        QTest::keyClick(list_.List(), c.key);
        EXPECT_EQ(list_.ItemIndex(), c.selected) << c.key;
        EXPECT_EQ(clicks_, std::vector<int>{c.selected}) << c.key;
    }
    // Once something is selected the keys move as usual.
    QTest::keyClick(list_.List(), Qt::Key_Up);
    EXPECT_EQ(list_.ItemIndex(), 2);
}

TEST_F(ListBoxTest, SingleSelectionUnsorted_KeepsOrderAndOneItem) {
    // Sorted, this would come before "alpha"; at index 4 it shows that rows stay in the order they
    // were added.
    list_.AddItem("aardvark");
    EXPECT_EQ(list_.Item(4), "aardvark");
    EXPECT_EQ(list_.List()->selectionMode(), QAbstractItemView::SingleSelection);
    QTest::mouseClick(list_.List()->viewport(), Qt::LeftButton, {}, CenterOf(0));
    // In a view with extended selection, Shift would select rows 0 to 2. Here row 2 must replace
    // row 0.
    QTest::mouseClick(list_.List()->viewport(), Qt::LeftButton, Qt::ShiftModifier, CenterOf(2));
    EXPECT_EQ(list_.List()->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(list_.ItemIndex(), 2);
}

TEST_F(ListBoxTest, LongLines_ShowTheirFirst64KiBAndTheirLength) {
    const std::size_t limit = 64 * 1024;
    const std::string fits(limit, 'a');
    // One byte short of the limit, so the next character takes the last byte inside it and the
    // first byte beyond it.
    std::string tooLong(limit - 1, 'b');
    tooLong += "\xC3\xA9"; // a two-byte character across the limit
    tooLong += std::string(1000, 'c');
    list_.AddItem(fits);
    list_.AddItem(tooLong);
    EXPECT_EQ(list_.Item(4), fits);
    // The split character is dropped whole, leaving 65535 bytes of text. The length given is that
    // of the full line: 65535 + 2 + 1000 = 66537 bytes.
    EXPECT_EQ(list_.Item(5), std::string(limit - 1, 'b') + "\xE2\x80\xA6 (" +
                                 std::to_string(tooLong.size()) + " bytes)");
}

TEST_F(ListBoxTest, Rows_AreItemHeightOrTheFontHeightAndUniform) {
    const int fontHeight = QFontMetrics(list_.List()->font()).height();
    // 1 is too low for any readable font and the last value is always above the font height, so
    // both sides of the maximum are tried.
    for (int height : {1, 13, fontHeight + 7}) {
        list_.SetItemHeight(height);
        const int row = std::max(height, fontHeight);
        EXPECT_EQ(list_.RowHeight(), row) << height;
        for (int i = 0; i < list_.Count(); ++i)
            EXPECT_EQ(list_.ItemRect(i).height(), row) << height;
        // Two rows down is exactly two heights down, so there is no gap between rows.
        EXPECT_EQ(list_.ItemRect(2).top(), list_.ItemRect(0).top() + 2 * row) << height;
    }
    EXPECT_TRUE(list_.List()->uniformItemSizes());
}

TEST(Label, AutoSize_GrowsToTheWholeCaptionFromItsCorner) {
    TForm form(nullptr);
    auto* label = new TLabel(&form);
    label->SetBounds(8, 0, 20, 13);
    label->SetParent(&form);
    label->SetCaption(QStringLiteral("A caption far wider than twenty pixels"));
    EXPECT_EQ(label->Widget()->pos(), QPoint(8, 0));
    EXPECT_GE(label->Width(), label->Label()->sizeHint().width());
    // The label starts at 8, so the client area has to reach 8 plus its new width; growing the
    // label must widen the form's content as well.
    EXPECT_GE(form.ClientWidget()->width(), 8 + label->Width());

    const int before = label->Width();
    // A negative size counts pixels, as the form's font test shows with -11 giving 11.
    form.SetFont(QStringLiteral("Sans Serif"), -30);
    EXPECT_GT(label->Width(), before) << "a larger font refits the label";
}

TEST(Memo, Settings_WrapWithoutScrollBarsTabMovesFocus) {
    TMemo memo(nullptr);
    QPlainTextEdit* e = memo.Editor();
    EXPECT_EQ(e->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(e->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(e->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Tab goes to the next control and does not insert a tab character.
    EXPECT_TRUE(e->tabChangesFocus());
    EXPECT_FALSE(e->isReadOnly());
}

TEST(ShortCut, FormWords_BecomeKeySequences) {
    struct Case {
        TShortCut word;
        QKeySequence keys;
    };
    // A word is a key code plus modifier bits: 16463 is 16384 + 79, where 79 is 'O', and must give
    // Ctrl+O. An unknown key gives an empty sequence even with a modifier set.
    const Case cases[] = {
        {16463, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {16467, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {scCtrl + scShift + 'Z', QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {scAlt + '7', QKeySequence(Qt::ALT | Qt::Key_7)},
        {0x70, QKeySequence(Qt::Key_F1)},
        {scNone, QKeySequence()},
        {scCtrl + 0x0D, QKeySequence()}, // not a key this layer knows
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeySequenceOf(c.word), c.keys) << c.word;
}

TEST(Action, Execute_RunsOnExecuteWithTheActionAsSender) {
    TAction action(nullptr);
    // With no handler set, Execute reports that nothing ran.
    EXPECT_FALSE(action.Execute());
    TObject* sender = nullptr;
    action.OnExecute = [&](TObject* s) { sender = s; };
    EXPECT_TRUE(action.Execute());
    EXPECT_EQ(sender, &action);
    // Cleared so that the next check can only pass through the Qt action's own trigger.
    sender = nullptr;
    action.Action()->trigger();
    EXPECT_EQ(sender, &action);
}

TEST(ActionList, KeepsListOrderAndForgetsDestroyedActions) {
    TForm form(nullptr);
    auto* list = new TActionList(&form);
    auto* a = new TAction(&form);
    auto* b = new TAction(&form);
    // b joins before a although it was created later, so the expected order is that of joining.
    b->SetActionList(list);
    a->SetActionList(list);
    // The window holds the actions, so their shortcuts work from every control.
    EXPECT_EQ(form.Window()->actions(), (QList<QAction*>{b->Action(), a->Action()}));
    EXPECT_EQ(a->ActionList(), list);
    delete b;
    EXPECT_EQ(form.Window()->actions(), QList<QAction*>{a->Action()});
}

// The memo covers x 10 to 210 and y 20 to 120, the list x 250 to 370 and y 20 to 420. The list is
// taller than the form's 300, so the content cannot fit the window.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form_.SetBounds(100, 50, 400, 300);
        memo_ = new TMemo(&form_);
        memo_->SetBounds(10, 20, 200, 100);
        memo_->SetParent(&form_);
        list_ = new TListBox(&form_);
        list_->SetBounds(250, 20, 120, 400);
        list_->SetParent(&form_);
    }
    // The memo's and the list's Qt widgets scroll too, but neither is a QScrollArea, so the search
    // by type does not stop at them.
    QScrollArea* Scroll() const { return form_.Window()->findChild<QScrollArea*>(); }
    TForm form_{nullptr};
    TMemo* memo_;
    TListBox* list_;
};

TEST_F(FormTest, ClientArea_HasTheExtentOfItsControls) {
    // The list sets both: 250 + 120 = 370 and 20 + 400 = 420.
    EXPECT_EQ(form_.ClientWidget()->size(), QSize(370, 420));
    EXPECT_EQ(memo_->Widget()->geometry(), QRect(10, 20, 200, 100));
}

TEST_F(FormTest, SmallerWindow_ScrollsAndLargerWindow_LeavesControlsAsTheyAre) {
    form_.Show();
    // The first size is below 370 x 420 both ways and the second above it both ways, so one flag
    // answers for both scroll bars.
    for (QSize size : {QSize(150, 120), QSize(900, 800)}) {
        form_.Window()->resize(size);
        QCoreApplication::processEvents();
        const bool smaller = size.width() < 370;
        EXPECT_EQ(Scroll()->horizontalScrollBar()->isVisible(), smaller);
        EXPECT_EQ(Scroll()->verticalScrollBar()->isVisible(), smaller);
        EXPECT_EQ(memo_->Widget()->geometry(), QRect(10, 20, 200, 100));
        EXPECT_EQ(list_->Widget()->geometry(), QRect(250, 20, 120, 400));
    }
}

TEST_F(FormTest, Show_PlacesTheOuterFrameAndFocusesTheFirstTabStop) {
    // The reverse of the order of creation, so focus on the list can only come from the tab order.
    list_->SetTabOrder(0);
    memo_->SetTabOrder(1);
    form_.Show();
    // The frame's size is only known once the window system has shown the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.Window()));
    // The form's bounds are those of the outer frame, title bar and borders included, not of the
    // client area.
    EXPECT_EQ(form_.Window()->frameGeometry(), QRect(100, 50, 400, 300));
    EXPECT_EQ(form_.Window()->focusWidget(), list_->Widget());
}

TEST_F(FormTest, Font_AsksForTheFamilyAndFallsBackToAnInstalledSans) {
    form_.SetFont(QStringLiteral("MS Sans Serif"), -11);
    const QFont font = memo_->Widget()->font();
    EXPECT_EQ(font.families().value(0), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(font.pixelSize(), 11);
    // QFontInfo describes the font actually found, while QFont above keeps what was asked for.
    EXPECT_FALSE(QFontInfo(font).family().isEmpty());
    EXPECT_EQ(QFontInfo(font).pixelSize(), 11);
}

} // namespace
