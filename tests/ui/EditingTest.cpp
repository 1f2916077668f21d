// Viewing and editing entries through the real window: files are loaded,
// merged, saved and cleared through the window's own actions (Ctrl+O, Ctrl+S
// and the File menu), keys are chosen with the mouse and the arrow keys, and
// Memo1 is edited with the keyboard. Every file lives in a fresh folder.
#include "table/EntryTable.h"
#include "tests/support/MainWindow.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/TempDir.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QListView>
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
#include <utility>
#include <vector>

using namespace testing_support;
using vcl::Application;
namespace fs = std::filesystem;

namespace {

// Drives the real window as a user would and compares the table, the lists, the memos and the
// saved bytes. Loading and merging fill the table, LBKeys and LBLog, and a position in LBKeys is
// also the slot number in the table. Selecting a key shows the slot's current value in Memo1 and
// its original in Memo2; Button1 stores Memo1 into that slot, Button2 puts the original back, and
// Save writes the current values. The menu helpers queue a dialog's answer before they start the
// command that asks for it.
class Editing : public testing_support::ShownWindow {
protected:
    static const EntryTable& Table() { return Unit1::Table(); }
    static QWidget* Focused() { return QApplication::focusWidget(); }
    static QString PathText(const fs::path& file) { return QString::fromStdString(file.string()); }

    // ---- The File commands, as the user starts them ----

    // Opens File on the menu bar with the mouse and clicks the item.
    static void Choose(vcl::TMenuItem* item) {
        QMenuBar* bar = F().MainMenu1->Bar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(F().File1->MenuAction()).center());
        QMenu* menu = F().File1->Menu();
        // The popup may not be up right after the click, so it gets up to a second. A failed
        // ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 1000))
            << "the File menu did not open";
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(item->MenuAction()).center());
        ASSERT_FALSE(menu->isVisible()) << "the item did not close the menu";
    }
    static void MergeFromMenu(const fs::path& file) {
        // Queued before the click, because the command asks for its file while it runs.
        F().OpenDialog1->AnswerNextWith(PathText(file));
        Choose(F().LoadAndMergeResource1);
        // An answer still pending means that the dialog never asked for it. The missed command is
        // then reported here and not as a puzzling difference in the table later.
        ASSERT_FALSE(F().OpenDialog1->HasPendingAnswer()) << "the menu did not run Load-and-merge";
    }
    static void SaveFromMenu(const fs::path& file) {
        F().SaveDialog1->AnswerNextWith(PathText(file));
        Choose(F().SaveTxtresource1);
        ASSERT_FALSE(F().SaveDialog1->HasPendingAnswer()) << "the menu did not run Save";
    }

    // ---- The key list, the buttons and Memo1, as the user works them ----

    static void KeyInList(Qt::Key key) { QTest::keyClick(F().LBKeys->Widget(), key); }
    static QPlainTextEdit* Editor() { return F().Memo1->Editor(); }
    // Clicks into Memo1 and selects its whole text, so what is typed next
    // replaces it.
    static void SelectAllInMemo1() {
        // The click also gives Memo1 the focus, as it would for a user.
        QTest::mouseClick(Editor()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier);
    }
    static void Type(const QString& text) { QTest::keyClicks(Editor(), text); }
    static void Retype(const QString& text) {
        SelectAllInMemo1();
        // Typing an empty string sends no key and would leave the selected text in place, so it is
        // deleted with Backspace.
        if (text.isEmpty())
            QTest::keyClick(Editor(), Qt::Key_Backspace);
        else
            Type(text);
    }

    static Lines Keys() { return Items(*F().LBKeys); }
    static Lines Log() { return Items(*F().LBLog); }

    // Each test runs on its own fixture object, so no test sees another's files.
    TempDir dir_;
};

// ---- The commands through the window's actions ----

