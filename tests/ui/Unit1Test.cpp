// The main window as the user meets it: start state, form definition, menu,
// keyboard, dialogs, exceptions and Exit. Viewing and editing entries is in
// EditingTest.cpp.
#include "ui/Unit1.h"
#include "assets/icons/WindowIcon.h"
#include "table/EntryTable.h"
#include "tests/support/Dialogs.h"
#include "tests/support/EventLoop.h"
#include "tests/support/MainWindow.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace testing_support;
using vcl::Application;

namespace {

// Used alone as the application title and as the caption of the error box; the main window adds "
// v 0.1" to it.
const QString Title = QStringLiteral("Norvel Resource Merger by Kestin");

// The window as start-up leaves it, before it is shown.
class MainWindow : public testing_support::MainWindowTest {
protected:
    // Null while no window of the program is active, so tests call ShowAndActivate before they
    // rely on it.
    QWidget* Focused() const { return QApplication::focusWidget(); }
    QMainWindow* Window() const { return Form1->Window(); }

    // Sends real key events to the editor, so the text goes in at the cursor like a user's typing,
    // where SetText would replace it all.
    static void Type(vcl::TMemo* memo, const QString& text) {
        QTest::keyClicks(memo->Editor(), text);
    }
};

// ---- Start state and definition ----

TEST_F(MainWindow, StartState_CaptionsFocusTextsAndEmptyLists) {
    // Focus can only be checked in an active window, hence this call before any of the checks.
    ShowAndActivate();
    EXPECT_EQ(Window()->windowTitle(), Title + QStringLiteral(" v 0.1"));
    // Qt appends the application display name to every window title: the
    // title must not be it (the window manager reads titles under X11).
    EXPECT_NE(QGuiApplication::applicationDisplayName(), Title);
    EXPECT_EQ(vcl::Application->Title(), Title);
    // The desktop entry and the window class go by the program's name,
    // wherever it was started from.
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("resource-merger"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("resource-merger"));
    EXPECT_EQ(Focused(), Form1->Memo1->Widget());
    EXPECT_EQ(Form1->Memo1->Text(), "Memo1");
    EXPECT_EQ(Form1->Memo2->Text(), "Memo2");
    EXPECT_EQ(Form1->LBKeys->Count(), 0);
    EXPECT_EQ(Form1->LBLog->Count(), 0);
    EXPECT_EQ(Form1->LBKeys->ItemIndex(), -1);
    EXPECT_EQ(Unit1::Table().EntryCount(), 0);
    // The icon is the compiled-in picture: 64x64, opaque, pixel for pixel.
    const QIcon icon = Window()->windowIcon();
    // Exactly one size: a second one would mean that the icon also carries a picture other than
    // the compiled-in one.
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(64, 64)});
    const QImage shown = icon.pixmap(QSize(64, 64)).toImage();
    ASSERT_EQ(shown.size(), QSize(64, 64));
    EXPECT_FALSE(shown.hasAlphaChannel());
    // The loop below steps through the array with a fixed 64, so a picture of another size must
    // stop the test here.
    ASSERT_EQ(assets::WindowIconWidth, 64);
    ASSERT_EQ(assets::WindowIconHeight, 64);
    // Differences are counted and checked once, which gives one failure with a number instead of
    // up to 4,096 of them.
    int differing = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Three bytes a pixel, row after row: the pixel at x 1, y 1 starts at (64 + 1) * 3 =
            // 195.
            const unsigned char* rgb = &assets::WindowIconPixels[(y * 64 + x) * 3];
            // qRgb yields a fully opaque colour, and the image has no alpha channel, so whole
            // pixel values can be compared.
            differing += shown.pixel(x, y) != qRgb(rgb[0], rgb[1], rgb[2]) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(MainWindow, Window_OuterFramePositionFontAndMenu) {
    ShowAndActivate();
    // frameGeometry takes in the frame that the window system draws, so the expected place and
    // size are those of the outer window and not of its contents.
    EXPECT_EQ(Window()->frameGeometry(), QRect(192, 107, 525, 622));
    const QFont font = Form1->Memo1->Widget()->font();
    // value(0) gives an empty string for an empty family list, so a missing font fails the check
    // instead of reading out of range.
    EXPECT_EQ(font.families().value(0), QStringLiteral("MS Sans Serif"));
    // Qt reports -1 here for a font set in points, so this also shows that the size was given in
    // pixels.
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(Window()->menuBar(), Form1->MainMenu1->Bar());
    EXPECT_EQ(Window()->objectName(), QStringLiteral("Form1"));
}

