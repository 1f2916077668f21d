#pragma once

#include "table/EntryTable.h"
#include "ui/Unit1.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

// Starts the main window as the program does and shows it; true once it is
// exposed and active. For benchmarks and tools as much as for tests.
bool ShowMainWindow();

// Each test gets a fresh application object and main window over an empty
// table, as the program has them once started; not yet shown.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static void ShowAndActivate() { ASSERT_TRUE(ShowMainWindow()); }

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