TEST_F(Editing, CtrlO_LoadsTheFileIntoTableKeysAndLog) {
    const fs::path file = dir_ / "table.txt";
    // The header line is neither stored nor logged. The record with an empty key reaches the log
    // as "orphan" but gets no slot, so B lands in slot 1 and the count is 2.
    WriteBytes(file, "/ header\r\nA#one#\r\n#orphan#\r\nB#two#\r\n");
    LoadWithCtrlO(file);
    EXPECT_EQ(Keys(), (Lines{"A", "B"}));
    EXPECT_EQ(Log(), (Lines{"Clear complete", "one", "orphan", "two", ""}));
    EXPECT_EQ(Table().EntryCount(), 2);
    EXPECT_EQ(Table().Values()[1], "two");
    EXPECT_EQ(F().OpenDialog1->FileName(), PathText(file));

    const fs::path missing = dir_ / "missing.txt";
    // The table is cleared even though the file cannot be opened: a failed load leaves no entries,
    // and the log keeps just the clear line and the error.
    LoadWithCtrlO(missing);
    EXPECT_EQ(Keys(), Lines{});
    EXPECT_EQ(Log(), (Lines{"Clear complete", "Cannot open input file: " + missing.string()}));
    EXPECT_EQ(Table().EntryCount(), 0);
}

TEST_F(Editing, MenuLoadAndMerge_AppendsOnlyNewKeysAndLogsThem) {
    const fs::path first = dir_ / "first.txt", second = dir_ / "second.txt";
    WriteBytes(first, "A#one#\r\nB#two#\r\n");
    // B is in the table already and keeps "two". The second C repeats a key added a moment before
    // and is dropped as well. D is new with an empty value, so it is added and logged as "+++ "
    // with nothing after it.
    WriteBytes(second, "B#other#\r\nC#three#\r\nC#again#\r\nD##\r\n");
    LoadWithCtrlO(first);
    MergeFromMenu(second);
    EXPECT_EQ(Keys(), (Lines{"A", "B", "C", "D"}));
    // The lines of the earlier load are gone: a merge starts the log afresh.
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
    // Comments are not kept, and each line feed goes out as CR LF, both at the end of a record and
    // inside B's value.
    EXPECT_EQ(ReadBytes(out), "A#one#\r\nB#two\r\nlines#\r\n");
    EXPECT_EQ(Log(), logBefore);

    const fs::path nowhere = dir_ / "no-such-folder" / "out.txt";
    SaveFromMenu(nowhere);
    ASSERT_EQ(Log().size(), logBefore.size() + 1);
    // Finding the text at position 0 tests for a prefix, so whatever follows the path in the
    // message is left open.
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
    // The slot itself is emptied, not just the count set back.
    EXPECT_TRUE(Table().Keys()[0].empty());
    // The memos still show the old entry although nothing is selected any more; a later test
    // checks that the buttons do not write this text back.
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
    // Load clears the table before its dialog is answered, so cancelling it leaves no keys and
    // just the clear line. Merge and Save change nothing when cancelled, so the loaded entry and
    // its log remain.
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
        // Loaded anew for each case, because a cancelled Load has emptied the table.
        LoadWithCtrlO(file);
        c.dialog->CancelNext();
        c.start();
        EXPECT_FALSE(c.dialog->HasPendingAnswer()) << "the dialog was not shown";
        EXPECT_EQ(Keys(), c.keysAfter);
        EXPECT_EQ(Log(), c.logAfter);
        EXPECT_EQ(Table().EntryCount(), static_cast<int>(c.keysAfter.size()));
        // The folder must still hold table.txt and nothing else.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 1)
            << "a file was written";
    }
}

// ---- Viewing and editing ----

TEST_F(Editing, BeforeAnyLoad_ButtonsDoNothingAndTheMemosKeepTheirTexts) {
    Retype(QStringLiteral("typed"));
    Press(F().Button1);
    Press(F().Button2);
    EXPECT_EQ(Table().EntryCount(), 0);
    EXPECT_TRUE(Table().Keys()[0].empty());
    EXPECT_TRUE(Table().Values()[0].empty());
    EXPECT_EQ(F().Memo1->Text(), "typed");
    // Memo2 still has the text the form starts with.
    EXPECT_EQ(F().Memo2->Text(), "Memo2");
    EXPECT_EQ(Log(), Lines{});
    EXPECT_EQ(Keys(), Lines{});
}