TEST_F(MainWindow, PublishedMembers_AreFoundByNameAsTheirQtClass) {
    // A null qtClass marks a component that is checked for its name and owner only, with no search
    // for a Qt object.
    struct Case {
        const char* name;
        vcl::TComponent* component;
        const char* qtClass;
    };
    TForm1& f = *Form1;
    const Case cases[] = {
        {"Memo1", f.Memo1, "QPlainTextEdit"},
        {"LBKeys", f.LBKeys, "QListView"},
        {"MainMenu1", f.MainMenu1, "QMenuBar"},
        {"ActionList1", f.ActionList1, nullptr},
        {"OpenDialog1", f.OpenDialog1, nullptr},
        {"SaveDialog1", f.SaveDialog1, nullptr},
        {"ALoadRes", f.ALoadRes, "QAction"},
        {"ASaveRes", f.ASaveRes, "QAction"},
        {"File1", f.File1, "QMenu"},
        {"LoadTxtResource1", f.LoadTxtResource1, "QAction"},
        {"SaveTxtresource1", f.SaveTxtresource1, "QAction"},
        {"AExit", f.AExit, "QAction"},
        {"Exit1", f.Exit1, "QAction"},
        {"LBLog", f.LBLog, "QListView"},
        {"AClear", f.AClear, "QAction"},
        {"N1", f.N1, "QAction"},
        {"N2", f.N2, "QAction"},
        {"ClearData1", f.ClearData1, "QAction"},
        {"Button1", f.Button1, "QPushButton"},
        {"Button2", f.Button2, "QPushButton"},
        {"Memo2", f.Memo2, "QPlainTextEdit"},
        {"Label1", f.Label1, "QLabel"},
        {"Label2", f.Label2, "QLabel"},
        {"ALoadAndMerge", f.ALoadAndMerge, "QAction"},
        {"LoadAndMergeResource1", f.LoadAndMergeResource1, "QAction"},
    };
    // Collects the pointers so that two fields set to the same component show up: the set would
    // then hold fewer than the 25 listed.
    std::set<vcl::TComponent*> distinct;
    for (const Case& c : cases) {
        ASSERT_NE(c.component, nullptr) << c.name;
        distinct.insert(c.component);
        EXPECT_EQ(c.component->Name(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.component->Owner(), Form1) << c.name;
        if (c.qtClass == nullptr)
            continue;
        QObject* found = nullptr;
        // Objects of different classes may share a name, so every match is looked at and only one
        // of the wanted class is kept.
        for (QObject* o : Window()->findChildren<QObject*>(QString::fromLatin1(c.name)))
            found = o->inherits(c.qtClass) ? o : found;
        // Actions and menu items need not be children of the window. They are looked up by name
        // among the actions attached to the window, then among those of the File menu; a hit is
        // kept while the loops go on.
        if (found == nullptr) { // actions bound to the window, not children
            for (QAction* a : Window()->actions())
                found = a->objectName() == QLatin1String(c.name) ? a : found;
            for (QAction* a : Form1->File1->Menu()->actions())
                found = a->objectName() == QLatin1String(c.name) ? a : found;
        }
        EXPECT_NE(found, nullptr) << c.name << " as " << c.qtClass;
    }
    EXPECT_EQ(distinct.size(), 25u);
}

TEST_F(MainWindow, Controls_HaveTheirStoredPlaceTextTabOrderAndState) {
    // What the form definition stores for one control. A tab order of -1 stands for a label, which
    // takes no part in tabbing.
    struct Case {
        vcl::TControl* control;
        QRect bounds;
        QString text;
        int tabOrder;
        bool enabled;
    };
    TForm1& f = *Form1;
    // Reads the text from the Qt widget itself, trying each class in turn. A list box is none of
    // these and gives an empty string, as its rows in the table below expect.
    auto caption = [](vcl::TControl* c) {
        if (auto* l = qobject_cast<QLabel*>(c->Widget()))
            return l->text();
        if (auto* b = qobject_cast<QPushButton*>(c->Widget()))
            return b->text();
        if (auto* e = qobject_cast<QPlainTextEdit*>(c->Widget()))
            return e->toPlainText();
        return QString();
    };
    // In creation order, not tab order: the two labels come first although they cannot be tabbed
    // to. The loop below relies on this order.
    const Case cases[] = {
        {f.Label1, {8, 184, 68, 13}, QStringLiteral("Original Value:"), -1, true},
        {f.Label2, {8, 0, 57, 13}, QStringLiteral("Newl Value:"), -1, true},
        {f.Memo1, {0, 16, 321, 129}, QStringLiteral("Memo1"), 0, true},
        {f.LBKeys, {352, 16, 153, 545}, QString(), 1, true},
        {f.LBLog, {0, 344, 321, 193}, QString(), 2, true},
        {f.Button1, {0, 152, 217, 25}, QStringLiteral("Update Value String"), 3, true},
        {f.Button2, {248, 152, 75, 25}, QStringLiteral("Revert"), 4, true},
        {f.Memo2, {0, 200, 321, 129}, QStringLiteral("Memo2"), 5, false},
    };
    // Equal sizes are asserted first because the loop uses one index for both lists.
    ASSERT_EQ(f.Controls().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string name = c.control->Name().toStdString();
        EXPECT_EQ(f.Controls()[i], c.control) << "creation order at " << name;
        const QRect placed = c.control->Widget()->geometry();
        if (auto* label = qobject_cast<QLabel*>(c.control->Widget())) {
            // Labels size themselves to their caption in the font they get.
            EXPECT_EQ(placed.topLeft(), c.bounds.topLeft()) << name;
            // expandedTo takes the larger width and the larger height separately: a stored 68 x 13
            // with a hint of 70 x 12 gives 70 x 13.
            EXPECT_EQ(placed.size(), c.bounds.size().expandedTo(label->sizeHint())) << name;
        } else {
            EXPECT_EQ(placed, c.bounds) << name;
        }
        EXPECT_EQ(caption(c.control), c.text) << name;
        EXPECT_EQ(c.control->TabOrder(), c.tabOrder) << name;
        EXPECT_EQ(c.control->Enabled(), c.enabled) << name;
    }
    for (vcl::TListBox* list : {f.LBKeys, f.LBLog}) {
        EXPECT_EQ(list->ItemHeight(), 13);
        // The stored item height stays 13, while the row actually drawn may be taller if the font
        // needs it.
        EXPECT_GE(list->RowHeight(), 13);
        // With uniform sizes Qt measures one row and reuses the result; without it, laying out a
        // log of many thousand rows would mean measuring each one.
        EXPECT_TRUE(list->List()->uniformItemSizes());
        EXPECT_EQ(list->List()->selectionMode(), QAbstractItemView::SingleSelection);
    }
    for (vcl::TButton* button : {f.Button1, f.Button2}) {
        EXPECT_FALSE(button->Button()->isDefault());
        EXPECT_FALSE(button->Button()->autoDefault()); // Return in Memo1 presses nothing
    }
}

TEST_F(MainWindow, FileMenu_ListsItemsInOrderWithShortcutsAndDistinctKeys) {
    const QList<QAction*> bar = Window()->menuBar()->actions();
    ASSERT_EQ(bar.size(), 1);
    // The ampersand makes F the menu's key, which the Exit test uses as Alt+F.
    EXPECT_EQ(bar[0]->text(), QStringLiteral("&File"));
    const QList<QAction*> items = Form1->File1->Menu()->actions();
    // Object name and displayed text, from top to bottom. An empty text stands for a separator.
    // The marked letters L, A, S, C and E all differ, so each one picks a single item.
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("LoadTxtResource1"), QStringLiteral("&Load Txt Resource\tCtrl+O")},
        {QStringLiteral("LoadAndMergeResource1"), QStringLiteral("Load &And Merge Resource")},
        {QStringLiteral("SaveTxtresource1"), QStringLiteral("&Save Txt resource\tCtrl+S")},
        {QStringLiteral("N2"), QString()},
        {QStringLiteral("ClearData1"), QStringLiteral("&Clear Data")},
        {QStringLiteral("N1"), QString()},
        {QStringLiteral("Exit1"), QStringLiteral("&Exit")},
    };
    ASSERT_EQ(items.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The names come first because the texts alone could not tell the separators N2 and N1
        // apart.
        EXPECT_EQ(items[i]->objectName(), expected[i].first);
        EXPECT_EQ(items[i]->isSeparator(), expected[i].second.isEmpty());
        EXPECT_EQ(items[i]->text(), expected[i].second);
    }
}

