/*
 * Drives the one main window, reached through the global Form1, for tests and benchmarks alike.
 * The input helpers send mouse and key events to its widgets, while Fill bypasses input and writes
 * to the table and the key list directly. The fixture makes the application and the window before
 * each test and clears both afterwards.
 */
#include "tests/support/MainWindow.h"

#include "ui/Startup.h"

#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QTest>

namespace testing_support {

// Reuses a window that MainWindowTest::SetUp already made, and creates one only when Form1 is
// null.
bool ShowMainWindow() {
    if (Form1 == nullptr)
        ui::CreateMainWindow();
    Form1->Show();
    // No window manager activates it, offscreen or under a bare X server.
    Form1->Window()->activateWindow();
    return QTest::qWaitForWindowExposed(Form1->Window()) &&
           QTest::qWaitForWindowActive(Form1->Window());
}

void Fill(const std::vector<std::pair<std::string, std::string>>& records) {
    EntryTable::Fill fill(Unit1::Table());
    // Adds one row per record, so a repeated key is listed again.
    for (const auto& [key, value] : records) {
        fill.Store(key, value);
        Form1->LBKeys->AddItem(key);
    }
}

std::vector<std::string> Items(const vcl::TListBox& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i)
        items.push_back(list.Item(i));
    return items;
}

void ClickKey(int row, Qt::KeyboardModifiers modifiers) {
    vcl::TListBox* keys = Form1->LBKeys;
    ASSERT_LT(row, keys->Count()) << "no row " << row;
    // The click goes to the viewport, the child widget of a Qt item view that receives its mouse
    // events.
    QTest::mouseClick(keys->List()->viewport(), Qt::LeftButton, modifiers,
                      keys->ItemRect(row).center());
}

void Press(vcl::TButton* button) {
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
}

void LoadWithCtrlO(const std::filesystem::path& file) {
    // The answer is armed before the key press, because the shortcut is handled inside keyClick.
    // An answer still pending afterwards shows that the dialog was never asked.
    Form1->OpenDialog1->AnswerNextWith(QString::fromStdString(file.string()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_FALSE(Form1->OpenDialog1->HasPendingAnswer()) << "Ctrl+O did not ask for a file";
}

void SaveWithCtrlS(const std::filesystem::path& file) {
    Form1->SaveDialog1->AnswerNextWith(QString::fromStdString(file.string()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(Form1->SaveDialog1->HasPendingAnswer()) << "Ctrl+S did not ask for a file";
}

void MainWindowTest::SetUp() {
    // The table is emptied here so that records from an earlier test cannot leak into this one.
    Unit1::Table().Empty();
    app_ = std::make_unique<vcl::TApplication>();
    ui::CreateMainWindow();
}

void MainWindowTest::TearDown() {
    app_.reset();
    // Without this, ShowMainWindow would take the old pointer for a live window.
    Form1 = nullptr;
}

} // namespace testing_support