TEST_F(Editing, EntriesButNothingSelected_ButtonsDoNothingAndTheSelectionCannotBeEmptied) {
    Fill({{"A", "one"}, {"B", "two"}});
    Press(F().Button1);
    Press(F().Button2);
    EXPECT_EQ(Table().Values()[0], "one");
    EXPECT_EQ(F().Memo1->Text(), "Memo1");
    EXPECT_EQ(F().Memo2->Text(), "Memo2");

    // Once a key is selected, no click or key of the user's empties the
    // selection, and the edit in Memo1 survives every attempt.
    ClickKey(0);
    // This edit is the probe for the attempts below: if the click handler ran again, it would show
    // "one" in Memo1 in its place.
    Retype(QStringLiteral("edited"));
    QListView* list = F().LBKeys->List();
    const QPoint onSelected = F().LBKeys->ItemRect(0).center();
    // Five pixels above the lower edge of the view. The check that follows makes sure that no key
    // lies there, or the attempts would select one.
    const QPoint belowItems(list->viewport()->width() / 2, list->viewport()->height() - 5);
    ASSERT_FALSE(list->indexAt(belowItems).isValid());
    const std::vector<std::pair<const char*, std::function<void()>>> attempts = {
        {"Ctrl+click on the selected key",
         [&] {
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, onSelected);
         }},
        {"a click below the keys",
         [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, belowItems); }},
        {"Ctrl+click below the keys",
         [&] {
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, belowItems);
         }},
        {"Ctrl+Space on the selected key",
         [&] { QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier); }},
    };
    for (const auto& [what, attempt] : attempts) {
        attempt();
        EXPECT_EQ(F().LBKeys->ItemIndex(), 0) << what;
        EXPECT_EQ(F().Memo1->Text(), "edited") << what << ": LBKeysClick ran";
        EXPECT_EQ(F().Memo2->Text(), "one") << what;
    }
    // The selection has lasted through the attempts, so Update still knows its slot and stores the
    // edit in slot 0.
    Press(F().Button1);
    EXPECT_EQ(Table().Values()[0], "edited");
    // Moving it still works.
    KeyInList(Qt::Key_Down);
    EXPECT_EQ(F().LBKeys->ItemIndex(), 1);
    EXPECT_EQ(F().Memo1->Text(), "two");
}

TEST_F(Editing, KeyWithoutAFilledSlot_ShowsQuestionMarksAndIsNotEdited) {
    Fill({{"A", "one"}});
    F().LBKeys->AddItem("stray"); // position 1, slot 1 is free
    ClickKey(1);
    // Slot 1 has an empty key, so there is no value to show. The question marks are a placeholder,
    // and neither button may turn them into an entry.
    EXPECT_EQ(F().Memo1->Text(), "???");
    EXPECT_EQ(F().Memo2->Text(), "???");
    Press(F().Button1);
    Press(F().Button2);
    EXPECT_TRUE(Table().Keys()[1].empty());
    EXPECT_TRUE(Table().Values()[1].empty());
    EXPECT_EQ(Table().EntryCount(), 1);
}

TEST_F(Editing, SelectEditUpdate_ComingBackShowsTheNewTextBesideTheOriginal) {
    const fs::path file = dir_ / "table.txt";
    WriteBytes(file, "A#one#\r\nB#two#\r\nC#three#\r\n");
    LoadWithCtrlO(file);
    const Lines log = Log();

    ClickKey(1);
    EXPECT_EQ(F().LBKeys->ItemIndex(), 1);
    EXPECT_EQ(F().Memo1->Text(), "two");
    EXPECT_EQ(F().Memo2->Text(), "two");

    // Typed text that is not stored is lost when another key is selected.
    Retype(QStringLiteral("discarded"));
    // Selecting a key fills Memo1 from the table without storing what was typed; slot 1 therefore
    // still holds "two".
    ClickKey(2);
    EXPECT_EQ(F().Memo1->Text(), "three");
    EXPECT_EQ(Table().Values()[1], "two");

    KeyInList(Qt::Key_Up);
    EXPECT_EQ(F().LBKeys->ItemIndex(), 1);
    EXPECT_EQ(F().Memo1->Text(), "two");
    // Blanks at both ends and a # inside would show any trimming or splitting on the way into the
    // table.
    Retype(QStringLiteral("  2 # two  "));
    Press(F().Button1);
    EXPECT_EQ(Table().Values()[1], "  2 # two  ") << "stored whole, blanks and # included";
    // Update changes the current value only. The original stays as loaded, which is what Memo2
    // shows and Revert needs.
    EXPECT_EQ(Table().OrigValues()[1], "two");
    EXPECT_EQ(Table().Values()[0], "one");
    EXPECT_EQ(Table().Values()[2], "three");

    KeyInList(Qt::Key_Up);
    EXPECT_EQ(F().Memo1->Text(), "one");
    KeyInList(Qt::Key_Down);
    EXPECT_EQ(F().Memo1->Text(), "  2 # two  ");
    EXPECT_EQ(F().Memo2->Text(), "two");
    EXPECT_EQ(Log(), log) << "viewing and editing log nothing";
    EXPECT_EQ(Keys(), (Lines{"A", "B", "C"}));
}