TEST_F(MainWindow, ActionList_InListOrderWithCaptionsShortcutsAndHandlers) {
    struct Case {
        vcl::TAction* action;
        QString caption;
        vcl::TShortCut shortCut;
    };
    TForm1& f = *Form1;
    // Captions as the actions hold them: only Exit has an ampersand of its own, while the menu
    // shows a marked letter in every command. The three actions with shortcut 0 show no shortcut
    // in the File menu.
    const std::vector<Case> cases = {
        {f.ALoadRes, QStringLiteral("Load Txt Resource"), 16463},
        {f.ASaveRes, QStringLiteral("Save Txt resource"), 16467},
        {f.AExit, QStringLiteral("&Exit"), 0},
        {f.AClear, QStringLiteral("Clear Data"), 0},
        {f.ALoadAndMerge, QStringLiteral("Load And Merge Resource"), 0},
    };
    // The list puts its actions on the window, in list order.
    const QList<QAction*> onWindow = Window()->actions();
    // Checked with ASSERT, since the loop reads one window action for each case.
    ASSERT_EQ(onWindow.size(), static_cast<qsizetype>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Compares pointers, so the window must hold the very QAction of each component and not
        // another one with the same text.
        EXPECT_EQ(onWindow[static_cast<qsizetype>(i)], cases[i].action->Action());
        EXPECT_EQ(cases[i].action->ActionList(), f.ActionList1);
        EXPECT_EQ(cases[i].action->Caption(), cases[i].caption);
        EXPECT_EQ(cases[i].action->ShortCut(), cases[i].shortCut);
        EXPECT_TRUE(static_cast<bool>(cases[i].action->OnExecute));
        EXPECT_TRUE(cases[i].action->Action()->isEnabled());
    }
    // Each menu item is tied to one of the actions above, so the menu and the shortcuts run the
    // same handlers.
    EXPECT_EQ(f.LoadTxtResource1->Action(), f.ALoadRes);
    EXPECT_EQ(f.LoadAndMergeResource1->Action(), f.ALoadAndMerge);
    EXPECT_EQ(f.SaveTxtresource1->Action(), f.ASaveRes);
    EXPECT_EQ(f.ClearData1->Action(), f.AClear);
    EXPECT_EQ(f.Exit1->Action(), f.AExit);
}

