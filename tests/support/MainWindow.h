#pragma once

#include "table/EntryTable.h"
#include "ui/Unit1.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Starts the main window as the program does and shows it; true once it is
// exposed and active. For benchmarks and tools as much as for tests.
bool ShowMainWindow();

// What a user does in the shown window, through real input events.
// Stores records straight into the table and lists their keys, as a Load
// would, without a file.
void Fill(const std::vector<std::pair<std::string, std::string>>& records);
// The lines of a list box, in order.
using Lines = std::vector<std::string>;
Lines Items(const vcl::TListBox& list);
void ClickKey(int row, Qt::KeyboardModifiers modifiers = {});
void Press(vcl::TButton* button);
// Load and Save by their shortcuts, the dialog answered with `file`.
void LoadWithCtrlO(const std::filesystem::path& file);
void SaveWithCtrlS(const std::filesystem::path& file);

// Each test gets a fresh application object and main window over an empty
// table, as the program has them once started; not yet shown.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static void ShowAndActivate() { ASSERT_TRUE(ShowMainWindow()); }
    // The window under test.
    static TForm1& F() { return *Form1; }

private:
    std::unique_ptr<vcl::TApplication> app_;
};

// The same, shown and active.
class ShownWindow : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ShowAndActivate();
    }
};

} // namespace testing_support