TEST_F(Editing, UpdateWithAnEmptyMemo_KeepsTheKeyAndSavesItWithTwoHashes) {
    const fs::path in = dir_ / "in.txt", out = dir_ / "out.txt";
    WriteBytes(in, "A#one#\r\nB#two#\r\n");
    LoadWithCtrlO(in);
    ClickKey(0);
    Retype(QString());
    ASSERT_EQ(F().Memo1->Text(), "");
    Press(F().Button1);
    // An empty value does not free the slot: the key is what marks it as filled, so the entry
    // stays in the list and in the saved file.
    EXPECT_EQ(Table().Values()[0], "");
    EXPECT_EQ(Keys(), (Lines{"A", "B"}));

    ClickKey(1);
    ClickKey(0);
    EXPECT_EQ(F().Memo1->Text(), "") << "an empty value is an empty memo, not ???";
    EXPECT_EQ(F().Memo2->Text(), "one");
    SaveWithCtrlS(out);
    // The first # ends the key and the second ends the empty value.
    EXPECT_EQ(ReadBytes(out), "A##\r\nB#two#\r\n");
}

TEST_F(Editing, RevertAfterUpdate_LeavesMemo1AndASecondUpdateStoresTheEditAgain) {
    const fs::path in = dir_ / "in.txt", out = dir_ / "out.txt";
    WriteBytes(in, "A#one#\r\nB#two#\r\n");
    LoadWithCtrlO(in);

    ClickKey(0);
    Press(F().Button2);
    EXPECT_EQ(Table().Values()[0], "one") << "revert of an unchanged entry";

    Retype(QStringLiteral("edited"));
    Press(F().Button1);
    ASSERT_EQ(Table().Values()[0], "edited");
    // Revert works on the table alone. Memo1 keeps the edit, so the next press of Button1 stores
    // "edited" once more.
    Press(F().Button2);
    EXPECT_EQ(Table().Values()[0], "one");
    EXPECT_EQ(Table().OrigValues()[0], "one");
    EXPECT_EQ(F().Memo1->Text(), "edited") << "revert does not refresh the memos";
    EXPECT_EQ(F().Memo2->Text(), "one");
    SaveWithCtrlS(out);
    EXPECT_EQ(ReadBytes(out), "A#one#\r\nB#two#\r\n");

    Press(F().Button1);
    EXPECT_EQ(Table().Values()[0], "edited");
    SaveWithCtrlS(out);
    EXPECT_EQ(ReadBytes(out), "A#edited#\r\nB#two#\r\n");

    // Going to the other key and back fills the memos from the table again, first with the stored
    // edit and, after the revert, with the original.
    ClickKey(1);
    ClickKey(0);
    EXPECT_EQ(F().Memo1->Text(), "edited");
    Press(F().Button2);
    ClickKey(1);
    ClickKey(0);
    EXPECT_EQ(F().Memo1->Text(), "one") << "selecting again shows the reverted value";
}

TEST_F(Editing, TwoSlotsWithTheSameKey_AreEditedSeparately) {
    const fs::path in = dir_ / "in.txt", out = dir_ / "out.txt";
    // A load keeps both records of a repeated key, unlike a merge. Edits therefore have to go by
    // list position: a search for K would find slot 0 each time.
    WriteBytes(in, "K#first#\r\nK#second#\r\n");
    LoadWithCtrlO(in);
    ClickKey(1);
    EXPECT_EQ(F().Memo1->Text(), "second");
    Retype(QStringLiteral("changed"));
    Press(F().Button1);
    ClickKey(0);
    EXPECT_EQ(F().Memo1->Text(), "first");
    Retype(QStringLiteral("also changed"));
    Press(F().Button1);
    KeyInList(Qt::Key_Down);
    EXPECT_EQ(F().Memo1->Text(), "changed");
    // Slot 1 is selected, so it alone goes back to "second"; slot 0 keeps its edit.
    Press(F().Button2);
    SaveWithCtrlS(out);
    EXPECT_EQ(ReadBytes(out), "K#also changed#\r\nK#second#\r\n");
}