TEST_F(MainWindow, Dialogs_StartWithTheirStoredSettings) {
    // Read before any dialog has been shown or answered, since a chosen file replaces this name.
    EXPECT_EQ(Form1->OpenDialog1->FileName(),
              QStringLiteral("C:\\Brackwater\\data\\skilldesctable.txt"));
    EXPECT_TRUE(Form1->SaveDialog1->FileName().isEmpty());
    struct Shown {
        QString title;
        QStringList filters;
    };
    // Registers the handler, then runs the dialog. Execute returns only after the handler has
    // rejected it, so the reference to `seen` stays valid, and a rejected dialog must return
    // false. If no dialog appears, the fields stay empty and the comparison with the title fails.
    auto shown = [](vcl::TOpenDialog* dialog) {
        Shown seen;
        WhenModalShows<QFileDialog>([&seen](QFileDialog* d) {
            seen.title = d->windowTitle();
            seen.filters = d->nameFilters();
            d->reject();
        });
        EXPECT_FALSE(dialog->Execute());
        return seen;
    };
    ShowAndActivate();
    const Shown open = shown(Form1->OpenDialog1);
    EXPECT_EQ(open.title, QStringLiteral("Open Resource File"));
    EXPECT_EQ(open.filters, QStringList{QStringLiteral("TXT Files (*.txt)")});
    // The save dialog keeps Qt's own title and filters.
    QFileDialog plain;
    plain.setOption(QFileDialog::DontUseNativeDialog);
    plain.setAcceptMode(QFileDialog::AcceptSave);
    const Shown save = shown(Form1->SaveDialog1);
    EXPECT_EQ(save.title, plain.windowTitle());
    EXPECT_EQ(save.filters, plain.nameFilters());
}

// The save dialog opens where the table was opened, then where the last
// save went, with no name offered until one was chosen in it.
TEST_F(MainWindow, SaveDialog_StartsInTheFolderOfTheLastFileOpenedOrSaved) {
    TempDir dir;
    std::filesystem::create_directory(dir / "saved");
    WriteBytes(dir / "t.txt", "A#1#\r\n");
    ShowAndActivate();
    struct Seen {
        QString folder;
        QString name;
    };
    // Runs Save and records what the dialog offers before touching it. An empty answer cancels;
    // any other is typed into the name field and accepted with Return.
    const auto save = [](const QString& answer) {
        Seen seen;
        WhenModalShows<QFileDialog>([&seen, answer](QFileDialog* d) {
            // Qt's own file dialog gives its name field this object name; a native dialog would
            // have no such child.
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            seen.folder = d->directory().absolutePath();
            seen.name = edit->text();
            if (answer.isEmpty()) {
                d->reject();
            } else {
                edit->setText(answer);
                QTest::keyClick(edit, Qt::Key_Return);
            }
        });
        Form1->ASaveRes->Execute();
        return seen;
    };
    const QString folder = QString::fromStdString(dir.Path().string());
    // The queued answer stands in for the open dialog, yet it still counts as the last file
    // opened: the save dialog below must start in its folder.
    Form1->OpenDialog1->AnswerNextWith(folder + QStringLiteral("/t.txt"));
    Form1->ALoadRes->Execute();
    const Seen first = save(folder + QStringLiteral("/saved/out.txt"));
    EXPECT_EQ(first.folder, folder);
    // No name is offered, although t.txt was just opened, so a plain Return cannot write over the
    // source file.
    EXPECT_EQ(first.name, QString());
    EXPECT_TRUE(std::filesystem::exists(dir / "saved" / "out.txt"));
    // Cancelled, because this call only looks at where the dialog starts after the save.
    const Seen second = save(QString());
    EXPECT_EQ(second.folder, folder + QStringLiteral("/saved"));
    EXPECT_EQ(second.name, QStringLiteral("out.txt"));
}

// A merged file is not the table being edited: after a merge from another
// folder, Save and Return write the table where it was last saved, and a
// name chosen in one folder is never offered in another.
TEST_F(MainWindow, SaveDialog_AfterAMergeFromAnotherFolder_OffersTheTableBeingEdited) {
    TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directory(dir / "en");
    fs::create_directory(dir / "fr");
    // Both folders hold a t.txt, so a dialog that started in the wrong folder would offer a name
    // that looks right and write over the other table.
    WriteBytes(dir / "en" / "t.txt", "A#1#\r\n");
    WriteBytes(dir / "fr" / "t.txt", "A#un#\r\nB#deux#\r\n");
    ShowAndActivate();
    const QString en = QString::fromStdString((dir / "en").string());
    const QString fr = QString::fromStdString((dir / "fr").string());
    struct Seen {
        QString folder;
        QString name;
    };
    // Save, then Return on what its dialog offers, or Cancel.
    const auto save = [](bool accept) {
        Seen seen;
        WhenModalShows<QFileDialog>([&seen, accept](QFileDialog* d) {
            seen.folder = d->directory().absolutePath();
            seen.name = NameField(d)->text();
            if (!accept) {
                d->reject();
                return;
            }
            // Wait until the dialog is active, since focus and the Return key depend on it. A
            // failed ASSERT here leaves only the handler, not the test.
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            NameField(d)->setFocus();
            QTest::keyClick(NameField(d), Qt::Key_Return);
        });
        Form1->ASaveRes->Execute();
        return seen;
    };
    const auto open = [](vcl::TAction* action, const QString& file) {
        Form1->OpenDialog1->AnswerNextWith(file);
        action->Execute();
    };

    // The order matters: loading and then saving in "en" sets the folder and name that the merge
    // from "fr" must leave alone.
    open(Form1->ALoadRes, en + QStringLiteral("/t.txt"));
    Form1->SaveDialog1->AnswerNextWith(en + QStringLiteral("/t.txt"));
    Form1->ASaveRes->Execute();
    open(Form1->ALoadAndMerge, fr + QStringLiteral("/t.txt"));
    const Seen afterMerge = save(true);
    EXPECT_EQ(afterMerge.folder, en);
    EXPECT_EQ(afterMerge.name, QStringLiteral("t.txt"));
    // The merge keeps A's value 1 from the table being edited and only adds B, the key it did not
    // have.
    EXPECT_EQ(ReadBytes(dir / "en" / "t.txt"), "A#1#\r\nB#deux#\r\n");
    // The merged file is read but not written, so it still has its own value for A.
    EXPECT_EQ(ReadBytes(dir / "fr" / "t.txt"), "A#un#\r\nB#deux#\r\n");

    // Loaded from another folder: the dialog starts there, with no name.
    open(Form1->ALoadRes, fr + QStringLiteral("/t.txt"));
    const Seen afterLoad = save(false);
    EXPECT_EQ(afterLoad.folder, fr);
    EXPECT_EQ(afterLoad.name, QString());
    // Back in the folder of the last save, its name is offered again.
    open(Form1->ALoadRes, en + QStringLiteral("/t.txt"));
    const Seen back = save(false);
    EXPECT_EQ(back.folder, en);
    EXPECT_EQ(back.name, QStringLiteral("t.txt"));
}