// After Clear or Load nothing is selected, whatever the memos still show, so
// the buttons must not write the memo into the slot at the old position.
TEST_F(Editing, AfterClearOrLoad_ButtonsDoNothingUntilAKeyIsSelected) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> reset;
        Lines keysAfter;
        Lines valuesAfter; // of slots 0 and 1
    };
    const Case cases[] = {
        {"Clear Data", [](const fs::path&) { Choose(F().ClearData1); }, {}, {"", ""}},
        {"Load", [](const fs::path& file) { LoadWithCtrlO(file); }, {"A", "B"}, {"one", "two"}},
    };
    const fs::path file = dir_ / "table.txt";
    WriteBytes(file, "A#one#\r\nB#two#\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadWithCtrlO(file);
        ClickKey(1);
        Retype(QStringLiteral("typed"));
        c.reset(file);
        EXPECT_EQ(Keys(), c.keysAfter);
        // -1 means that nothing is selected. Load brings the same two keys back, yet the old
        // position 1 is not restored.
        EXPECT_EQ(F().LBKeys->ItemIndex(), -1);
        EXPECT_EQ(F().Memo1->Text(), "typed");
        EXPECT_EQ(F().Memo2->Text(), "two");

        // Were the old position still in use, "typed" would now land in slot 1: over "two" after
        // Load, or in a freed slot after Clear Data.
        Press(F().Button1);
        Press(F().Button2);
        EXPECT_EQ(Table().EntryCount(), static_cast<int>(c.keysAfter.size()));
        for (int slot : {0, 1})
            EXPECT_EQ(Table().Values()[slot], c.valuesAfter[slot]) << "slot " << slot;
    }
    // Once a key is chosen again, from the keyboard alone, the buttons work
    // on it.
    for (int i = 0; i < 5 && Focused() != F().LBKeys->Widget(); ++i)
        QTest::keyClick(Focused(), Qt::Key_Tab);
    // The loop gives up after five Tabs, so the focus is checked before the arrow keys are relied
    // on.
    ASSERT_EQ(Focused(), F().LBKeys->Widget());
    // Down and back Up reach the first key wherever the list's keyboard
    // cursor rests when the list takes the focus (Qt puts it on the first
    // key without selecting it).
    KeyInList(Qt::Key_Down);
    KeyInList(Qt::Key_Up);
    ASSERT_EQ(F().LBKeys->ItemIndex(), 0);
    EXPECT_EQ(F().Memo1->Text(), "one");
    Retype(QStringLiteral("typed"));
    Press(F().Button1);
    EXPECT_EQ(Table().Values()[0], "typed");
}

TEST_F(Editing, AfterLoadAndMerge_TheSelectionStillNamesTheSameEntry) {
    const fs::path first = dir_ / "first.txt", second = dir_ / "second.txt", out = dir_ / "out.txt";
    WriteBytes(first, "A#one#\r\nB#two#\r\n");
    // New entries go behind the existing ones: C takes slot 2 and D slot 3, while A is skipped.
    // Slots 0 and 1 do not move, so the selected position 1 still means B.
    WriteBytes(second, "C#three#\r\nA#ignored#\r\nD#four#\r\n");
    LoadWithCtrlO(first);
    ClickKey(1);
    MergeFromMenu(second);
    EXPECT_EQ(F().LBKeys->ItemIndex(), 1);
    EXPECT_EQ(F().Memo1->Text(), "two");
    Retype(QStringLiteral("edited"));
    Press(F().Button1);
    EXPECT_EQ(Table().Values()[1], "edited");

    ClickKey(3);
    EXPECT_EQ(F().Memo1->Text(), "four");
    EXPECT_EQ(F().Memo2->Text(), "four");
    SaveWithCtrlS(out);
    EXPECT_EQ(ReadBytes(out), "A#one#\r\nB#edited#\r\nC#three#\r\nD#four#\r\n");
}

// ---- Byte fidelity through Memo1 ----

// The file form of a record as Save writes it: LF in a value goes out as CR LF.
std::string Written(const std::string& key, const std::string& value) {
    std::string line = key + "#";
    for (char c : value) {
        // For key K and the value "one", LF, "two" the result is K#one, CR LF, two# and CR LF.
        if (c == '\n')
            line += '\r';
        line += c;
    }
    return line + "#\r\n";
}

// A value read from a file, shown in Memo1 and stored again by Update
// without an edit is the same bytes; Save then writes the file it came from.
// A character typed after it leaves the bytes before it alone.
TEST_F(Editing, AwkwardValue_ShownAndStoredAgain_SavesTheIdenticalFile) {
    struct Case {
        const char* name;
        std::string value;
    };
    using namespace std::string_literals;
    // The values hold line feeds but no carriage returns, since a break inside a value is LF in
    // the table. Some literals are split because a hex escape would take a following B, b or e as
    // one more digit. The NUL case needs the s suffix, or the string would end at its first NUL.
    // The last value equals the placeholder for an unfilled slot, yet it must be edited like any
    // other.
    const Case cases[] = {
        {"Latin-1 high bytes", "caf\xe9 \xff\x80\xa0"},
        {"invalid UTF-8", "\xc3\x28 \xe2\x82 \xc0\xaf \xf8\x88\x80\x80\x80 \xf4\x90\x80\x80"},
        {"truncated sequence at the end", "end\xf0\x9f\x98"},
        {"encoded surrogates", "\xed\xa0\x80\xed\xb0\x80\xed\xb3\xbf"},
        {"NUL bytes", "a\0b\0\0c\0"s},
        {"byte-order mark first and inside", "\xef\xbb\xbf"
                                             "BOM\xef\xbb\xbfinside"},
        {"no-break spaces", "a\xc2\xa0\xc2\xa0"
                            "b\xc2\xa0"},
        {"line and paragraph separators", "x\xe2\x80\xa8y\xe2\x80\xa9z\xe2\x80\xa8"},
        {"noncharacters the editor uses", "\xef\xb7\x90mid\xef\xb7\x91"},
        {"LF line breaks, blank lines, one at the end", "one\ntwo\n\n four\n"},
        {"tabs and trailing blanks", "a\tb\t  "},
        {"valid UTF-8 from several scripts", "Gr\xc3\xbc\xc3\x9f"
                                             "e \xe6\x97\xa5\xe6\x9c\xac "
                                             "\xf0\x9f\x98\x80 \xd7\xa9\xd7\x9c"},
        {"question marks", "???"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const fs::path in = dir / "in.txt", out = dir / "out.txt";
        const std::string file = Written("A", "plain") + Written("K", c.value);
        WriteBytes(in, file);
        LoadWithCtrlO(in);
        // Settles that the value was loaded intact, so a difference found later comes from the
        // memo, Update or Save.
        ASSERT_EQ(Table().Values()[1], c.value) << "the reader changed the value";

        // Selecting the other key first puts "plain" into the memos, so what they show next must
        // have come from slot 1.
        ClickKey(0);
        ClickKey(1);
        EXPECT_EQ(F().Memo1->Text(), c.value);
        EXPECT_EQ(F().Memo2->Text(), c.value);
        Press(F().Button1);
        EXPECT_EQ(Table().Values()[1], c.value);
        SaveWithCtrlS(out);
        EXPECT_EQ(ReadBytes(out), file);

        QTest::mouseClick(Editor()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        // Ctrl+End puts the cursor behind the last character. For the value that ends in a
        // truncated sequence, the new character must follow those three bytes without altering
        // them.
        QTest::keyClick(Editor(), Qt::Key_End, Qt::ControlModifier);
        Type(QStringLiteral("!"));
        Press(F().Button1);
        EXPECT_EQ(Table().Values()[1], c.value + "!");
        SaveWithCtrlS(out);
        EXPECT_EQ(ReadBytes(out), Written("A", "plain") + Written("K", c.value + "!"));
    }
}

TEST_F(Editing, LineBreaksTypedInMemo1_AreStoredAsLfAndSavedAsCrLf) {
    const fs::path in = dir_ / "in.txt", out = dir_ / "out.txt";
    WriteBytes(in, "K#old#\r\n");
    LoadWithCtrlO(in);
    ClickKey(0);
    Retype(QStringLiteral("one"));
    // Return starts a new paragraph and Shift+Return a new line within one, which the editor keeps
    // as different characters. Both must be stored as a single LF. The keypad's Enter after
    // "three" leaves an empty last line, so the value ends in LF and the closing # stands on a
    // line of its own.
    QTest::keyClick(Editor(), Qt::Key_Return);
    Type(QStringLiteral("two"));
    QTest::keyClick(Editor(), Qt::Key_Return, Qt::ShiftModifier);
    Type(QStringLiteral("three"));
    QTest::keyClick(Editor(), Qt::Key_Enter, Qt::KeypadModifier);
    Press(F().Button1);
    EXPECT_EQ(Table().Values()[0], "one\ntwo\nthree\n");
    SaveWithCtrlS(out);
    EXPECT_EQ(ReadBytes(out), "K#one\r\ntwo\r\nthree\r\n#\r\n");
}

// ---- A whole editing run ----

TEST_F(Editing, TypicalRun_LoadEditUpdateMergeRevertSave_WritesTheExpectedFile) {
    const fs::path skills = dir_ / "skills.txt", extra = dir_ / "extra.txt",
                   saved = dir_ / "saved.txt";
    // The comment and the blank line make no entries, and ICE runs over two lines, so the three
    // keys take slots 0 to 2.
    WriteBytes(skills, "/ Skill descriptions\r\n"
                       "FIRE#Burns the target.#\r\n"
                       "ICE#Freezes\r\nfor two turns.#\r\n"
                       "\r\n"
                       "HEAL#Restores health.#\r\n");
    // The merged file is not UTF-8 (its last value is German in Windows-1252):
    // the table stays UTF-8 and the log says how the file would have been
    // shown.
    const testing_support::ScopedLocale locale("de_DE.UTF-8");
    // The two high bytes and the \xff are three invalid bytes against no sequence, so this file
    // alone counts as not UTF-8. ICE is known already and the second WIND repeats a new key, which
    // leaves WIND and STONE to be added.
    WriteBytes(extra, "ICE#Another ice.#\n"
                      "WIND#Pushes back.#\n"
                      "WIND#Second wind.#\n"
                      "STONE#Gr\xfc\xdf"
                      "e \xff#\n");

    LoadWithCtrlO(skills);
    ASSERT_EQ(Keys(), (Lines{"FIRE", "ICE", "HEAL"}));

    ClickKey(1);
    EXPECT_EQ(F().Memo1->Text(), "Freezes\nfor two turns.");
    Retype(QStringLiteral("Freezes"));
    QTest::keyClick(Editor(), Qt::Key_Return, Qt::ShiftModifier);
    Type(QStringLiteral("for three turns."));
    Press(F().Button1);

    KeyInList(Qt::Key_Down);
    EXPECT_EQ(F().Memo1->Text(), "Restores health.");
    Retype(QStringLiteral("Restores all health."));
    Press(F().Button1);

    MergeFromMenu(extra);
    EXPECT_EQ(Keys(), (Lines{"FIRE", "ICE", "HEAL", "WIND", "STONE"}));
    // Values are logged with their raw bytes, and the remark on the encoding comes last.
    const Lines mergeLog = {"Merging: ", "+++ Pushes back.",
                            "+++ Gr\xfc\xdf"
                            "e \xff",
                            "Shown as UTF-8 like the table: the merged file is not UTF-8"};
    EXPECT_EQ(Log(), mergeLog);

    // The edit of HEAL was stored before the merge. Both its current and its original value must
    // have come through the merge, or the revert would have nothing to restore.
    ClickKey(2);
    EXPECT_EQ(F().Memo1->Text(), "Restores all health.");
    EXPECT_EQ(F().Memo2->Text(), "Restores health.");
    Press(F().Button2);
    EXPECT_EQ(F().Memo1->Text(), "Restores all health.");

    SaveWithCtrlS(saved);
    // ICE goes out with its edit, HEAL with its original after the revert. STONE keeps its bytes
    // exactly: showing the table as UTF-8 does not convert a value that is not.
    EXPECT_EQ(ReadBytes(saved), "FIRE#Burns the target.#\r\n"
                                "ICE#Freezes\r\nfor three turns.#\r\n"
                                "HEAL#Restores health.#\r\n"
                                "WIND#Pushes back.#\r\n"
                                "STONE#Gr\xfc\xdf"
                                "e \xff#\r\n");
    EXPECT_EQ(Log(), mergeLog) << "a successful save logs nothing";
}

} // namespace