// ---- Keyboard ----

TEST_F(MainWindow, CtrlO_InMemo1_RunsLoadAndLeavesTheText) {
    ShowAndActivate();
    ASSERT_EQ(Focused(), Form1->Memo1->Widget());
    // A queued Cancel lets the command run without a dialog on screen. The dialog uses the answer
    // up when asked, so a gone answer later proves that the command ran.
    Form1->OpenDialog1->CancelNext();
    // Sent to the editor itself, to show that the text field does not keep the key for itself.
    QTest::keyClick(Form1->Memo1->Editor(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_FALSE(Form1->OpenDialog1->HasPendingAnswer()) << "Load asked for a file";
    // The clearing comes before the dialog, so its line is logged even though the choice of a file
    // was cancelled.
    EXPECT_EQ(Form1->LBLog->Count(), 1) << "Load ran Clear first";
    EXPECT_EQ(Form1->LBLog->Item(0), "Clear complete");
    EXPECT_EQ(Form1->Memo1->Text(), "Memo1");
}

TEST_F(MainWindow, CtrlS_FromLBKeys_RunsSave) {
    ShowAndActivate();
    // The save shortcut must also work away from the memo, here from a list, which has its own
    // handling of letter keys.
    Form1->LBKeys->Widget()->setFocus();
    ASSERT_EQ(Focused(), Form1->LBKeys->Widget());
    Form1->SaveDialog1->CancelNext();
    QTest::keyClick(Form1->LBKeys->Widget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(Form1->SaveDialog1->HasPendingAnswer()) << "Save asked for a file";
}

TEST_F(MainWindow, TabAndShiftTab_WalkTheTabOrderAndSkipMemo2) {
    ShowAndActivate();
    TForm1& f = *Form1;
    // The stops after Memo1, ending with the step that wraps round to it. Memo2 is missing because
    // it is disabled.
    const std::vector<QWidget*> forward = {f.LBKeys->Widget(), f.LBLog->Widget(),
                                           f.Button1->Widget(), f.Button2->Widget(),
                                           f.Memo1->Widget()};
    for (QWidget* next : forward) {
        // Focused() is asked again at every step, so each Tab goes to the widget that the previous
        // one reached. The first goes to Memo1, which must pass the focus on and not insert a tab.
        QTest::keyClick(Focused(), Qt::Key_Tab);
        EXPECT_EQ(Focused(), next) << next->objectName().toStdString();
    }
    // The focus is on Memo1, the last element, so going back starts one before it: Button2,
    // Button1, LBLog, LBKeys.
    for (auto it = forward.rbegin() + 1; it != forward.rend(); ++it) {
        QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(Focused(), *it) << (*it)->objectName().toStdString();
    }
    // One more step back from LBKeys, the first stop, returns to Memo1.
    QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), f.Memo1->Widget());
}

TEST_F(MainWindow, EnterInMemo1_InsertsALineBreakAndPressesNoButton) {
    Fill({{"K", "v"}});
    ShowAndActivate();
    ClickKey(0);
    // Choosing a key by mouse can move the focus to the list, so the editor gets it back before
    // the typing.
    Form1->Memo1->Editor()->setFocus();
    // At the end of "v", so that the break and the "w" follow it; at the start they would come
    // before it.
    Form1->Memo1->Editor()->moveCursor(QTextCursor::End);
    QTest::keyClick(Form1->Memo1->Editor(), Qt::Key_Return);
    Type(Form1->Memo1, QStringLiteral("w"));
    EXPECT_EQ(Form1->Memo1->Text(), "v\nw");
    // Return in the memo changes only the text on screen. The table would hold "v\nw" if the key
    // had reached the update button.
    EXPECT_EQ(Unit1::Table().Values()[0], "v") << "Update Value String was not pressed";
}

TEST_F(MainWindow, Escape_ClosesNothing) {
    ShowAndActivate();
    QTest::keyClick(Focused(), Qt::Key_Escape);
    // Lets a close that was only queued take effect before the window is checked; otherwise it
    // could go unseen.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Window()->isVisible());
    // A visible window is not enough: the event loop must also still run, which it no longer does
    // after Exit.
    EXPECT_TRUE(RunStillHandlesEvents());
}

// ---- Exceptions and Exit ----

TEST_F(MainWindow, ExceptionInAHandler_ShowsTheBoxAndTheWindowKeepsWorking) {
    ShowAndActivate();
    // Replaces the button's own handler with one that throws, so the exception leaves it in the
    // middle of a real click.
    Form1->Button2->OnClick = [](vcl::TObject*) {
        throw vcl::Exception(QStringLiteral("Revert failed"));
    };
    QString caption, text;
    // Registered before the press, because the box is modal and the press does not return until
    // Return has closed it.
    WhenModalShows<QMessageBox>([&](QMessageBox* box) {
        caption = box->windowTitle();
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        QTest::keyClick(box, Qt::Key_Return);
    });
    Press(Form1->Button2);
    EXPECT_EQ(caption, Title);
    // The box adds the full stop; the exception's own text has none.
    EXPECT_EQ(text, QStringLiteral("Revert failed."));

    // After the box closes, the window must be active again before Focused() can be relied on. The
    // load below then shows that shortcuts still reach their commands.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    Form1->OpenDialog1->CancelNext();
    QTest::keyClick(Focused(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_FALSE(Form1->OpenDialog1->HasPendingAnswer());
}

TEST_F(MainWindow, ExitFromTheMenuByKeyboard_EndsTheLoop) {
    bool menuOpened = false;
    // Run does not return while the loop is going, so the key presses are queued here and happen
    // once it has started.
    QTimer::singleShot(0, [&] {
        Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
        QTest::keyClick(Window(), Qt::Key_F, Qt::AltModifier);
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        // Recorded now because the menu closes on the next key; the check after Run then tells
        // whether Alt+F opened this very menu.
        menuOpened = popup == Form1->File1->Menu();
        // E is the marked letter of Exit, the only File item with it, so one key runs the command.
        QTest::keyClick(popup, Qt::Key_E);
    });
    // Returns only once Exit has ended the loop, so reaching the next line is part of the test.
    Application->Run();
    EXPECT_TRUE(menuOpened);
    EXPECT_FALSE(RunStillHandlesEvents());
}

// ---- The real open dialog, end to end ----

TEST_F(MainWindow, LoadThroughTheRealDialog_FillsKeysAndMergeStartsOnThatFile) {
    TempDir dir;
    const auto file = dir / "table.txt";
    // Two entries are expected from three lines: the one that starts with a slash is skipped. The
    // lines end in a bare line feed, without a carriage return.
    testing_support::WriteBytes(file, "/ comment\nA#first#\nB#second#\n");
    const QString path = QString::fromStdString(file.string());
    ShowAndActivate();

    QString title, offered;
    QStringList filters;
    WhenModalShows<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        filters = d->nameFilters();
        ASSERT_NE(NameField(d), nullptr);
        // Read before the path is typed, which replaces what the dialog offered.
        offered = NameField(d)->text();
        TypeNameAndPressEnter(d, path);
    });
    QTest::keyClick(Focused(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(title, QStringLiteral("Open Resource File"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("TXT Files (*.txt)")});
    // The file part of the stored Windows path, although that folder cannot be opened here.
    EXPECT_EQ(offered, QStringLiteral("skilldesctable.txt"));
    ASSERT_EQ(Form1->LBKeys->Count(), 2);
    EXPECT_EQ(Form1->LBKeys->Item(1), "B");
    // The chosen path replaces the stored name; the merge below depends on this, as it uses the
    // same dialog.
    EXPECT_EQ(Form1->OpenDialog1->FileName(), path);

    QString folder;
    WhenModalShows<QFileDialog>([&](QFileDialog* d) {
        folder = d->directory().absolutePath();
        offered = NameField(d)->text();
        d->reject();
    });
    Form1->LoadAndMergeResource1->MenuAction()->trigger();
    // The merge starts in the folder of the file just loaded and offers its name, unlike Save,
    // which offers none until something has been saved there.
    EXPECT_EQ(folder, QString::fromStdString(dir.Path().string()));
    EXPECT_EQ(offered, QStringLiteral("table.txt"));
}

} // namespace
